/*
 * Paces the AI driver each physics step from a cached copy of its waypoints, and takes the car
 * over during a ride. A ride trigger leads to startRide, fixedUpdate then calls rideStep instead
 * of pacing, and endRide gives the body and the waypoint index back to the driver. ride_ is the
 * switch between the two states.
 */
#include "game/modes/opponent_pace.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/spline_path.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

namespace {

// The opponent rides this far to the side of the path the player rides on.
constexpr float kRideLane = 2.2f;

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// Sideways unit vector of the path: up (0,1,0) and tangent (0,0,1) give (1,0,0). Where the two are
// almost parallel, the fallback avoids dividing by a length near zero.
Vec3 rightOf(const SplinePath& path, float at) {
    const Vec3 r = glm::cross(path.up(at), path.tangent(at));
    const float len = glm::length(r);
    return len > 1e-4f ? r / len : Vec3(1, 0, 0);
}

} // namespace

float OpponentPace::rideRate(const std::string& tag) {
    // The rides' own rates, as the player's trigger handler rides them.
    if (tag == "splineFollow" || tag == "splineFollow_Level5") return 0.075f;
    if (tag == "splineFollow_Level5_1" || tag == "splineFollow_Level8") return 0.25f;
    return 0;
}

void OpponentPace::onTriggerEnter(Collider& other) {
    if (riding() || !other.isTrigger()) return;
    const float rate = rideRate(other.gameObject().tag());
    if (rate <= 0) return;
    if (auto* path = other.gameObject().getComponent<SplinePath>(); path && path->length() > 0) startRide(*path, rate);
}

void OpponentPace::startRide(SplinePath& path, float rate) {
    ride_ = &path;
    // 0.075 + 0.125 gives 0.2 of the path per second, a ride of five seconds; 0.25 + 0.125 takes
    // about 2.7.
    rideRate_ = rate + rideSpeed;
    rideAt_ = 0;
    // The side of the path it came in on.
    const float side = glm::dot(flat(transform().position() - path.evaluate(0)), flat(rightOf(path, 0)));
    // The sign chosen here holds for the whole ride: a car 1 m to the left gets lane -2.2, one
    // exactly on the path +2.2.
    lane_ = side < 0 ? -kRideLane : kRideLane;
    // Kinematic, so that the path places the body instead of gravity and contacts; endRide has to
    // undo this.
    if (auto* rb = getComponent<Rigidbody>()) rb->setIsKinematic(true);
    ridePos_ = path.evaluate(0) + rightOf(path, 0) * lane_;
    transform().setPositionAndRotation(ridePos_, quatLookRotation(path.tangent(0), path.up(0)));
}

void OpponentPace::rideStep(float dt) {
    SplinePath* path = ride_.get();
    if (!path) return endRide();
    // Capped so that the last step lands exactly on the path's end, which ends the ride below.
    rideAt_ = std::min(1.0f, rideAt_ + dt * rideRate_);
    ridePos_ = path->evaluate(rideAt_) + rightOf(*path, rideAt_) * lane_;
    const Quat rot = quatLookRotation(path->tangent(rideAt_), path->up(rideAt_));
    if (auto* rb = getComponent<Rigidbody>()) {
        rb->movePosition(ridePos_);
        rb->moveRotation(rot);
    } else {
        transform().setPositionAndRotation(ridePos_, rot);
    }
    if (rideAt_ >= 1.0f) endRide();
}

// The exit speed is the ride's, capped by cruise: a 150 m path at 0.2 per second runs at 30 m/s,
// above 82 km/h, so the cap of 22.8 m/s applies.
void OpponentPace::endRide() {
    SplinePath* path = ride_.get();
    ride_ = nullptr;
    auto* rb = getComponent<Rigidbody>();
    if (!path) {
        if (rb) rb->setIsKinematic(false);
        return;
    }
    const Vec3 dir = path->tangent(1);
    transform().setPositionAndRotation(ridePos_, quatLookRotation(flat(dir), Vec3(0, 1, 0)));
    if (rb) {
        rb->setIsKinematic(false);
        // Out at the ride's own speed, no faster than it would drive there.
        rb->setVelocity(dir * std::min(path->length() * rideRate_, cruise / 3.6f));
        rb->setAngularVelocity(Vec3(0));
    }
    // The waypoints the ride carried it past.
    if (auto* ai = getComponent<AIDriver>(); ai && ai->waypointContainer) {
        const std::vector<Transform*> wps = ai->waypoints();
        const Vec3 p = flat(ridePos_);
        int i = std::clamp(ai->currentWaypoint, 0, std::max(0, int(wps.size()) - 1));
        // Advances while the car is past waypoint i towards the next. With waypoints at 0, 10, 20
        // and 30 m, the car at 12 and a longer ride, i stops at the one at 20, which still lies
        // ahead. The distance limit ends the search at waypoints farther away than the ride is
        // long.
        while (i + 1 < int(wps.size())) {
            const Vec3 a = flat(wps[size_t(i)]->position()), b = flat(wps[size_t(i + 1)]->position());
            if (glm::dot(p - a, b - a) <= 0 || glm::length(p - a) > path->length()) break;
            ++i;
        }
        ai->currentWaypoint = i;
    }
}

void OpponentPace::fixedUpdate() {
    auto* ai = getComponent<AIDriver>();
    if (riding()) {
        // Hands off the pedals while carried, so the driver neither thinks itself stuck nor backs out.
        if (ai) ai->targetSpeed = ai->cornerSpeed = 0;
        rideStep(Time::fixedDeltaTime());
        return;
    }
    if (!ai || !ai->waypointContainer) return;
    // Rebuilt for another container or another number of waypoints; the positions are a snapshot
    // from that moment.
    if (route_.get() != ai->waypointContainer.get() || points_.size() != size_t(ai->waypointContainer->count())) {
        route_ = ai->waypointContainer.get();
        points_.clear();
        for (Transform* t : ai->waypoints())
            points_.push_back({t->position(), t->gameObject().name().starts_with("TakeOff"), t->gameObject().name().starts_with("Narrow")});
    }
    if (auto* vc = getComponent<VehicleController>(); vc && vc->engineRunning()) running_ += Time::deltaTime();
    BotPace pace;
    // With the defaults the cap starts at 30 km/h and reaches 82 after 5.2 s of running engine.
    pace.cruise = std::min(cruise, startKmh + getawayKmhPerSecond * running_);
    pace.lateral = lateral;
    ai->targetSpeed = botTargetSpeed(points_, ai->currentWaypoint, transform().position(), pace);
    ai->cornerSpeed = ai->targetSpeed;   // the pace already allows for the bends
}

void OpponentPace::reflect(TypeInfo<OpponentPace>& t) {
    t.field("cruise", &OpponentPace::cruise)
        .field("lateral", &OpponentPace::lateral)
        .field("startKmh", &OpponentPace::startKmh)
        .field("getawayKmhPerSecond", &OpponentPace::getawayKmhPerSecond)
        .field("rideSpeed", &OpponentPace::rideSpeed)
        .property("riding", &OpponentPace::riding);
}

} // namespace game
