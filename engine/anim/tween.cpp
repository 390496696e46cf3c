/*
 * Runs timed animations of transforms and plain values. The public factories end in
 * TweenFactory::make, which stores a TweenData in the engine's TweenRunner service and returns a
 * handle that holds just an id; setters look the id up again on each call. tickTweens advances the
 * stored tweens by the frame time, writes eased values through their apply callbacks and runs
 * completions. Cancelling only marks an entry dead, and entries are removed in one sweep at the
 * end of a tick, so callbacks can make or cancel tweens while the list is being walked.
 */
#include "engine/anim/tween.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/anim_system.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

// State of one tween. It waits until started is set, at which point begin runs once; from then on
// apply runs on each tick until the tween is dead.
struct TweenData {
    uint64_t id = 0;
    Ref<Object> owner;
    // Tells a tween that never had an owner, which runs on, from one whose owner is gone, which
    // must end; the reference is null in both cases.
    bool hasOwner = false;
    // Time of one pass; a ping-pong cycle takes twice this.
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    // Takes precedence over ease while it is set.
    std::optional<AnimationCurve> curve;
    int loops = 1;   // cycles; -1 forever
    bool pingPong = false;
    bool ignoreTimeScale = false;
    bool shortestRotation = true;

    bool started = false;
    bool dead = false;
    double waited = 0;
    // Grows for as long as an endless tween runs. A double still registers small frame steps at
    // sums where a float would round them away.
    double elapsed = 0;

    // Reads the start value; gets the tween's settings (rotation tweens need shortestRotation).
    std::function<void(const TweenData&)> begin;
    // Writes the value for an eased progress (outside 0..1 for overshooting kinds).
    std::function<void(float)> apply;
    std::function<void()> complete;

    float eased(float u) const { return curve ? curve->evaluate(u) : evaluateEase(ease, u); }
};

// Exact at both ends (a + (b - a) * 1 need not be b in floating point).
float mix(float a, float b, float t) { return a * (1 - t) + b * t; }
Vec2 mix(const Vec2& a, const Vec2& b, float t) { return a * (1 - t) + b * t; }
Vec3 mix(const Vec3& a, const Vec3& b, float t) { return a * (1 - t) + b * t; }
Color mix(const Color& a, const Color& b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

// The key cancel-by-target compares: a component means its object.
const Object* ownerKey(const Object* o) {
    // Both sides of a comparison go through this, so a tween owned by one component is found
    // through its object or through a sibling component.
    if (auto* c = dynamic_cast<const Component*>(o)) return &c->gameObject();
    return o;
}

// Tweens are kept in creation order, which decides who writes last when two drive the same value.
// Each is held by pointer, so its address stays the same when a callback makes the vector grow.
struct TweenRunner {
    std::vector<std::unique_ptr<TweenData>> tweens;
    // Starts at 1 because id 0 marks an empty handle.
    uint64_t nextId = 1;

    TweenData* find(uint64_t id) {
        // Goes from the newest back, so setters chained onto a fresh tween find it at once. A dead
        // entry counts as not found even before it is swept out.
        for (auto it = tweens.rbegin(); it != tweens.rend(); ++it)
            if ((*it)->id == id) return (*it)->dead ? nullptr : it->get();
        return nullptr;
    }
    void tick();
};

// For callers that have nothing to do when no tween was ever made: they get null and return.
TweenRunner* findRunner() {
    Engine* e = Engine::tryCurrent();
    return e ? e->findService<TweenRunner>() : nullptr;
}

TweenRunner& runner() {
    AnimSystem::current();   // makes sure the Animate hook exists
    return Engine::current().service<TweenRunner>();
}

// Advances one tween; false once it is over (then `finishedNormally` says whether to complete).
bool advance(TweenData& tw, double dt, bool& finishedNormally) {
    finishedNormally = false;
    if (tw.hasOwner) {
        // Checked before begin and apply, so neither runs on behalf of an owner that is gone or
        // going.
        Object* o = tw.owner.get();
        if (!o || o->isDestroying()) return false;
    }
    if (!tw.started) {
        tw.waited += dt;
        if (tw.waited < tw.delay) return true;
        // With a delay of 0.5, 0.48 already waited and a frame of 0.04, 0.02 is left to move by,
        // so the timing does not drift with the frame rate. Without a delay the whole frame is
        // used.
        dt = tw.waited - tw.delay;   // the part of this frame after the delay
        tw.started = true;
        // Has to come before the first apply, which mixes from the start value read here.
        if (tw.begin) tw.begin(tw);
    }
    tw.elapsed += dt;
    const double half = tw.duration;
    const double cycle = tw.pingPong ? 2 * half : half;
    const bool endless = tw.loops < 0;
    // A zero duration ends on the first tick even when set to loop forever, which also keeps fmod
    // from dividing by zero.
    if (cycle <= 0 || (!endless && tw.elapsed >= cycle * tw.loops)) {
        // Writes the exact end of the motion instead of the overshot time: three loops of 0.2 that
        // reach 0.61 finish on eased(1), and a ping-pong finishes back on eased(0).
        tw.apply(tw.pingPong ? tw.eased(0.0f) : tw.eased(1.0f));
        finishedNormally = true;
        return false;
    }
    const double local = std::fmod(tw.elapsed, cycle);
    // With a duration of 1 and ping-pong, elapsed 2.75 gives local 0.75 and u 0.75 going out;
    // elapsed 3.25 gives local 1.25 and u 0.75 coming back. The way back retraces the same eased
    // values in reverse.
    const double u = tw.pingPong ? (local < half ? local / half : 2.0 - local / half) : local / half;
    tw.apply(tw.eased(float(u)));
    return true;
}

} // namespace

