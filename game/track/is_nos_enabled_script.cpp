/*
 * Turns a press of the nitro button into a boost and its release back into cruising; top speed,
 * trail, vehicle particles, speed lines, sound and the camera's widest view change along with it.
 * The gauge, its empty mark, the sound and the button's particles belong to the current
 * RunContext, while flag records here that the raised top speed is in force. OnPointerDown raises
 * that speed once. OnPointerUp and EndNitro both clear flag, but only OnPointerUp puts the speed
 * back. The static helpers look their targets up on each call and do nothing when the run, vehicle
 * or effect is absent.
 */
#include "game/track/is_nos_enabled_script.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

namespace {

bool freeMode() { return DataStorage::Current_Mode() == Mode::Free; }

void setButtonOn(GameObject* obj, bool on) {
    if (!obj) return;
    if (auto* b = obj->getComponent<Button>()) b->setInteractable(on);
}

} // namespace

Ref<isNOSEnabledScript> isNOSEnabledScript::instance;

// Climbs two parents from the gauge, so the gauge must stay exactly two levels below the button in
// the scene. A shallower hierarchy, a run without a gauge or no run at all gives null.
GameObject* isNOSEnabledScript::nitroButton() {
    RunContext* ms = RunContext::current();
    if (!ms || !ms->NOSFillBar) return nullptr;
    Transform* parent = ms->NOSFillBar->transform().parent();
    Transform* grand = parent ? parent->parent() : nullptr;
    return grand ? &grand->gameObject() : nullptr;
}

void isNOSEnabledScript::setButtonsInteractable(bool on) {
    setButtonOn(nitroButton(), on);
    if (RunContext* ms = RunContext::current(); ms && ms->NOSFillBar) setButtonOn(&ms->NOSFillBar->gameObject(), on);
}

// The stored vehicle index is checked against the list before use: with 5 entries, an index of -1
// or 5 falls back to Player, and so does an empty slot within the range.
GameObject* isNOSEnabledScript::vehicleChild(const char* name) {
    RunContext* ms = RunContext::current();
    if (!ms) return nullptr;
    GameObject* car = nullptr;
    const int v = DataStorage::current_vehicle();
    if (v >= 0 && v < int(ms->AllPlayers.size())) car = ms->AllPlayers[size_t(v)].get();
    if (!car) car = ms->Player.get();
    if (!car) return nullptr;
    Transform* child = car->transform().find(name);
    return child ? &child->gameObject() : nullptr;
}

void isNOSEnabledScript::showTrail(bool on) {
    if (GameObject* trail = vehicleChild("Trail")) trail->setActive(on);
}

// A repeated call with true leaves an effect that is already playing alone instead of calling play
// on it again.
void isNOSEnabledScript::playVehicleNitro(bool on) {
    GameObject* obj = vehicleChild("NOSParticles");
    auto* ps = obj ? obj->getComponent<ParticleSystem>() : nullptr;
    if (!ps) return;
    if (!on) ps->stop();
    else if (!ps->isPlaying()) ps->play();
}

ParticleSystem* isNOSEnabledScript::speedLines() {
    return VehicleSpeed::instance ? VehicleSpeed::instance->speedLinesParticles() : nullptr;
}

void isNOSEnabledScript::setTopSpeed(float kmh) {
    if (VehicleController* v = VehicleController::current()) v->maxspeed = kmh;
}

void isNOSEnabledScript::setMaximumFieldOfView(float degrees) {
    if (RunContext* ms = RunContext::current(); ms && ms->Camera) ms->Camera->setMaximumFieldOfView(degrees);
}

void isNOSEnabledScript::awake() { instance = this; }

void isNOSEnabledScript::update() {
    if (!isVibrate) {
        sinceVibrate_ = vibrateInterval;   // the next boost pulses at once
        return;
    }
    sinceVibrate_ += Time::deltaTime();
    // The timer restarts from zero, so pulses fall on whole frames: at 0.4 s and frames of 0.15 s
    // it reads 0.15, 0.30, 0.45 and pulses on the third frame, 0.45 s after the last one.
    if (sinceVibrate_ >= vibrateInterval) {
        sinceVibrate_ = 0;
        Device::vibrate();
    }
}

