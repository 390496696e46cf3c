/*
 * Takes a vehicle over a ramp: touching the ramp starts the jump scene, leaving it fast enough
 * hands the body to a parabola, and the parabola's end gives it back to physics. JumpStart places
 * the camera's fixed point and tells the RunContext, Launch makes the body kinematic, and landed
 * restores it and, for the player, ends the jump. flying_ holds the vehicle in the air and ties
 * Launch to landed. The opponent is launched only from the ramp named GameEndingPoint. Once the
 * jump is over, update draws the fixed point toward the landing view.
 */
#include "game/track/jump_control.hpp"

#include <glm/geometric.hpp>

#include "engine/anim/parabola_mover.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/track_common.hpp"

namespace game {

namespace {

constexpr int kStillLevel = 12;   // its ramps ignore a vehicle that stands on them

// The limit is 1 m/s, which is 3.6 km/h; a vehicle without a rigidbody counts as standing.
bool movesFast(GameObject& vehicle) {
    auto* rb = vehicle.getComponent<Rigidbody>();
    return rb && glm::length(rb->velocity()) > 1.0f;
}

// Speeds come from m/s turned into km/h: a car at exactly the ramp's speed may read a hair below it.
constexpr float kSpeedSlack = 0.01f;

float speedOf(GameObject& vehicle) {
    auto* vc = vehicle.getComponent<VehicleController>();
    return vc ? vc->speed() : 0.0f;
}

} // namespace

void JumpControl::start() {
    if (RunContext* ms = RunContext::current())
        if (ms->Camera) FC = ms->Camera->fixedPoint;
}

void JumpControl::onDestroy() {
    // The listener captures this object, so it must be gone before the object is, or the parabola
    // would call into a destroyed ramp.
    if (Parabola && endListener_ >= 0) Parabola->onEnd.removeListener(endListener_);
}

void JumpControl::JumpStart() {
    RunContext* ms = RunContext::current();
    if (ms && ms->autoJumpSound) ms->autoJumpSound->play();
    canfollow = true;
    // Looked up again in case the run or its camera was not there yet when start() ran.
    if (!FC && ms && ms->Camera) FC = ms->Camera->fixedPoint;
    if (FC && FixedCamPos) FC->setPositionAndRotation(FixedCamPos->position(), FixedCamPos->rotation());
    t = 0;
    if (ms) ms->JumpAction(true);
}

void JumpControl::onTriggerEnter(Collider& other) {
    GameObject& g = contactObject(other);
    if (!contacts_.enter(g)) return;
    const bool player = g.compareTag("Player");
    const bool ending = gameObject().name() == "GameEndingPoint";
    const bool still = DataStorage::current_level() == kStillLevel;
    // Tested first: on level 12 a moving player starts the jump here, whichever ramp it is, and
    // skips the steps below.
    if (still && player && movesFast(g)) return JumpStart();
    if (player && ending) {
        JumpStart();
        if (isNOSEnabledScript::instance) isNOSEnabledScript::instance->EndNitro();
        return;
    }
    if (g.compareTag("Ai") && ending) return Log::debug("opponent on the last ramp");
    if (player && !still) {
        JumpStart();
        if (GameObject* patch = GameObject::find("Ramp_Cuts_patch"))
            if (BoxCollider* b = boxOf(*patch)) b->setEnabled(true);
    }
}

void JumpControl::onTriggerExit(Collider& other) {
    GameObject& g = contactObject(other);
    if (!contacts_.exit(g)) return;
    if (g.compareTag("Player")) {
        if (DataStorage::current_level() == kStillLevel && !movesFast(g)) return;
        // With minSpeed 40, a reading of 39.995 still launches and 39.98 does not.
        if (speedOf(g) + kSpeedSlack >= minSpeed) Launch(&g);
        // Too slow to be thrown: it rolls off under physics and the chase camera follows it again
        // (the fixed point would watch the ramp while the car drives away).
        else if (RunContext* ms = RunContext::current(); ms && ms->IsJumping && !flying_) ms->JumpAction(false);
    } else if (g.compareTag("Ai") && gameObject().name() == "GameEndingPoint") {
        if (speedOf(g) + kSpeedSlack >= minSpeed) Launch(&g);
    }
}

// Does not compare the speed with minSpeed itself; onTriggerExit does that before calling.
void JumpControl::Launch(GameObject* vehicle) {
    if (!vehicle || !Parabola) return;
    if (JumpStartpos) JumpStartpos->setPosition(vehicle->transform().position());
    // The body rides the arc without physics pulling at it, and lands with its take-off speed
    // along the flight (else gravity gathered over the flight would slam it into the pad).
    if (flying_ && flying_.get() != vehicle) landed();
    auto* rb = vehicle->getComponent<Rigidbody>();
    // Recorded only when nothing is flying. A second launch of the same vehicle in mid-air would
    // otherwise read the kinematic state set below, and landed would never give the body back to
    // physics.
    if (!flying_) wasKinematic_ = rb && rb->isKinematic();
    // Taken before the body turns kinematic. Without a rigidbody the controller's km/h are
    // converted, so 72 becomes 20 m/s.
    launchSpeed_ = rb ? glm::length(rb->velocity()) : speedOf(*vehicle) / 3.6f;
    flying_ = vehicle;
    if (rb) rb->setIsKinematic(true);
    // Added once per ramp and kept by its id, so that repeated launches do not stack up calls to
    // landed.
    if (endListener_ < 0) endListener_ = Parabola->onEnd.addListener([this] { landed(); });
    Parabola->setTarget(vehicle);
    Parabola->play();
}

void JumpControl::landed() {
    GameObject* v = flying_.get();
    // Cleared before anything else, so a further call finds no vehicle and returns.
    flying_ = nullptr;
    if (!v) return;
    if (auto* rb = v->getComponent<Rigidbody>()) {
        rb->setIsKinematic(wasKinematic_);
        if (!wasKinematic_ && Parabola) {
            Vec3 dir = (Parabola->endPoint ? Parabola->endPoint->position() : Parabola->endPosition) -
                       (Parabola->startPoint ? Parabola->startPoint->position() : Parabola->startPosition);
            // Only the horizontal direction counts. With a take-off speed of 15 and an end point
            // 30 along x, 5 lower and 40 along z, the direction is (0.6, 0, 0.8) and the vehicle
            // leaves at (9, 0, 12). The length check below keeps a vertical arc from normalizing a
            // zero vector.
            dir.y = 0;
            if (glm::length(dir) > 1e-3f) rb->setVelocity(glm::normalize(dir) * launchSpeed_);
        }
    }
    if (v->compareTag("Player"))
        if (RunContext* ms = RunContext::current()) ms->JumpAction(false);
}

void JumpControl::update() {
    if (!canfollow || !LandingPos || !FC) return;
    RunContext* ms = RunContext::current();
    if (!ms || ms->IsJumping) return;
    t = 0.2f;
    // Covers a fifth of the remaining way on each frame: a gap of 10 shrinks to 8, then 6.4, so
    // the camera slows as it nears the landing view.
    const Vec3 p = FC->position() + (LandingPos->position() - FC->position()) * t;
    const Vec3 e0 = FC->eulerAngles(), e1 = LandingPos->eulerAngles();
    FC->setPositionAndRotation(p, quatFromEuler(e0 + (e1 - e0) * t));
}

void JumpControl::reflect(TypeInfo<JumpControl>& t) {
    using J = JumpControl;
    t.field("JumpStartpos", &J::JumpStartpos)
        .field("Parabola", &J::Parabola)
        .field("minSpeed", &J::minSpeed)
        .field("FixedCamPos", &J::FixedCamPos)
        .field("LandingPos", &J::LandingPos)
        .field("canfollow", &J::canfollow)
        .field("t", &J::t)
        .field("FC", &J::FC)
        .method("JumpStart", &J::JumpStart)
        .method("Launch", &J::Launch);
}

} // namespace game