void TweenRunner::tick() {
    const double scaled = Time::deltaTime();
    const double unscaled = Time::unscaledDeltaTime();
    // Tweens made by callbacks during this walk start next frame.
    const size_t n = tweens.size();
    // Uses an index because a callback that makes a tween may reallocate the vector and invalidate
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        TweenData* tw = tweens[i].get();
        if (tw->dead) continue;
        bool completed = false;
        if (advance(*tw, tw->ignoreTimeScale ? unscaled : scaled, completed)) continue;
        // Set before the callback, so lookups made inside it already treat this tween as over.
        tw->dead = true;
        if (completed && tw->complete) {
            auto fn = std::move(tw->complete);
            fn();   // may make or cancel tweens; `tweens` may grow, so no pointers are held past this
        }
    }
    // Waits until the walk is done so that indices stay valid. It also drops tweens cancelled by
    // callbacks, and the order of the survivors is kept.
    std::erase_if(tweens, [](const std::unique_ptr<TweenData>& t) { return t->dead; });
}

namespace detail {
void tickTweens() {
    // Does nothing until a first tween has brought the runner into being.
    if (TweenRunner* r = findRunner()) r->tick();
}
} // namespace detail

// Builds tweens; a friend of Tween so it can make handles.
struct TweenFactory {
    static Tween make(Object* owner, float time, std::function<void(const TweenData&)> begin,
                      std::function<void(float)> apply) {
        TweenRunner& r = runner();
        auto tw = std::make_unique<TweenData>();
        tw->id = r.nextId++;
        if (owner) {
            tw->owner = Ref<Object>(owner);
            tw->hasOwner = true;
        }
        // A negative, zero, infinite or NaN time becomes 0, so the tween jumps to its end on its
        // first tick after any delay.
        tw->duration = std::isfinite(time) && time > 0 ? time : 0.0f;
        tw->begin = std::move(begin);
        tw->apply = std::move(apply);
        // Copied out first, since tw is empty once it has been moved into the list.
        const uint64_t id = tw->id;
        r.tweens.push_back(std::move(tw));
        return Tween(id);
    }