void isNOSEnabledScript::OnPointerDown() {
    // Hidden nitro controls cannot be pressed.
    if (!enabled()) return;
    // Set before the gauge is looked at, so the button counts as pressed even when there is
    // nothing to burn.
    isNOSBtnPressed = true;
    RunContext* ms = RunContext::current();
    if (!ms) return;
    // A dry gauge gives no boost: both buttons are locked and the effects dropped, while flag and
    // the top speed stay as they are.
    if (ms->isNOSEmpty) {
        setButtonsInteractable(false);
        if (ms->NOSBtnParticles) ms->NOSBtnParticles->stop();
        showTrail(false);
        setMaximumFieldOfView(kIdleFieldOfView);
        return;
    }
    // flag keeps a second press during a boost from setting the speed again. Free mode gets 150,
    // and the other modes, the derby included, get 220.
    if (!flag) setTopSpeed(freeMode() ? 150.0f : 220.0f);
    playVehicleNitro(true);
    showTrail(true);
    if (ms->powerUpSound) ms->powerUpSound->play();
    if (ParticleSystem* lines = speedLines()) lines->play();
    flag = true;
    if (ms->NOSBtnParticles) ms->NOSBtnParticles->play();
    setMaximumFieldOfView(kBoostFieldOfView);
}

// Unlike the press, the release does not test enabled(), so a boost begun before the controls were
// hidden can still be ended here.
void isNOSEnabledScript::OnPointerUp() {
    RunContext* ms = RunContext::current();
    if (ms && ms->NOSBtnParticles) ms->NOSBtnParticles->stop();
    if (ms && ms->powerUpSound) ms->powerUpSound->stop();
    isNOSBtnPressed = false;
    // Nothing vibrates once the finger is off the button.
    isVibrate = false;
    // Only a boost that raised the speed is undone. After a press on a dry gauge, or after
    // EndNitro, flag is false and the top speed is left to whoever set it last.
    if (flag) {
        // The arena modes drive at 100 outside a boost (as the dry-gauge end restores); a track
        // mode's cruise is 180. Releasing in the derby must not leave it at the track's 180.
        const int mode = DataStorage::Current_Mode();
        setTopSpeed(freeMode() || mode == Mode::Derby ? 100.0f : 180.0f);
        flag = false;
    }
    if (ParticleSystem* lines = speedLines()) lines->stop();
    showTrail(false);
    playVehicleNitro(false);
    setMaximumFieldOfView(kIdleFieldOfView);
}

void isNOSEnabledScript::EndNitro() {
    // The effect is found by position, as the second child of this object, so the order of the
    // children in the scene matters.
    Transform* fx = transform().childCount() > 1 ? transform().child(1) : nullptr;
    if (auto* ps = fx ? fx->gameObject().getComponent<ParticleSystem>() : nullptr) ps->stop();
    setMaximumFieldOfView(kIdleFieldOfView);
    isNOSBtnPressed = false;
    // With flag cleared, the later release of the finger will not touch the top speed, so the
    // caller has to set it.
    flag = false;
    isVibrate = false;
    if (ParticleSystem* lines = speedLines()) lines->stop();
    playVehicleNitro(false);
}

void isNOSEnabledScript::NitroControls(bool on) {
    RunContext* ms = RunContext::current();
    if (ms && ms->NOSFillBar) ms->NOSFillBar->setEnabled(on);
    // The started instance is preferred because it needs no run; the way up from the gauge serves
    // only when there is none.
    GameObject* button = instance ? &instance->gameObject() : nitroButton();
    if (!button) return;
    if (auto* img = button->getComponent<Image>()) img->setEnabled(on);
    // The whole control goes, its icon, gauge and "NOS" label with it: a label left on screen
    // reads as a button that does nothing.
    for (Graphic* g : button->getComponentsInChildren<Graphic>(true)) g->setEnabled(on);
    // Switching the script off is what makes OnPointerDown ignore a press.
    if (auto* nos = button->getComponent<isNOSEnabledScript>()) nos->setEnabled(on);
    if (auto* touch = button->getComponent<VehicleTouchButton>()) touch->setEnabled(on);
}

void isNOSEnabledScript::reflect(TypeInfo<isNOSEnabledScript>& t) {
    using N = isNOSEnabledScript;
    t.staticField("instance", &N::instance);
    t.field("isNOSBtnPressed", &N::isNOSBtnPressed)
        .field("flag", &N::flag)
        .field("isVibrate", &N::isVibrate)
        .field("vibrateInterval", &N::vibrateInterval)
        .method("OnPointerDown", &N::OnPointerDown)
        .method("OnPointerUp", &N::OnPointerUp)
        .method("EndNitro", &N::EndNitro)
        .staticMethod("NitroControls", &N::NitroControls)
        .staticMethod("nitroButton", &N::nitroButton)
        .staticMethod("setButtonsInteractable", &N::setButtonsInteractable)
        .staticMethod("showTrail", &N::showTrail)
        .staticMethod("playVehicleNitro", &N::playVehicleNitro)
        .staticMethod("speedLines", &N::speedLines)
        .staticMethod("setTopSpeed", &N::setTopSpeed)
        .staticMethod("setMaximumFieldOfView", &N::setMaximumFieldOfView);
}

} // namespace game
