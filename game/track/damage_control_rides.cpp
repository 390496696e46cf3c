// The trigger handler's scripted sequences: rides along a spline with their cameras, speed limits,
// collapsing tracks, the balloon basket and the landing fade. Where the level has no gameplay
// controller (the validator's drive) the camera steps have nothing to act on and are passed over;
// the ride itself still runs, so the vehicle never stays frozen on a ride that did not start.
#include <cmath>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/anim/tween.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/animate_track.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/is_nos_enabled_script.hpp"

namespace game {

// What sets the four rides apart.
struct DamageControl::Ride {
    const char* tag;
    bool sound;              // splineSound plays during the ride and stops at its end
    bool holdYaw;            // isSplineEnable_loop: the yaw stays at -180
    bool plain;              // frozen vehicle, ride camera 0, nitro off
    const char* cameraPos;   // the level's child the camera rig moves to
    float speed;             // added to animSpeed: path fractions per second
    Vec3 impulse;            // given to the vehicle when the ride ends
};

namespace {

const DamageControl::Ride kRides[] = {
    {"splineFollow", false, false, true, "SpiralCameraPosition", 0.075f, Vec3(0)},
    {"splineFollow_Level5", true, true, false, "SpiralCameraPosition", 0.075f, Vec3(0, 0, -10000)},
    {"splineFollow_Level5_1", true, false, false, "SpiralCameraPosition1", 0.25f, Vec3(10000, 0, 0)},
    {"splineFollow_Level8", true, true, false, "SpiralCameraPosition", 0.25f, Vec3(0)},
};

constexpr float kRideTrailTime = 0.75f, kTrailTime = 0.13f;
constexpr float kReducedSpeed = 100, kFullSpeed = 180;
constexpr float kRideEndImpulse = 35000;   // along world +Z, out of the ride
constexpr float kBasketFieldOfView = 80;

// The running level's object, else (a level loaded alone) the root of the touched object.
GameObject* levelObject(RunContext* ms, GameObject& touched) {
    if (ms) {
        const int n = DataStorage::current_level();
        if (n >= 0 && n < int(ms->GameThings.size()) && ms->GameThings[size_t(n)].Obj) return ms->GameThings[size_t(n)].Obj.get();
        return nullptr;
    }
    return &touched.transform().root()->gameObject();
}

GameObject* childNamed(GameObject* g, const char* name) {
    if (!g) return nullptr;
    for (Transform* t : g->transform().children())
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

// The root above the camera, which carries the kit's chase camera.
Transform* cameraRig(RunContext* ms) { return ms && ms->Mcamera ? ms->Mcamera->transform().root() : nullptr; }

void setShake(RunContext* ms, bool on) {
    if (ms && ms->Mcamera)
        if (auto* a = ms->Mcamera->getComponent<Animator>()) {
            a->setEnabled(on);
            // Each collapse shakes from the start; a shake once played holds still.
            if (on) a->rebind();
        }
}

void showRideCamera(int index, bool on) {
    AnimateTrack* at = AnimateTrack::instance.get();
    if (!at || index < 0 || index >= int(at->spiralCameraFollows.size())) return;
    if (GameObject* cam = at->spiralCameraFollows[size_t(index)].get()) cam->setActive(on);
}

void play(const Ref<AudioSource>& s) {
    if (s) s->play();
}

void endNitro() {
    if (isNOSEnabledScript::instance) isNOSEnabledScript::instance->EndNitro();
}

} // namespace

Routine DamageControl::HandleSplineAniation(Ref<SplinePath> path) { return rideRoutine(path, kRides[0]); }
Routine DamageControl::HandleSplineAniation_Level5(Ref<SplinePath> path) { return rideRoutine(path, kRides[1]); }
Routine DamageControl::HandleSplineAniation_Level5_1(Ref<SplinePath> path) { return rideRoutine(path, kRides[2]); }
Routine DamageControl::HandleSplineAniation_Level8(Ref<SplinePath> path) { return rideRoutine(path, kRides[3]); }

void DamageControl::lateUpdate() {
    if (!isSplineEnable && !isSplineEnable_loop) return;
    RunContext* ms = runLink_.get();
    Transform& player = ms && ms->Player ? ms->Player->transform() : transform();
    Transform* rig = cameraRig(ms);
    // After the path has placed the vehicle this frame, so the camera sees where it is now.
    if (isSplineEnable && rig) rig->lookAt(player);
    if (isSplineEnable_loop) {
        const Vec3 e = player.eulerAngles();
        player.setEulerAngles(Vec3(e.x, -180.0f, e.z));
        if (rig) rig->lookAt(player);
    }
}

void DamageControl::splineEntry(const std::string& tag, GameObject* other) {
    if (!other) return;
    RunContext* ms = RunContext::current();
    auto* rb = getComponent<Rigidbody>();
    auto* vc = getComponent<VehicleController>();
    Transform* trail = transform().find("Trail");
    auto trailTime = [&](float s) {
        if (auto* tr = trail ? trail->gameObject().getComponent<TrailRenderer>() : nullptr) tr->time = s;
    };

    if (tag == "destroyTracks") {
        // The last level's collapse is quiet on screen; the device still shakes.
        if (DataStorage::current_level() != 9) setShake(ms, true);
        Device::vibrate();
        if (ms) play(ms->planeBlastSound);
        for (Transform* t : other->transform().children()) {
            GameObject& piece = t->gameObject();
            if (BoxCollider* box = boxOf(piece)) box->setEnabled(true);
            if (auto* mesh = piece.getComponent<MeshCollider>()) {
                mesh->setEnabled(false);
                if (auto* body = piece.getComponent<Rigidbody>()) body->setIsKinematic(false);
            }
        }
        return;
    }
    if (tag == "destroyLogo") {
        GameObject* parent = parentOf(*other);
        GameObject* sixth = parent ? childAt(*parent, 5) : nullptr;
        GameObject* logo = sixth ? childAt(*sixth, 0) : nullptr;
        if (!logo) return;
        for (Transform* t : logo->transform().children())
            if (auto* body = t->gameObject().getComponent<Rigidbody>()) body->setIsKinematic(false);
        return;
    }
    if (tag == "showOtherTracks") {
        GameObject* level = levelObject(ms, *other);
        GameObject* course = level ? childAt(*level, 0) : nullptr;
        GameObject* ramps = childNamed(childNamed(course, "Track"), "Ramps");
        for (const char* name : {"showTrack 2", "showTrack 3", "showTrack 4"})
            if (GameObject* t = childNamed(ramps, name)) t->setActive(true);
        return;
    }
    if (tag == "autoMovingSymbol") {
        if (ms) play(ms->powerUpSound);
        other->setActive(false);
        return;
    }
    for (const Ride& r : kRides)
        if (tag == r.tag) return startRide(r, *other);
    if (tag == "enableCamera1" || tag == "enableCamera2" || tag == "enableCamera3") {
        const int k = tag.back() - '0';
        showRideCamera(k, true);
        showRideCamera(k - 1, false);
        return;
    }
    if (tag == "dissableAllCameras") {
        trailTime(kTrailTime);
        isNOSEnabledScript::NitroControls(true);
        if (trail) trail->gameObject().setActive(false);
        showRideCamera(3, false);
        if (rb) {
            rb->setConstraints(RigidbodyConstraints::None);
            rb->addForce(Vec3(0, 0, kRideEndImpulse), ForceMode::Impulse);
        }
        if (vc) vc->maxspeed = kFullSpeed;
        isSplineEnable = false;
        return;
    }
    if (tag == "reduceSpeedNow") {
        if (vc) vc->maxspeed = kReducedSpeed;
        isNOSEnabledScript::NitroControls(false);
        endNitro();
    }
}

void DamageControl::startRide(const Ride& kind, GameObject& trigger) {
    // A ride without its path has nothing to follow: nothing starts, nothing is frozen.
    Ref<SplinePath> path = trigger.getComponent<SplinePath>();
    SplineFollower* follower = path ? path->follower(0) : nullptr;
    if (!follower) return;
    RunContext* ms = RunContext::current();
    if (kind.sound && ms) play(ms->splineSound);
    isSplineEnable = true;
    if (kind.holdYaw) isSplineEnable_loop = true;
    if (Transform* trail = transform().find("Trail")) {
        trail->gameObject().setActive(true);
        if (auto* tr = trail->gameObject().getComponent<TrailRenderer>()) tr->time = kRideTrailTime;
    }
    follower->setTarget(&gameObject());
    if (kind.plain) {
        showRideCamera(0, true);
        isNOSEnabledScript::NitroControls(false);
        endNitro();
        if (auto* rb = getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::FreezeAll);
    }
    if (ms && ms->Camera) ms->Camera->clearTarget();
    if (Transform* rig = cameraRig(ms))
        if (GameObject* spot = childNamed(levelObject(ms, trigger), kind.cameraPos)) rig->setPosition(spot->transform().position());
    follower->setPercentage(0);
    if (&kind == &kRides[0]) startRoutine(HandleSplineAniation(path), "ride");
    else if (&kind == &kRides[1]) startRoutine(HandleSplineAniation_Level5(path), "ride");
    else if (&kind == &kRides[2]) startRoutine(HandleSplineAniation_Level5_1(path), "ride");
    else startRoutine(HandleSplineAniation_Level8(path), "ride");
}

Routine DamageControl::rideRoutine(Ref<SplinePath> path, const Ride& kind) {
    float progress = 0;
    Vec3 onPath = path ? path->evaluate(0) : transform().position();
    for (;;) {
        SplineFollower* f = path ? path->follower(0) : nullptr;
        // The path holds a percentage pushed past the end at exactly 1.
        if (!f || std::fabs(f->percentage - 1.0f) < 1e-6f) break;
        const float dt = Time::deltaTime();
        progress += dt * (animSpeed + kind.speed);
        f->setPercentage(progress);
        // A vehicle the ride does not freeze moves as the path carries it: it gathers no fall
        // speed while held on the path and leaves it with the path's own speed.
        const Vec3 next = path->evaluate(f->percentage);
        if (auto* rb = getComponent<Rigidbody>(); rb && !kind.plain && dt > 0) {
            rb->setVelocity((next - onPath) / dt);
            rb->setAngularVelocity(Vec3(0));
        }
        onPath = next;
        co_await NextFrame{};
    }
    RunContext* ms = RunContext::current();
    if (SplineFollower* f = path ? path->follower(0) : nullptr) f->setTarget(static_cast<Transform*>(nullptr));
    if (kind.sound && ms && ms->splineSound) ms->splineSound->stop();
    isSplineEnable = isSplineEnable_loop = false;
    if (ms && ms->Camera) {
        const int v = DataStorage::current_vehicle();
        GameObject* car = v >= 0 && v < int(ms->AllPlayers.size()) ? ms->AllPlayers[size_t(v)].get() : nullptr;
        ms->Camera->setTarget(car ? car : &gameObject());
    }
    if (auto* rb = getComponent<Rigidbody>()) {
        rb->setConstraints(RigidbodyConstraints::None);
        if (kind.impulse != Vec3(0)) rb->addForce(kind.impulse, ForceMode::Impulse);
    }
    setShake(ms, false);
    if (Transform* trail = transform().find("Trail")) trail->gameObject().setActive(false);
}

void DamageControl::changeToRotZeroX(GameObject*) {
    const float yaw = transform().eulerAngles().y;
    Tween::rotate(gameObject(), Vec3(0, yaw, 0), 0.2f).setEase(Ease::Linear);
}

void DamageControl::planLandingPoint(GameObject*) {
    const int level = DataStorage::current_level();
    if (level != 1 && level != 2) return;
    if (RunContext* ms = RunContext::current(); ms && ms->fadeLayer) ms->fadeLayer->setActive(true);
}

void DamageControl::rechangeSpeed(GameObject*) {
    if (auto* vc = getComponent<VehicleController>()) vc->maxspeed = kFullSpeed;
    isNOSEnabledScript::NitroControls(true);
}

void DamageControl::balloonBasket(GameObject* basket) {
    GameObject* balloon = basket ? parentOf(*basket) : nullptr;
    if (!balloon) return;
    transform().setParent(&balloon->transform(), true);
    if (auto* rb = getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::FreezeAll);
    if (RunContext* ms = RunContext::current(); ms && ms->Camera) ms->Camera->setMaximumFieldOfView(kBasketFieldOfView);
    if (ParticleSystem* lines = isNOSEnabledScript::speedLines()) lines->stop();
    if (Transform* nos = transform().find("NOSParticles"))
        if (auto* ps = nos->gameObject().getComponent<ParticleSystem>()) ps->stop();
    startRoutine(balloonRoutine(balloon), "balloon");
}

Routine DamageControl::balloonRoutine(Ref<GameObject> balloon) {
    co_await WaitForSeconds(1.0f);
    if (balloon) Tween::moveLocal(*balloon, balloonDestination(), kBalloonFlight).setEase(Ease::Linear);
}

Vec3 DamageControl::balloonDestination() { return Vec3(-85.27f, 40, 200); }

} // namespace game
