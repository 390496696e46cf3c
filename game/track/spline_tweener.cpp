/*
 * Moves a follower along a spline from alpha towards target and handles the end of the ride. The
 * shared start event calls StartAnim, which hands myObject to the spline's first follower and
 * starts ride(). That routine advances alpha once per frame and sets the static flags at the end;
 * onDisable and DestroyObj clear them for all rides at once.
 */
#include "game/track/spline_tweener.hpp"

#include <algorithm>

#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

bool SplineTweener::reachedWithoutAnim = false;
bool SplineTweener::reached = false;
bool SplineTweener::stop = false;
SceneEvent SplineTweener::startCutScene;
SceneEvent SplineTweener::destroyObjAcrion;

void SplineTweener::onEnable() {
    // The listeners hold a Ref and test it, so an event that fires after this ride is gone does
    // nothing.
    Ref<SplineTweener> self = this;
    startId_ = startCutScene.addListener([self] {
        if (self) self->StartAnim();
    });
    destroyId_ = destroyObjAcrion.addListener([self] {
        if (self) self->DestroyObj();
    });
}

void SplineTweener::onDisable() {
    startCutScene.removeListener(startId_);
    destroyObjAcrion.removeListener(destroyId_);
    startId_ = destroyId_ = -1;
    reachedWithoutAnim = reached = stop = false;
}

void SplineTweener::StartAnim() {
    if (animPlan) animPlan->setActive(false);
    SplineFollower* f = mySpline ? mySpline->follower(0) : nullptr;
    if (!f) return;
    f->setTarget(myObject.get());
    startRoutine(ride(), "ride");
}

Routine SplineTweener::ride() {
    for (;;) {
        if (duration < 0) duration = 0.001f;
        // A duration of 0 covers the whole way in one frame; with 1 second and frames of 0.02 s,
        // alpha moves by 0.02.
        const float step = duration > 0 ? Time::deltaTime() / duration : 1.0f;
        alpha = alpha < target ? std::min(target, alpha + step) : std::max(target, alpha - step);
        if (SplineFollower* f = mySpline ? mySpline->follower(0) : nullptr) f->setPercentage(alpha);
        // The exact comparison works because min() returns target itself on the last step, so a
        // target of 1 is met without rounding error.
        if (alpha == 1.0f && !reached) {
            if (myObject) myObject->setActive(false);
            if (!animPlan) reachedWithoutAnim = true;
            reached = true;
        }
        // reached is shared, so the end of another ride can also bring up this animPlan; stop then
        // keeps it from being shown again each frame.
        if (reached && animPlan && !stop) {
            animPlan->setActive(true);
            stop = true;
        }
        co_await NextFrame{};
    }
}

void SplineTweener::DestroyObj() {
    reachedWithoutAnim = reached = stop = false;
    if (myObject) myObject->setActive(false);
    destroy(&gameObject());
}

void SplineTweener::reflect(TypeInfo<SplineTweener>& t) {
    using S = SplineTweener;
    t.staticField("reachedWithoutAnim", &S::reachedWithoutAnim)
        .staticField("reached", &S::reached)
        .staticField("stop", &S::stop);
    t.field("animPlan", &S::animPlan)
        .field("target", &S::target)
        .field("duration", &S::duration)
        .field("alpha", &S::alpha)
        .field("mySpline", &S::mySpline)
        .field("myObject", &S::myObject)
        .method("StartAnim", &S::StartAnim)
        .method("DestroyObj", &S::DestroyObj);
}

} // namespace game