    // A tween on a transform: `get` reads the start value, `set` writes a value.
    template <class V, class Get, class Set>
    static Tween onTransform(TweenTarget target, V to, float time, Get get, Set set) {
        Transform* t = target.transform;
        // An empty handle has id 0, so chained setters on it do nothing and a null target needs no
        // check by the caller.
        if (!t) return Tween();
        // The callbacks hold a reference, not a raw pointer, and skip their work if the transform
        // is gone.
        Ref<Transform> ref(t);
        // Shared because begin writes the start value and apply reads it, and std::function needs
        // callables that can be copied.
        auto from = std::make_shared<V>();
        return make(
            &t->gameObject(), time,
            [ref, from, get](const TweenData&) {
                if (Transform* x = ref.get()) *from = get(*x);
            },
            [ref, from, to, set](float k) {
                if (Transform* x = ref.get()) set(*x, mix(*from, to, k));
            });
    }

    template <class V>
    static Tween byAccessors(std::function<V()> get, std::function<void(V)> set, V to, float time) {
        if (!set) return Tween();
        // Begins as the target value, so without a getter the tween simply writes the target
        // throughout. There is no owner until setOwner is called.
        auto from = std::make_shared<V>(to);
        return make(
            nullptr, time,
            [get = std::move(get), from](const TweenData&) {
                if (get) *from = get();
            },
            [set = std::move(set), from, to](float k) { set(mix(*from, to, k)); });
    }

    template <class V>
    static Tween fromTo(V from, V to, float time, std::function<void(V)> onUpdate) {
        if (!onUpdate) return Tween();
        // The start value is given by the caller, so there is no begin callback; advance tests for
        // that.
        return make(nullptr, time, nullptr, [from, to, fn = std::move(onUpdate)](float k) { fn(mix(from, to, k)); });
    }

    static Tween rotation(TweenTarget target, const Vec3& to, float time, bool world) {
        Transform* t = target.transform;
        if (!t) return Tween();
        Ref<Transform> ref(t);
        struct Span {
            Vec3 from{0}, to{0};
        };
        auto span = std::make_shared<Span>();
        return make(
            &t->gameObject(), time,
            [ref, span, to, world](const TweenData& tw) {
                Transform* x = ref.get();
                if (!x) return;
                span->from = world ? x->eulerAngles() : x->localEulerAngles();
                span->to = to;
                // Moves the target to the nearest equivalent angle: from 350 to 10 the difference
                // wraps to 20, so the target becomes 370 and the mix passes through 360. The flag
                // is read only here, when the tween starts.
                if (tw.shortestRotation)
                    for (int i = 0; i < 3; ++i) span->to[i] = span->from[i] + wrapAngle(to[i] - span->from[i]);
            },
            [ref, span, world](float k) {
                Transform* x = ref.get();
                if (!x) return;
                // Mixes each Euler angle by itself, so a turn on several axes need not follow a
                // single arc.
                const Vec3 e = mix(span->from, span->to, k);
                if (world) x->setEulerAngles(e);
                else x->setLocalEulerAngles(e);
            });
    }

    static Tween axis(TweenTarget target, float to, float time, int axis, bool local) {
        return onTransform(
            target, to, time,
            [axis, local](Transform& x) { return (local ? x.localPosition() : x.position())[axis]; },
            [axis, local](Transform& x, float v) {
                // Read afresh for each write, so moveX and moveY can run on one object without
                // undoing each other.
                Vec3 p = local ? x.localPosition() : x.position();
                p[axis] = v;
                if (local) x.setLocalPosition(p);
                else x.setPosition(p);
            });
    }

    static Tween scaleAxis(TweenTarget target, float to, float time, int axis) {
        return onTransform(
            target, to, time, [axis](Transform& x) { return x.localScale()[axis]; },
            [axis](Transform& x, float v) {
                // Same read, change and write as in axis, so the other two scale axes are left to
                // other tweens.
                Vec3 s = x.localScale();
                s[axis] = v;
                x.setLocalScale(s);
            });
    }
};

