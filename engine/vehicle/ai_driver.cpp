/*
 * Turns a route of child transforms into throttle, brake and steering for one vehicle. The
 * vehicle's controller calls AIDriver::drive from its fixed step. That call moves currentWaypoint
 * past the points already reached, steers towards a point further along the route, picks a speed
 * for the coming bend, and last of all lets the stuck timer override the result. Route progress
 * and the timers persist between calls, and setRoute clears them together.
 */
#include "engine/vehicle/ai_driver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace engine {

namespace {
// Distances and angles here are measured on the ground plane, so hills and the height of a
// waypoint do not affect them.
Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}
// Signed angle (radians) from a to b around +Y; positive turns right.
float signedAngle(const Vec3& a, const Vec3& b) {
    // With a = +Z and b = +X the first atan2 argument is 1 and the dot product 0, giving +pi/2, a
    // right turn.
    const Vec3 fa = flat(a), fb = flat(b);
    const float la = glm::length(fa), lb = glm::length(fb);
    // A vector with almost no horizontal length has no heading, so the angle reads as straight
    // ahead.
    if (la < 1e-5f || lb < 1e-5f) return 0;
    return std::atan2(fa.z * fb.x - fa.x * fb.z, glm::dot(fa, fb));
}
} // namespace

std::vector<Transform*> WaypointContainer::waypoints() const { return transform().children(); }
int WaypointContainer::count() const { return transform().childCount(); }
Transform* WaypointContainer::waypoint(int index) const {
    return index >= 0 && index < count() ? transform().child(index) : nullptr;
}

void WaypointContainer::reflect(TypeInfo<WaypointContainer>& t) {
    t.field("closedLoop", &WaypointContainer::closedLoop);
}

std::vector<Transform*> AIDriver::waypoints() const {
    return waypointContainer ? waypointContainer->waypoints() : std::vector<Transform*>{};
}

void AIDriver::setRoute(WaypointContainer* route) {
    waypointContainer = route;
    currentWaypoint = 0;
    laps = 0;
    finished_ = false;
    // reverseSteer_ needs no reset: it is read while reverseLeft_ is positive, and is set together
    // with it.
    stuckFor_ = reverseLeft_ = 0;
}

