#pragma once
// Tweens: a value moved from where it is to a target over a time, with easing, delay and loops.
//   Tween::scale(button, Vec3(1.1f, 1.1f, 1), 1.0f).setEase(Ease::OutElastic);
//   Tween::moveLocalX(tab, -127, 0.2f).setEase(Ease::Linear).onComplete([] { ... });
//   Tween::scale(tile, Vec3(1.12f, 1.12f, 1), 0.5f).setEase(Ease::Linear).setLoopPingPong(-1);
//
// Rules every tween follows:
// - The start value is read when the tween starts moving (after its delay), not when it is made.
// - Easing defaults to kDefaultEase (InOutQuad).
// - Tweens advance in the Animate phase of the frame they are made in, by scaled frame time
//   (frozen at time scale 0) unless setIgnoreTimeScale(true).
// - A tween on an object (the target of a transform tween, or the owner given with setOwner)
//   ends silently, without its completion callback, once that object is destroyed.
// - A new tween on a target never cancels one already running there, even of the same kind: both
//   run, and the one made later writes last. Callers cancel first (Tween::cancel(target)) when
//   they want the new one alone.
// - Rotation tweens go to Euler angles the shortest way round on each axis (from 350 to 10 degrees
//   through 0), unless setShortestRotation(false) asks for the plain numeric way.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/anim/ease.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
struct AnimationCurve;

// What a transform tween moves: an object or any component of it (its transform is used).
struct TweenTarget {
    TweenTarget(GameObject* g);
    TweenTarget(GameObject& g) : TweenTarget(&g) {}
    TweenTarget(Component* c);
    TweenTarget(Component& c) : TweenTarget(&c) {}
    Transform* transform = nullptr;
};

// A handle on one tween. Handles are cheap values; a handle of a finished or cancelled tween stays
// valid and its setters do nothing.
class Tween {
public:
    Tween() = default;

    // ---- transform tweens (target: object or component) ----
    static Tween move(TweenTarget target, const Vec3& to, float time);        // world position
    static Tween moveLocal(TweenTarget target, const Vec3& to, float time);   // local position
    // One axis only; the other axes keep whatever they hold each frame.
    static Tween moveX(TweenTarget target, float to, float time);
    static Tween moveY(TweenTarget target, float to, float time);
    static Tween moveZ(TweenTarget target, float to, float time);
    static Tween moveLocalX(TweenTarget target, float to, float time);
    static Tween moveLocalY(TweenTarget target, float to, float time);
    static Tween moveLocalZ(TweenTarget target, float to, float time);
    static Tween scale(TweenTarget target, const Vec3& to, float time);   // local scale
    static Tween scaleX(TweenTarget target, float to, float time);
    static Tween scaleY(TweenTarget target, float to, float time);
    static Tween scaleZ(TweenTarget target, float to, float time);
    static Tween rotate(TweenTarget target, const Vec3& eulerTo, float time);        // world Euler angles
    static Tween rotateLocal(TweenTarget target, const Vec3& eulerTo, float time);   // local Euler angles

    // ---- plain values: `onUpdate` receives the value every frame ----
    static Tween value(float from, float to, float time, std::function<void(float)> onUpdate);
    static Tween value(const Vec2& from, const Vec2& to, float time, std::function<void(Vec2)> onUpdate);
    static Tween value(const Vec3& from, const Vec3& to, float time, std::function<void(Vec3)> onUpdate);
    static Tween value(const Color& from, const Color& to, float time, std::function<void(Color)> onUpdate);

    // ---- any property, through a getter (read once at start) and a setter (every frame) ----
    // Other modules build their own tweens on these (a panel's anchored position); they give the
    // owning object with setOwner so cancel-by-target and silent ends work for them too.
    static Tween floatTo(std::function<float()> get, std::function<void(float)> set, float to, float time);
    static Tween vec2(std::function<Vec2()> get, std::function<void(Vec2)> set, const Vec2& to, float time);
    static Tween vec3(std::function<Vec3()> get, std::function<void(Vec3)> set, const Vec3& to, float time);
    static Tween color(std::function<Color()> get, std::function<void(Color)> set, const Color& to, float time);

    // ---- settings (chainable; call them right after making the tween) ----
    Tween& setEase(Ease ease);
    // Eases through a curve over 0..1 instead of a named kind.
    Tween& setEase(const AnimationCurve& curve);
    Tween& setDelay(float seconds);
    // Plays `count` times, each time from the start value again; 0 and 1 mean once, -1 forever.
    Tween& setLoopCount(int count);
    // There and back `count` times (each half takes the tween's time), ending on the start value;
    // -1 (the default) forever.
    Tween& setLoopPingPong(int count = -1);
    Tween& setIgnoreTimeScale(bool ignore = true);
    Tween& setShortestRotation(bool shortest);
    // Ties the tween to an object: cancel(obj) and isTweening(obj) find it, and it ends silently
    // when the object is destroyed. Transform tweens are tied to their target's object already.
    Tween& setOwner(Object* owner);
    // Runs once, after the last value has been written, when the tween ends on its own (not when
    // cancelled, not for endless loops). The tween no longer counts as running inside it.
    Tween& onComplete(std::function<void()> fn);

    // ---- this tween ----
    uint64_t id() const { return id_; }
    bool isAlive() const;   // still waiting or moving
    void cancel();          // stops where it is; no completion callback

    // ---- all tweens ----
    // Cancels every tween tied to `target` (an object, or any component of it: both mean the object).
    static void cancel(Object* target);
    static void cancel(uint64_t id);
    static void cancelAll();
    static bool isTweening(Object* target);
    static bool isTweening(uint64_t id);
    static size_t activeCount();

private:
    explicit Tween(uint64_t id) : id_(id) {}
    friend struct TweenFactory;
    uint64_t id_ = 0;
};

} // namespace engine