// A null object gives a null transform, which the factories answer with an empty handle.
TweenTarget::TweenTarget(GameObject* g) : transform(g ? &g->transform() : nullptr) {}
TweenTarget::TweenTarget(Component* c) : transform(c ? &c->transform() : nullptr) {}

Tween Tween::move(TweenTarget target, const Vec3& to, float time) {
    return TweenFactory::onTransform(
        target, to, time, [](Transform& x) { return x.position(); },
        [](Transform& x, const Vec3& v) { x.setPosition(v); });
}
Tween Tween::moveLocal(TweenTarget target, const Vec3& to, float time) {
    return TweenFactory::onTransform(
        target, to, time, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, const Vec3& v) { x.setLocalPosition(v); });
}
Tween Tween::moveX(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 0, false); }
Tween Tween::moveY(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 1, false); }
Tween Tween::moveZ(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 2, false); }
Tween Tween::moveLocalX(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 0, true); }
Tween Tween::moveLocalY(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 1, true); }
Tween Tween::moveLocalZ(TweenTarget target, float to, float time) { return TweenFactory::axis(target, to, time, 2, true); }

Tween Tween::scale(TweenTarget target, const Vec3& to, float time) {
    return TweenFactory::onTransform(
        target, to, time, [](Transform& x) { return x.localScale(); },
        [](Transform& x, const Vec3& v) { x.setLocalScale(v); });
}
Tween Tween::scaleX(TweenTarget target, float to, float time) { return TweenFactory::scaleAxis(target, to, time, 0); }
Tween Tween::scaleY(TweenTarget target, float to, float time) { return TweenFactory::scaleAxis(target, to, time, 1); }
Tween Tween::scaleZ(TweenTarget target, float to, float time) { return TweenFactory::scaleAxis(target, to, time, 2); }

Tween Tween::rotate(TweenTarget target, const Vec3& eulerTo, float time) {
    return TweenFactory::rotation(target, eulerTo, time, true);
}
Tween Tween::rotateLocal(TweenTarget target, const Vec3& eulerTo, float time) {
    return TweenFactory::rotation(target, eulerTo, time, false);
}

Tween Tween::value(float from, float to, float time, std::function<void(float)> onUpdate) {
    return TweenFactory::fromTo(from, to, time, std::move(onUpdate));
}
Tween Tween::value(const Vec2& from, const Vec2& to, float time, std::function<void(Vec2)> onUpdate) {
    return TweenFactory::fromTo(from, to, time, std::move(onUpdate));
}
Tween Tween::value(const Vec3& from, const Vec3& to, float time, std::function<void(Vec3)> onUpdate) {
    return TweenFactory::fromTo(from, to, time, std::move(onUpdate));
}
Tween Tween::value(const Color& from, const Color& to, float time, std::function<void(Color)> onUpdate) {
    return TweenFactory::fromTo(from, to, time, std::move(onUpdate));
}

Tween Tween::floatTo(std::function<float()> get, std::function<void(float)> set, float to, float time) {
    return TweenFactory::byAccessors(std::move(get), std::move(set), to, time);
}
Tween Tween::vec2(std::function<Vec2()> get, std::function<void(Vec2)> set, const Vec2& to, float time) {
    return TweenFactory::byAccessors(std::move(get), std::move(set), to, time);
}
Tween Tween::vec3(std::function<Vec3()> get, std::function<void(Vec3)> set, const Vec3& to, float time) {
    return TweenFactory::byAccessors(std::move(get), std::move(set), to, time);
}
Tween Tween::color(std::function<Color()> get, std::function<void(Color)> set, const Color& to, float time) {
    return TweenFactory::byAccessors(std::move(get), std::move(set), to, time);
}

// ---- settings ----

namespace {
// Null for an empty handle, a finished or cancelled tween, or when there is no runner. The setters
// depend on this to do nothing in those cases.
TweenData* live(uint64_t id) {
    TweenRunner* r = id ? findRunner() : nullptr;
    return r ? r->find(id) : nullptr;
}
} // namespace