DriveInputs AIDriver::drive(const VehicleController& vehicle, float dt) {
    DriveInputs in;
    const WaypointContainer* route = waypointContainer.get();
    const int n = route ? route->count() : 0;
    // With no route, or at its end, full brake holds the car. The controller does not turn an AI's
    // brake into reverse, so it stays put.
    if (n == 0 || finished_) {
        in.brake = 1;
        return in;
    }
    const bool closed = route->closedLoop;
    // The index is a public, reflected field and the route may have lost children, so it is
    // brought back into range before use.
    currentWaypoint = std::clamp(currentWaypoint, 0, n - 1);
    const Rigidbody* rb = vehicle.rigidbody();
    const Vec3 pos = rb ? rb->position() : vehicle.transform().position();
    const Vec3 fwd = (rb ? rb->rotation() : vehicle.transform().rotation()) * kForward;
    const float speedMs = vehicle.speed() / 3.6f;
    // Wraps any index onto the route: with n = 4, -1 gives 3 and 4 gives 0. The second modulo is
    // needed because % keeps the sign in C++.
    auto at = [&](int i) { return route->waypoint(((i % n) + n) % n)->position(); };

    // Reached (close, or already past it along the route): move on.
    for (int guard = 0; guard < n; ++guard) {
        const Vec3 target = at(currentWaypoint);
        const bool last = !closed && currentWaypoint == n - 1;
        bool reached = glm::length(flat(target - pos)) < waypointRadius;
        // A car that missed the circle still counts as through once it is beyond the point in the
        // direction of the next leg and within three radii. The last point of an open route, and
        // its first, must really be approached.
        if (!reached && !last && (closed || currentWaypoint > 0)) {
            const Vec3 seg = flat(at(currentWaypoint + 1) - target);
            reached = glm::length(seg) > 1e-3f && glm::dot(flat(pos - target), seg) > 0 &&
                      glm::length(flat(target - pos)) < 3 * waypointRadius;
        }
        if (!reached) break;
        if (last) {
            finished_ = true;
            in.brake = 1;
            return in;
        }
        ++currentWaypoint;
        if (currentWaypoint >= n) {
            // Reached on closed routes alone, since an open one returned above at its last
            // waypoint.
            currentWaypoint = 0;
            ++laps;
        }
    }

    // Pure pursuit: aim at the point `ahead` metres along the route from the current leg.
    const float ahead = lookAhead + lookAheadPerSpeed * speedMs;
    // An open route has no leg before its first waypoint, so that leg starts at the car itself.
    const bool hasPrev = closed || currentWaypoint > 0;
    Vec3 from = hasPrev ? at(currentWaypoint - 1) : pos;
    Vec3 to = at(currentWaypoint);
    // Start from our projection on the current leg, so a car pushed off its line steers back.
    Vec3 leg = flat(to - from);
    float legLen = glm::length(leg);
    Vec3 onLeg = pos;
    if (legLen > 1e-3f) {
        // For a leg from (0,0,0) to (0,0,20) and a car at (3,0,5), s is 100 / 400 = 0.25 and onLeg
        // is (0,0,5). The clamp keeps the point on the leg.
        const float s = std::clamp(glm::dot(flat(pos - from), leg) / (legLen * legLen), 0.0f, 1.0f);
        onLeg = from + (to - from) * s;
    }
    Vec3 aim = to;
    float remaining = ahead;
    Vec3 cursor = onLeg;
    int idx = currentWaypoint;
    // Spends the look-ahead leg by leg: with 12 m to go and the next waypoint 8 m off, the aim
    // lies 4 m into the following leg. The guard ends the walk on a closed route shorter than the
    // look-ahead.
    for (int guard = 0; guard < n + 1; ++guard) {
        const Vec3 next = at(idx);
        const float d = glm::length(flat(next - cursor));
        if (d >= remaining) {
            aim = cursor + (next - cursor) * (remaining / std::max(d, 1e-4f));
            break;
        }
        remaining -= d;
        cursor = next;
        aim = next;
        if (!closed && idx >= n - 1) break;
        ++idx;
    }
    const float alpha = signedAngle(fwd, aim - pos);
    // The car's own wheelbase: a long bus needs more lock than a sedan for the same arc.
    float wheelBase = 2.6f;
    if (!vehicle.wheels.empty()) {
        float front = -1e9f, rear = 1e9f;
        // Wheelbase is the distance between the foremost and rearmost wheels; 0.5 m or less keeps
        // the fallback.
        for (const WheelSettings& w : vehicle.wheels) front = std::max(front, w.position.z), rear = std::min(rear, w.position.z);
        if (front - rear > 0.5f) wheelBase = front - rear;
    }
    // With a 2.6 m wheelbase, alpha 30 degrees and an aim 10 m away, delta is atan(0.26), about
    // 14.6 degrees; at a 30 degree maximum that is steer 0.49. The 1 m floor avoids dividing by a
    // tiny distance.
    const float delta = std::atan(2.0f * wheelBase * std::sin(alpha) / std::max(glm::length(flat(aim - pos)), 1.0f));
    in.steer = std::clamp(delta / (std::max(vehicle.maxSteerAngle, 1.0f) * kDeg2Rad), -1.0f, 1.0f);

    // Corners: the sharper the bend at the coming waypoint, the slower near it.
    float desired = targetSpeed;
    if (closed || currentWaypoint < n - 1) {
        const float bend = std::fabs(signedAngle(flat(to - from), flat(at(currentWaypoint + 1) - to)));
        // A 45 degree bend gives k = 0.5, so speeds of 80 and 30 give 55 km/h; from 90 degrees on,
        // cornerSpeed applies in full.
        const float k = std::clamp(bend / (kPi / 2), 0.0f, 1.0f);
        const float slow = targetSpeed + (cornerSpeed - targetSpeed) * k;
        const float dist = glm::length(flat(to - pos));
        const float brakeZone = 10.0f + speedMs * 1.5f;
        if (dist < brakeZone) desired = std::min(desired, slow);
    } else {
        // Open route: come to rest at the last waypoint.
        const float dist = glm::length(flat(to - pos));
        // 20 m out allows 60 km/h. The 10 km/h floor keeps the car rolling until it is within
        // waypointRadius.
        desired = std::min(desired, std::max(dist * 3.0f, 10.0f));
    }
    // Also ease off while pointing well away from the aim.
    desired *= 1.0f - 0.5f * std::clamp(std::fabs(alpha) / kPi * 2, 0.0f, 1.0f);
    const float speedKmh = vehicle.speed();
    // Throttle is full from 10 km/h below the wanted speed. Up to 5 km/h above it the car coasts,
    // which keeps it from flicking between pedals.
    in.throttle = std::clamp((desired - speedKmh) / 10.0f, 0.0f, 1.0f);
    if (speedKmh > desired + 5) in.brake = std::clamp((speedKmh - desired) / 20.0f, 0.0f, 1.0f);

    // Stuck against something under throttle: back out with the wheel turned the other way.
    if (reverseLeft_ > 0) {
        // Overrides the inputs worked out above, while route progress has already been updated for
        // this step.
        reverseLeft_ -= dt;
        in.throttle = -1;
        in.brake = 0;
        in.steer = reverseSteer_;
        return in;
    }
    if (in.throttle > 0.3f && vehicle.speed() < 3.0f) stuckFor_ += dt;
    else stuckFor_ = 0;
    if (stuckFor_ > stuckTime) {
        stuckFor_ = 0;
        reverseLeft_ = reverseTime;
        // Opposite lock swings the nose towards the side it was steering for while backing up.
        // Reversing begins on the next call.
        reverseSteer_ = in.steer >= 0 ? -1.0f : 1.0f;
    }
    return in;
}

void AIDriver::reflect(TypeInfo<AIDriver>& t) {
    t.field("waypointContainer", &AIDriver::waypointContainer)
        .field("targetSpeed", &AIDriver::targetSpeed)
        .field("cornerSpeed", &AIDriver::cornerSpeed)
        .field("lookAhead", &AIDriver::lookAhead)
        .field("lookAheadPerSpeed", &AIDriver::lookAheadPerSpeed)
        .field("waypointRadius", &AIDriver::waypointRadius)
        .field("stuckTime", &AIDriver::stuckTime)
        .field("reverseTime", &AIDriver::reverseTime)
        .field("currentWaypoint", &AIDriver::currentWaypoint)
        .field("laps", &AIDriver::laps)
        .property("waypoints", &AIDriver::waypoints)
        .property("finished", &AIDriver::finished)
        .method("setRoute", &AIDriver::setRoute);
}

} // namespace engine
