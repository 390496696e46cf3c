/*
 * Flies a target along an arc whose height is a parabola in time. play() copies the end points and
 * duration, so later changes to those fields don't affect the flight under way. While enabled, the
 * mover is registered with AnimSystem, and tick() turns elapsed time into progress that place()
 * applies through arcPoint(). A flight that runs its course ends in finish(), while stop() or a
 * lost target only clears moving_.
 */
#include "engine/anim/parabola_mover.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/anim_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

void ParabolaMover::setTarget(Transform* t) { target = t; }
void ParabolaMover::setTarget(GameObject* g) { target = g ? &g->transform() : nullptr; }

Vec3 ParabolaMover::arcPoint(const Vec3& from, const Vec3& to, float height, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= 0.0f) return from;
    if (t >= 1.0f) return to;
    Vec3 p = from * (1 - t) + to * t;
    // y(t) = peak - k (t - tp)^2 through both ends: with h0 and h1 the drops from the peak to the
    // start and the end, sqrt(k) tp = sqrt(h0) and sqrt(k) (1 - tp) = sqrt(h1).
    const float peak = std::max(from.y, to.y) + std::max(height, 0.0f);
    const float r0 = std::sqrt(std::max(peak - from.y, 0.0f));
    const float r1 = std::sqrt(std::max(peak - to.y, 0.0f));
    const float s = r0 + r1;
    if (s <= 0) return p;   // both ends level and no height: a straight line
    const float tp = r0 / s;
    p.y = peak - s * s * (t - tp) * (t - tp);
    return p;
}


void ParabolaMover::play() {
    if (!target) {
        Log::warning("parabola mover on " + gameObject().name() + ": no target to move");
        return;
    }
    from_ = startPoint ? startPoint->position() : startPosition;
    to_ = endPoint ? endPoint->position() : endPosition;
    // A zero, negative, infinite or NaN duration becomes 0.
    flightTime_ = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    elapsed_ = 0;
    moving_ = true;
    place(0);
    onStart.invoke();
    // An onStart listener may have called stop(), so moving_ is tested again before landing.
    if (moving_ && flightTime_ <= 0) finish();   // a zero-length flight lands at once
}

void ParabolaMover::stop() { moving_ = false; }

void ParabolaMover::place(float t) {
    progress_ = t;
    Transform* x = target.get();
    if (!x) return;
    const Vec3 p = arcPoint(from_, to_, height, t);
    x->setPosition(p);
    if (orientToPath) {
        const float e = 1e-3f;
        // arcPoint() clamps its progress, so at the end a forward step would give no direction;
        // the step is taken backwards there.
        const Vec3 d = t + e <= 1 ? arcPoint(from_, to_, height, t + e) - p : p - arcPoint(from_, to_, height, t - e);
        if (glm::length(d) > 1e-6f) x->setRotation(quatLookRotation(d));
    }
}

void ParabolaMover::finish() {
    // Cleared before onEnd, so a listener can call play() to start another flight without it being
    // cancelled here.
    moving_ = false;
    place(1);
    onEnd.invoke();
}

void ParabolaMover::tick() {
    if (!moving_) return;
    if (!target) {
        moving_ = false;   // its object is gone: the flight ends quietly
        return;
    }
    elapsed_ += Time::deltaTime();
    // The division is reached only when flightTime_ is above 0.
    if (elapsed_ >= flightTime_) finish();
    else place(float(elapsed_ / flightTime_));
}

void ParabolaMover::onEnable() { AnimSystem::current().add(this); }

void ParabolaMover::onDisable() {
    if (AnimSystem* s = AnimSystem::find()) s->remove(this);
}

void ParabolaMover::reflect(TypeInfo<ParabolaMover>& t) {
    t.field("target", &ParabolaMover::target)
        .field("startPoint", &ParabolaMover::startPoint)
        .field("endPoint", &ParabolaMover::endPoint)
        .field("startPosition", &ParabolaMover::startPosition)
        .field("endPosition", &ParabolaMover::endPosition)
        .field("height", &ParabolaMover::height)
        .field("duration", &ParabolaMover::duration)
        .field("orientToPath", &ParabolaMover::orientToPath)
        .field("onStart", &ParabolaMover::onStart)
        .field("onEnd", &ParabolaMover::onEnd)
        .property("isMoving", &ParabolaMover::isMoving)
        .property("progress", &ParabolaMover::progress)
        .method("play", &ParabolaMover::play)
        .method("stop", &ParabolaMover::stop);
}

} // namespace engine
