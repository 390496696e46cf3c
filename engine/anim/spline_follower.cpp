/*
 * Places a target on a spline according to a percentage, which can also advance by itself at a
 * given speed. Both setPercentage() and tick() end in apply(), which normalizes the percentage,
 * moves the target and records what it applied. tick() compares against that record, so an
 * unchanged percentage and target cost no new placement.
 */
#include "engine/anim/spline_follower.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

void SplineFollower::setTarget(Transform* t) { target = t; }
void SplineFollower::setTarget(GameObject* g) { target = g ? &g->transform() : nullptr; }

SplinePath* SplineFollower::resolvedPath() const {
    if (SplinePath* p = path.get()) return p;
    return getComponentInParent<SplinePath>();
}

void SplineFollower::setPercentage(float p) {
    percentage = p;
    apply();
}

void SplineFollower::apply() {
    SplinePath* p = resolvedPath();
    // The normalized value is written back to the field, so speed keeps adding to an in-range
    // number. Without a path NaN needs its own test, since std::clamp would pass it through.
    if (p) percentage = p->normalize(percentage);
    else percentage = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 1.0f);
    applied_ = percentage;
    Transform* t = target.get();
    appliedTarget_ = t ? t->handle() : ObjectHandle{};
    if (!t || !p) return;
    t->setPosition(p->evaluate(percentage));
    if (rotateToTangent) t->setRotation(quatLookRotation(p->tangent(percentage), p->up(percentage)));
}

void SplineFollower::tick() {
    if (speed != 0) {
        SplinePath* p = resolvedPath();
        const float len = p ? p->length() : 0.0f;
        const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
        // Dividing by the length turns world units into a share of the path: speed 2 for 0.5 s on
        // a path of length 10 adds 0.1.
        if (len > 0 && dt > 0) percentage += speed * dt / len;
    }
    Transform* t = target.get();
    const ObjectHandle th = t ? t->handle() : ObjectHandle{};
    // != is also true for NaN, which apply() turns into 0.
    if (percentage != applied_ || !(th == appliedTarget_)) apply();
}

void SplineFollower::onEnable() { AnimSystem::current().add(this); }

void SplineFollower::onDisable() {
    if (AnimSystem* s = AnimSystem::find()) s->remove(this);
}

void SplineFollower::reflect(TypeInfo<SplineFollower>& t) {
    t.field("path", &SplineFollower::path)
        .field("target", &SplineFollower::target)
        .field("percentage", &SplineFollower::percentage)
        .field("speed", &SplineFollower::speed)
        .field("rotateToTangent", &SplineFollower::rotateToTangent)
        .field("ignoreTimeScale", &SplineFollower::ignoreTimeScale)
        .method("setPercentage", &SplineFollower::setPercentage);
}

} // namespace engine
