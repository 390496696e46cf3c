// The frame step of a run, the extra driving buttons, pause and resume, jumps and props.
#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/main_script_topics.hpp"
#include "game/modes/time_system.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/prope_generation_script.hpp"

namespace game {

namespace {

using Nitro = isNOSEnabledScript;

// The gauge counts as dry at or below this fill, and works again only above kGaugeRearm, so a
// nearly empty gauge cannot flicker the boost on and off.
constexpr float kGaugeDry = 0.05f;
constexpr float kGaugeRearm = 0.4f;

} // namespace

void MainScript::update() {
    // 1. The nitro gauge.
    if (NOSFillBar && Nitro::nitroButton()) {
        const float f = NOSFillBar->fillAmount();
        Nitro* nos = Nitro::instance.get();
        const bool held = nos && nos->isNOSBtnPressed;
        if (f <= kGaugeDry && !isNOSEmpty) {
            Nitro::setButtonsInteractable(false);
            Nitro::showTrail(false);
            if (powerUpSound) powerUpSound->stop();
            if (nos && nos->flag) {
                const int mode = DataStorage::Current_Mode();
                Nitro::setTopSpeed(mode == Mode::Free || mode == Mode::Derby ? 100.0f : 180.0f);
            }
            if (nos) nos->flag = false;
            if (ParticleSystem* lines = Nitro::speedLines(); lines && lines->isPlaying()) lines->stop();
            Nitro::playVehicleNitro(false);
            if (NOSBtnParticles) NOSBtnParticles->stop();
            if (nos) nos->isVibrate = false;
            isNOSEmpty = true;
            Nitro::setMaximumFieldOfView(Nitro::kIdleFieldOfView);
        } else if (f > kGaugeRearm) {
            isNOSEmpty = false;
            if (held) {
                if (powerUpSound && !powerUpSound->isPlaying()) powerUpSound->play();
                ParticleSystem* lines = Nitro::speedLines();
                if (lines && !lines->isPlaying()) {
                    lines->play();
                    Nitro::showTrail(true);
                }
                nos->isVibrate = true;
                Nitro::setButtonsInteractable(true);
                Nitro::setMaximumFieldOfView(Nitro::kBoostFieldOfView);
            } else {
                Nitro::setButtonsInteractable(true);
                if (nos) nos->isVibrate = false;
                Nitro::setMaximumFieldOfView(Nitro::kIdleFieldOfView);
            }
        }
    }

    // The tilt scheme steers from the accelerometer.
    if (VehicleInput* input = VehicleInput::current(); input && input->scheme == MobileScheme::Tilt)
        input->setTilt(Device::acceleration().x);

    // The back key pauses a run in progress and resumes a paused one.
    if (Device::backKeyDown() && isGameStarted && !DataStorage::level_complete && !DataStorage::Level_Fail) {
        if (CanvasObj.PauseScreen && CanvasObj.PauseScreen->activeSelf()) ResumeButton(false);
        else if (CanvasObj.GamePlayScreen && CanvasObj.GamePlayScreen->activeSelf()) PauseButton();
    }

    // The level progress bar: how far along the route to the finish the player is.
    updateProgressBar();

    // 2. The level countdown.
    TimeSystem::UpdateTime();

    // 3. The second canvas follows the heads-up display.
    if (CanvasObj.GamePlayScreen) show(CanvasObj.canvas2, CanvasObj.GamePlayScreen->activeSelf());

    // 4. The first level's intro may carry its own camera; the run's camera takes over.
    if (DataStorage::current_level() == 0 && !startingAnim.empty() && startingAnim[0]) {
        for (engine::Camera* cam : startingAnim[0]->getComponentsInChildren<engine::Camera>(true))
            if (cam->enabled()) cam->setEnabled(false);
    }

    // 5. The finish camera glides to its viewpoint.
    if (StairsFisinishCamera && Mcamera && CampPos) {
        const float dt = Time::deltaTime();
        Transform& cam = Mcamera->transform();
        cam.setPosition(glm::mix(cam.position(), CampPos->position(), std::min(1.0f, dt)));
        cam.setRotation(glm::slerp(cam.rotation(), CampPos->rotation(), std::clamp(dt, 0.0f, 1.0f)));
    }
}

void MainScript::RacePressFun() { isRaceBtnPress = true; }
void MainScript::RaceReleaseFun() { isRaceBtnPress = false; }
void MainScript::brakePressFun() { isBrakePress = true; }
void MainScript::brakeReleaseFun() { isBrakePress = false; }

void MainScript::handBrakeBtnFUn() {
    Rigidbody* rb = playerBody();
    if (!isHandBrakePress) {
        if (handbrakeBtn) {
            if (auto* anim = handbrakeBtn->getComponent<Animator>()) anim->setEnabled(false);
            handbrakeBtn->transform().setLocalScale(Vec3(1));
        }
        show(handbrakePressedSprite, true);
        show(handbrakeReleasedSprite, false);
        if (rb) rb->setConstraints(RigidbodyConstraints::FreezeAll);
        isHandBrakePress = true;
    } else {
        show(handbrakeReleasedSprite, true);
        show(handbrakePressedSprite, false);
        if (rb) rb->setConstraints(RigidbodyConstraints::None);
        isHandBrakePress = false;
    }
}

void MainScript::CarBrackBtn() {
    Rigidbody* rb = playerBody();
    if (!rb || !brackSound) return;
    // The body's own speed (m/s), not the controller's km/h.
    if (glm::length(rb->velocity()) > 30.0f) brackSound->play();
}

void MainScript::showSchemeControls(int value) {
    if (value < 0 || value > 2) return;
    GameObject* hud = CanvasObj.GamePlayScreen.get();
    if (hud)
        for (VehicleTouchButton* b : hud->getComponentsInChildren<VehicleTouchButton>(true))
            if (b->role == TouchRole::Left || b->role == TouchRole::Right) b->gameObject().setActive(value == 0);
    // The wheel's area covers the < > buttons' corner, so it is there only while it is the scheme.
    show(mobileDrag, value == 1);
    if (hud)
        if (Transform* r = hud->transform().find("Recalibrate")) r->gameObject().setActive(value == 2);
}

void MainScript::CarControl(int value) {
    if (value >= 0 && value <= 2) {
        if (VehicleInput* input = VehicleInput::current()) {
            // Tilt takes its neutral position from the way the phone is held now.
            if (value == 2) input->setTilt(Device::acceleration().x);
            input->setMobileScheme(value);
        }
        showSchemeControls(value);
        // The button of the scheme in use is the one that cannot be pressed.
        for (int i = 0; i < 3 && i < int(CanvasObj.VehicleInput.size()); ++i)
            if (Button* b = CanvasObj.VehicleInput[size_t(i)].get()) b->setInteractable(i != value);
    }
    DataStorage::DrivingSelection(value);
}

void MainScript::PauseButton() {
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(true);
    TimeSystem::TimeStopResume(false);
    show(CanvasObj.PauseScreen, true);
    if (SoundManager* sm = SoundManager::Instance()) sm->SoundHandling(false);
    DataStorage::IsPause = true;
    if (NosSound) NosSound->gameObject().setActive(false);
    invoke("delay", 0.2f);
}

void MainScript::ResumeButton(bool /*Ad*/) {
    show(CanvasObj.GamePlayScreen, true);
    show(CanvasObj.PauseScreen, false);
    show(CanvasObj.ResumeCount, true);
    ShowAd();
}

void MainScript::ActualResume() {
    Time::setTimeScale(1);
    if (SoundManager* sm = SoundManager::Instance()) sm->SoundHandling(true);
    show(CanvasObj.ResumeCount, false);
    if (Rigidbody* rb = playerBody()) rb->setIsKinematic(false);
    TimeSystem::TimeStopResume(true);
    DataStorage::IsPause = false;
}

void MainScript::ShowAd() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void MainScript::ControlPanel(bool action) { show(CanvasObj.GamePlayScreen, action); }

void MainScript::JumpAction(bool Action) {
    IsJumping = Action;
    if (!Camera) return;
    if (Action) Camera->setFixed();
    // After the finish line the finish camera owns the view.
    else if (!DataStorage::level_complete) Camera->setThirdPerson();
}

void MainScript::RotateSky() {
    if (DataStorage::Current_Env() == World::Galaxy) RenderSettings::setSkyboxRotation(Time::realtimeSinceStartup());
}

void MainScript::generateProper() {
    PropeGenerationScript* gate = PropeGenerationScript::instance.get();
    if (!gate || !gate->canPropeGenerate) return;
    gate->canPropeGenerate = false;
    if (woodenPrope.empty()) return;
    if (ballIndex < 0 || ballIndex >= int(woodenPrope.size())) ballIndex = 0;
    GameObject* tmpl = woodenPrope[size_t(ballIndex)].get();
    ballIndex = (ballIndex + 1) % int(woodenPrope.size());
    GameObject* spot = Nitro::vehicleChild("boxPosition");
    if (!tmpl || !spot) return;
    // The crate stands on the road ahead; over a gap it is owed until the vehicle touches down.
    const Transform* whole = tmpl->transform().find("Whole");
    const float half = 0.5f * (whole ? whole->localScale().y * tmpl->transform().localScale().y : 1.0f);
    Vec3 at(0);
    Quat rot(1, 0, 0, 0);
    if (!PropeGenerationScript::standOn(spot->transform().position(), spot->transform().forward(), half, at, rot)) {
        gate->propeFlag = true;
        return;
    }
    GameObject* prop = instantiate(*tmpl, at, rot);
    if (prop) prop->setActive(true);
}

void MainScript::reflectControls(TypeInfo<MainScript>& t) {
    using M = MainScript;
    t.method("RacePressFun", &M::RacePressFun)
        .method("RaceReleaseFun", &M::RaceReleaseFun)
        .method("brakePressFun", &M::brakePressFun)
        .method("brakeReleaseFun", &M::brakeReleaseFun)
        .method("handBrakeBtnFUn", &M::handBrakeBtnFUn)
        .method("CarBrackBtn", &M::CarBrackBtn)
        .method("CarControl", &M::CarControl)
        .method("showSchemeControls", &M::showSchemeControls)
        .method("PauseButton", &M::PauseButton)
        .method("ResumeButton", &M::ResumeButton)
        .method("ActualResume", &M::ActualResume)
        .method("ShowAd", &M::ShowAd)
        .method("ControlPanel", &M::ControlPanel)
        .method("JumpAction", &M::JumpAction)
        .method("RotateSky", &M::RotateSky)
        .method("generateProper", &M::generateProper)
        .method("delay", &M::delay);
}

} // namespace game