Tween& Tween::setEase(Ease ease) {
    if (TweenData* t = live(id_)) {
        t->ease = ease;
        // The curve has to go, as eased would keep preferring it over the new kind.
        t->curve.reset();
    }
    return *this;
}
Tween& Tween::setEase(const AnimationCurve& curve) {
    if (TweenData* t = live(id_)) t->curve = curve;
    return *this;
}
Tween& Tween::setDelay(float seconds) {
    // Negative, infinite and NaN delays become 0. A change after the tween has started has no
    // effect, because advance no longer reads the delay.
    if (TweenData* t = live(id_)) t->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    return *this;
}
Tween& Tween::setLoopCount(int count) {
    if (TweenData* t = live(id_)) {
        // -5 becomes -1, 0 becomes 1 and 3 stays 3. The ping-pong flag is cleared too, so the
        // later of the two loop setters wins.
        t->loops = count < 0 ? -1 : std::max(count, 1);
        t->pingPong = false;
    }
    return *this;
}
Tween& Tween::setLoopPingPong(int count) {
    if (TweenData* t = live(id_)) {
        // A count of 2 with a duration of 0.5 makes two cycles of 1, so it ends after 2.
        t->loops = count < 0 ? -1 : std::max(count, 1);
        t->pingPong = true;
    }
    return *this;
}
Tween& Tween::setIgnoreTimeScale(bool ignore) {
    // Read on each tick, so it can be switched while the tween runs; the time already elapsed is
    // kept.
    if (TweenData* t = live(id_)) t->ignoreTimeScale = ignore;
    return *this;
}
Tween& Tween::setShortestRotation(bool shortest) {
    if (TweenData* t = live(id_)) t->shortestRotation = shortest;
    return *this;
}
Tween& Tween::setOwner(Object* owner) {
    if (TweenData* t = live(id_)) {
        t->owner = Ref<Object>(owner);
        // Passing null unties the tween, which then no longer ends with an object and is not found
        // by target.
        t->hasOwner = owner != nullptr;
    }
    return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
    // Replaces a callback set earlier; a tween holds just one.
    if (TweenData* t = live(id_)) t->complete = std::move(fn);
    return *this;
}

bool Tween::isAlive() const { return live(id_) != nullptr; }
void Tween::cancel() { cancel(id_); }

void Tween::cancel(Object* target) {
    TweenRunner* r = findRunner();
    if (!r || !target) return;
    const Object* key = ownerKey(target);
    for (auto& t : r->tweens)
        if (!t->dead && t->hasOwner) {
            const Object* o = t->owner.get();
            // Only marks the entry, so this can be called from a tween callback during the walk.
            // Entries whose owner is already gone are left for advance to end.
            if (o && ownerKey(o) == key) t->dead = true;
        }
}

void Tween::cancel(uint64_t id) {
    if (TweenData* t = live(id)) t->dead = true;
}

void Tween::cancelAll() {
    if (TweenRunner* r = findRunner())
        for (auto& t : r->tweens) t->dead = true;
}

bool Tween::isTweening(Object* target) {
    TweenRunner* r = findRunner();
    if (!r || !target) return false;
    const Object* key = ownerKey(target);
    for (auto& t : r->tweens)
        if (!t->dead && t->hasOwner)
            if (const Object* o = t->owner.get(); o && !o->isDestroying() && ownerKey(o) == key) return true;
    return false;
}

bool Tween::isTweening(uint64_t id) { return live(id) != nullptr; }

size_t Tween::activeCount() {
    TweenRunner* r = findRunner();
    if (!r) return 0;
    size_t n = 0;
    // Includes tweens still waiting out their delay, and those whose owner has gone until the next
    // tick ends them.
    for (auto& t : r->tweens)
        if (!t->dead) ++n;
    return n;
}

} // namespace engine
