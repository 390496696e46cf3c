#pragma once
// The animation module's per-engine runner (internal to engine/anim). One Animate-phase hook drives
// everything in a fixed order, so what writes last is predictable: tweens, then animators, then
// spline followers, then parabola movers.
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

class Animator;
class SplineFollower;
class ParabolaMover;

class AnimSystem {
public:
    AnimSystem();
    // The running engine's runner, made on first use.
    static AnimSystem& current();
    // Null when no runner exists (or no engine): unregistering during teardown makes nothing new.
    static AnimSystem* find();

    // Components register while enabled; the tick skips those not active and enabled.
    void add(Animator* a);
    void remove(Animator* a);
    void add(SplineFollower* f);
    void remove(SplineFollower* f);
    void add(ParabolaMover* m);
    void remove(ParabolaMover* m);

private:
    void tick();

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<SplineFollower>> followers_;
    std::vector<Ref<ParabolaMover>> movers_;
};

namespace detail {
// Advances every tween by one frame (tween.cpp).
void tickTweens();
} // namespace detail

} // namespace engine
