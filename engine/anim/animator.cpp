/*
 * Plays clips as a state machine: a tick advances the current state's time, fires the clip events
 * that the step crossed, writes the track values and then takes at most one transition. bind()
 * resolves the track targets when a state is entered, and sample() writes through those bindings.
 * Events and track writes can run other code that enters a state or disables the animator, so
 * enterCount_ is compared afterwards and the remaining work is dropped if it moved. Colour tracks
 * that name no component go through a hook list shared by all animators.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/anim_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine {

// ---- records ---------------------------------------------------------------------------------

void AnimTrack::reflect(TypeInfo<AnimTrack>& t) {
    t.field("path", &AnimTrack::path)
        .field("property", &AnimTrack::property)
        .field("component", &AnimTrack::component)
        .field("field", &AnimTrack::field)
        .field("x", &AnimTrack::x)
        .field("y", &AnimTrack::y)
        .field("z", &AnimTrack::z)
        .field("w", &AnimTrack::w);
}

void AnimEvent::reflect(TypeInfo<AnimEvent>& t) {
    t.field("time", &AnimEvent::time)
        .field("function", &AnimEvent::function)
        .field("argType", &AnimEvent::argType)
        .field("intArg", &AnimEvent::intArg)
        .field("floatArg", &AnimEvent::floatArg)
        .field("stringArg", &AnimEvent::stringArg)
        .field("boolArg", &AnimEvent::boolArg);
}

void AnimClip::reflect(TypeInfo<AnimClip>& t) {
    t.field("name", &AnimClip::name)
        .field("length", &AnimClip::length)
        .field("loop", &AnimClip::loop)
        .field("tracks", &AnimClip::tracks)
        .field("events", &AnimClip::events);
}

float AnimClip::duration() const {
    if (length > 0) return length;
    float end = 0;
    for (const AnimTrack& tr : tracks)
        for (const AnimationCurve* c : {&tr.x, &tr.y, &tr.z, &tr.w})
            if (!c->keys.empty()) end = std::max(end, c->keys.back().time);
    for (const AnimEvent& e : events) end = std::max(end, e.time);
    return end;
}

void AnimTransition::reflect(TypeInfo<AnimTransition>& t) {
    t.field("to", &AnimTransition::to)
        .field("trigger", &AnimTransition::trigger)
        .field("hasExitTime", &AnimTransition::hasExitTime)
        .field("exitTime", &AnimTransition::exitTime);
}

void AnimState::reflect(TypeInfo<AnimState>& t) {
    t.field("name", &AnimState::name)
        .field("tag", &AnimState::tag)
        .field("speed", &AnimState::speed)
        .field("clip", &AnimState::clip)
        .field("transitions", &AnimState::transitions);
}

// ---- colour hooks ----------------------------------------------------------------------------

namespace {

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer hook.
// Hooks are asked in the order they were added.
struct ColorHooks {
    std::vector<std::pair<int, Animator::ColorHook>> hooks;
    int nextId = 1;
};
ColorHooks& colorHooks() {
    static ColorHooks h;
    return h;
}

// Writes to out only when the value is a list of exactly four numbers; otherwise the caller's
// colour stays as it was.
bool readColor(const Value& v, Color& out) {
    if (v.type() != Value::Type::List || v.asList().size() != 4) return false;
    const auto& l = v.asList();
    for (const Value& x : l)
        if (!x.isNumber()) return false;
    out = {float(l[0].asFloat()), float(l[1].asFloat()), float(l[2].asFloat()), float(l[3].asFloat())};
    return true;
}

// Goes through Object* before the type is dropped, because a void* must be cast back to the same
// type it was made from. Field access by reflection should get its pointer from here.
void* selfOf(Component* c) { return static_cast<void*>(static_cast<Object*>(c)); }

} // namespace

int Animator::addColorHook(ColorHook hook) {
    auto& h = colorHooks();
    const int id = h.nextId++;
    h.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Animator::removeColorHook(int id) {
    std::erase_if(colorHooks().hooks, [id](auto& p) { return p.first == id; });
}

// ---- the animator ----------------------------------------------------------------------------

struct Animator::Binding {
    // Null when the track's path found no child or the object is gone; sample() then skips the
    // track.
    Ref<GameObject> object;
    // Filled only for Float tracks and for Color tracks that name a component.
    Ref<Component> component;
    // Set before component is, so a non-null component implies a usable cls. sample() relies on
    // that and checks only the component.
    const ClassInfo* cls = nullptr;
    // Limits a failing track to one warning per binding; bind() starts again with a fresh flag.
    bool warned = false;
};

// Both are defined here because Binding is a complete type only in this file, and destroying the
// list of bindings needs it complete.
Animator::Animator() = default;
Animator::~Animator() = default;

// Enters no state itself: the first tick() does, when it finds no valid current_. Disabling keeps
// the state, its time and the triggers, so enabling again resumes where it stopped.
void Animator::onEnable() {
    AnimSystem::current().add(this);
}

void Animator::onDisable() {
    if (AnimSystem* s = AnimSystem::find()) s->remove(this);
}

// Gives -1 only when there are no states; an empty or unknown default name falls back to the first
// state.
int Animator::defaultIndex() const {
    if (states.empty()) return -1;
    if (!defaultState.empty())
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == defaultState) return int(i);
    return 0;
}

// Setting a trigger twice before it is used counts once. It stays pending until a transition takes
// it, resetTrigger() removes it or rebind() clears them all.
void Animator::setTrigger(const std::string& name) {
    if (!isTriggerSet(name)) triggers_.push_back(name);
}

void Animator::resetTrigger(const std::string& name) { std::erase(triggers_, name); }

bool Animator::isTriggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

bool Animator::hasState(const std::string& name) const {
    return std::any_of(states.begin(), states.end(), [&](const AnimState& s) { return s.name == name; });
}

// The pointer goes into the states vector, so adding or removing states can invalidate it.
AnimState* Animator::findState(const std::string& name) {
    for (AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// Restarts the state even if it is already the current one, and leaves pending triggers alone. On
// a disabled animator the state is entered but nothing is written until it ticks. An unknown name
// changes nothing beyond the warning.
void Animator::play(const std::string& stateName) {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) {
            enter(int(i));
            if (isActiveAndEnabled()) sample();
            return;
        }
    Log::warning("animator on " + gameObject().name() + ": no state \"" + stateName + "\"");
}

// Starts over in the default state with no triggers pending. With no states left, current_ becomes
// -1 and the old bindings go.
void Animator::rebind() {
    triggers_.clear();
    const int d = defaultIndex();
    if (d < 0) {
        current_ = -1;
        bindings_.clear();
        return;
    }
    enter(d);
    if (isActiveAndEnabled()) sample();
}

std::string Animator::currentStateName() const {
    const int i = effectiveIndex();
    return i >= 0 && i < int(states.size()) ? states[size_t(i)].name : std::string();
}

std::string Animator::currentStateTag() const {
    const int i = effectiveIndex();
    return i >= 0 && i < int(states.size()) ? states[size_t(i)].tag : std::string();
}

bool Animator::currentStateHasTag(const std::string& tag) const {
    const int i = effectiveIndex();
    return i >= 0 && i < int(states.size()) && states[size_t(i)].tag == tag;
}

bool Animator::isInState(const std::string& name) const {
    const int i = effectiveIndex();
    return i >= 0 && i < int(states.size()) && states[size_t(i)].name == name;
}

// Neither wrapped nor clamped: a 2 s clip at 3 s gives 1.5 whether it loops or not, so an exit
// time above 1 can mean a later pass of a loop.
float Animator::normalizedTime() const {
    if (current_ < 0 || current_ >= int(states.size())) return 0;
    const float len = states[size_t(current_)].clip.duration();
    return len > 0 ? float(time_ / len) : 1.0f;   // a state without a clip is over at once
}

void Animator::enter(int index) {
    current_ = index;
    time_ = 0;
    // Lets an event at time 0 fire on the first tick; later windows leave out their start so that
    // no event fires twice.
    fromInclusive_ = true;
    // Changes even when the same state is entered again, which comparing current_ would miss.
    ++enterCount_;
    bind();
}

// Leaves one binding per track, in track order, even for tracks whose target is missing, so that
// sample() can use the same index for both.
void Animator::bind() {
    bindings_.clear();
    boundTracks_ = nullptr;
    if (current_ < 0 || current_ >= int(states.size())) return;
    const AnimClip& clip = states[size_t(current_)].clip;
    // Kept only for comparison: sample() binds again when the track count or this address differs.
    // An edit in place that changes neither, such as a new path, takes effect at the next enter().
    boundTracks_ = clip.tracks.data();
    bindings_.resize(clip.tracks.size());
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimTrack& tr = clip.tracks[i];
        Binding& b = bindings_[i];
        // An empty path means the animator's own object.
        GameObject* g = &gameObject();
        if (!tr.path.empty()) {
            Transform* t = transform().find(tr.path);
            g = t ? &t->gameObject() : nullptr;
        }
        if (!g) {
            Log::warning("animator on " + gameObject().name() + ": no child \"" + tr.path + "\"");
            b.warned = true;
            continue;
        }
        b.object = g;
        const bool byField = tr.property == AnimProperty::Float || (tr.property == AnimProperty::Color && !tr.component.empty());
        if (!byField) continue;
        Component* c = g->getComponent(tr.component);
        b.cls = c ? Reflection::classOf(*c) : nullptr;
        if (!c || !b.cls) {
            Log::warning("animator on " + gameObject().name() + ": no component " + tr.component + " on " + g->name());
            b.warned = true;
            continue;
        }
        b.component = c;
    }
}

void Animator::sample() {
    if (current_ < 0 || current_ >= int(states.size())) return;
    const AnimClip& clip = states[size_t(current_)].clip;
    if (bindings_.size() != clip.tracks.size() || boundTracks_ != clip.tracks.data()) bind();   // edited since
    const float len = clip.duration();
    double local = time_;
    // For a 2 s clip at 5 s, a loop samples at 1 and a single play holds at 2. At exactly 2 s a
    // loop is back at 0. With no length the time is used as it is.
    if (len > 0) local = clip.loop ? std::fmod(time_, double(len)) : std::min(time_, double(len));
    const float t = float(local);
    const uint64_t entered = enterCount_;

    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimTrack& tr = clip.tracks[i];
        Binding& b = bindings_[i];
        GameObject* g = b.object.get();
        if (!g) continue;
        // A channel without keys keeps the value passed in, so a track can drive y alone and leave
        // x and z to others.
        auto channel = [t](const AnimationCurve& c, float& v) {
            if (!c.keys.empty()) v = c.evaluate(t);
        };
        auto channels = [&](Vec3 v) {
            channel(tr.x, v.x);
            channel(tr.y, v.y);
            channel(tr.z, v.z);
            return v;
        };
        Transform& x = g->transform();
        switch (tr.property) {
        case AnimProperty::LocalPosition: x.setLocalPosition(channels(x.localPosition())); break;
        case AnimProperty::LocalScale: x.setLocalScale(channels(x.localScale())); break;
        case AnimProperty::LocalRotation: {
            // Reading the current angles only when a channel is left alone keeps full keyframes
            // exact (the angles read back from a rotation may be an equivalent triple).
            const bool all = !tr.x.keys.empty() && !tr.y.keys.empty() && !tr.z.keys.empty();
            x.setLocalEulerAngles(channels(all ? Vec3(0) : x.localEulerAngles()));
            break;
        }
        case AnimProperty::Active:
            if (!tr.x.keys.empty()) {
                const bool on = tr.x.evaluate(t) >= 0.5f;
                // Only a real change is passed on, so holding a value does not call setActive()
                // every frame.
                if (g->activeSelf() != on) g->setActive(on);
            }
            break;
        case AnimProperty::Float: {
            Component* c = b.component.get();
            if (!c || tr.x.keys.empty()) break;
            std::string err;
            // The write comes first in the condition, so it is tried on every sample; warned
            // silences only the message.
            if (!setFieldPath(*b.cls, selfOf(c), tr.field, Value(tr.x.evaluate(t)), err) && !b.warned) {
                Log::warning("animator on " + gameObject().name() + ": " + tr.component + "." + tr.field + ": " + err);
                b.warned = true;
            }
            break;
        }
        case AnimProperty::Color: {
            Color col;
            std::string err;
            Component* c = b.component.get();
            // The present colour is read first, so channels without keys, often alpha, can be
            // written back unchanged.
            if (!tr.component.empty()) {
                if (!c) break;
                Value cur;
                if (getFieldPath(*b.cls, selfOf(c), tr.field, cur, err)) readColor(cur, col);
            } else {
                for (auto& [id, h] : colorHooks().hooks)
                    if (h.get && h.get(*g, col)) break;
            }
            channel(tr.x, col.r);
            channel(tr.y, col.g);
            channel(tr.z, col.b);
            channel(tr.w, col.a);
            bool done = false;
            if (!tr.component.empty()) {
                Value::List l{Value(col.r), Value(col.g), Value(col.b), Value(col.a)};
                done = setFieldPath(*b.cls, selfOf(c), tr.field, Value(std::move(l)), err);
            } else {
                // Walks a copy, as a set callback may add or remove hooks. The first hook that
                // accepts the object ends the search.
                const auto hooks = colorHooks().hooks;
                for (auto& [id, h] : hooks)
                    if (h.set && h.set(*g, col)) {
                        done = true;
                        break;
                    }
                if (!done) err = "no colour hook handles it";
            }
            if (!done && !b.warned) {
                Log::warning("animator on " + gameObject().name() + ": colour of " + g->name() + ": " + err);
                b.warned = true;
            }
            break;
        }
        }
        // Switching an object off can disable this animator or restart it from a callback.
        if (enterCount_ != entered || !isActiveAndEnabled()) return;
    }
}

// Calls the function on every component of this object that has it with a matching argument count,
// not just on the first.
void Animator::callEvent(const AnimEvent& e) {
    std::vector<Value> args;
    switch (e.argType) {
    case AnimEventArg::None: break;
    case AnimEventArg::Int: args.emplace_back(e.intArg); break;
    case AnimEventArg::Float: args.emplace_back(e.floatArg); break;
    case AnimEventArg::String: args.emplace_back(e.stringArg); break;
    case AnimEventArg::Bool: args.emplace_back(e.boolArg); break;
    }
    // The receiver may add or remove components: walk handles taken beforehand.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().components()) receivers.emplace_back(c.get());
    int handled = 0;
    for (auto& r : receivers) {
        Component* c = r.get();
        if (!c || c->isDestroying()) continue;
        const ClassInfo* cls = Reflection::classOf(*c);
        // Components without the method are passed over silently; a warning comes only if none
        // handled the event.
        if (!cls || !cls->findMethod(e.function, args.size())) continue;
        Value ret;
        std::string err;
        if (callMethod(*c, e.function, args, ret, err)) ++handled;
        else Log::warning("animation event " + e.function + ": " + err);
    }
    if (handled == 0)
        Log::warning("animation event " + e.function + " on " + gameObject().name() + ": no component takes it");
}

// Fires the events in the window (from, to], or [from, to] just after a state was entered. The
// times are state times that keep growing over loops. With a 2 s loop, an event at 0.5 and a step
// from 3.9 to 4.6, passes 1 and 2 are tried: 2.5 lies outside, 4.5 fires. current_ must be a valid
// index.
void Animator::fireEvents(double from, double to, bool inclusiveFrom) {
    const AnimClip& clip = states[size_t(current_)].clip;
    if (clip.events.empty()) return;
    const double len = clip.duration();
    auto inWindow = [&](double at) { return (inclusiveFrom ? at >= from : at > from) && at <= to; };
    std::vector<std::pair<double, size_t>> due;
    if (!clip.loop || len <= 0) {
        for (size_t i = 0; i < clip.events.size(); ++i) {
            const double at = clip.events[i].time;
            // An event placed after an explicit, shorter length does not fire in a clip that plays
            // once.
            if (at <= len && inWindow(at)) due.emplace_back(at, i);
        }
    } else {
        // Every play of the loop that this frame touched (bounded: a huge frame plays a few).
        const double first = std::floor(from / len);
        // At most 65 passes are looked at. Events beyond them are dropped, since the next tick
        // starts from the new time.
        const double last = std::min(std::floor(to / len), first + 64);
        for (double cyc = first; cyc <= last; ++cyc)
            for (size_t i = 0; i < clip.events.size(); ++i) {
                const double at = cyc * len + clip.events[i].time;
                if (inWindow(at)) due.emplace_back(at, i);
            }
    }
    // Stable, so events due at the same moment fire in the order the clip lists them.
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
    const uint64_t entered = enterCount_;
    // Copies: a receiver may edit the clip.
    const std::vector<AnimEvent> events = clip.events;
    for (auto& [at, i] : due) {
        callEvent(events[i]);
        // Once a receiver enters a state or disables the animator, the other events of this window
        // no longer apply.
        if (enterCount_ != entered || !isActiveAndEnabled()) return;
    }
}

// The state's own transitions come before the any-state ones, each in list order, and the first
// that is ready and has a known target wins.
bool Animator::tryTransition() {
    const AnimState& s = states[size_t(current_)];
    const float norm = normalizedTime();
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < states.size(); ++i)
            if (states[i].name == name) return int(i);
        return -1;
    };
    auto ready = [&](const AnimTransition& tr) {
        // A transition with no trigger waits for its exit time even when hasExitTime is off;
        // otherwise it would leave the state at once.
        const bool needsExit = tr.hasExitTime || tr.trigger.empty();
        // The small margin absorbs float rounding: 0.999995 passes for an exit time of 1.
        if (needsExit && norm + 1e-5f < tr.exitTime) return false;
        return tr.trigger.empty() || isTriggerSet(tr.trigger);
    };
    auto take = [&](const AnimTransition& tr, int target) {
        // Used up here, so one setTrigger() causes one transition. Transitions that are not taken
        // leave the trigger set.
        if (!tr.trigger.empty()) resetTrigger(tr.trigger);
        enter(target);
        return true;
    };
    for (const AnimTransition& tr : s.transitions) {
        if (!ready(tr)) continue;
        const int target = indexOf(tr.to);
        if (target >= 0) return take(tr, target);
        Log::warning("animator on " + gameObject().name() + ": transition to unknown state \"" + tr.to + "\"");
    }
    // With a trigger, a transition into the current state is allowed and restarts it.
    for (const AnimTransition& tr : anyStateTransitions) {
        // Without a trigger an any-state transition into the current state would restart it forever.
        if (tr.trigger.empty() && tr.to == s.name) continue;
        if (!ready(tr)) continue;
        const int target = indexOf(tr.to);
        if (target >= 0) return take(tr, target);
    }
    return false;
}

void Animator::tick() {
    if (states.empty()) return;
    // Covers the first tick as well as a states list that has shrunk below the current index.
    if (current_ < 0 || current_ >= int(states.size())) enter(defaultIndex());
    const AnimState& s = states[size_t(current_)];
    // The animator's speed and the state's multiply, so 0.5 and 2 give normal speed. Negative
    // speeds count as 0, which keeps time from running backwards, as fireEvents() needs from <=
    // to.
    const double dt = double(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()) *
                      std::max(speed, 0.0f) * std::max(s.speed, 0.0f);
    const double from = time_;
    time_ += dt;
    const bool inclusive = fromInclusive_;
    // Must be cleared before the events fire: a receiver that calls play() sets it again for the
    // new state, and clearing it later would lose that state's events at time 0.
    fromInclusive_ = false;
    const uint64_t entered = enterCount_;
    fireEvents(from, time_, inclusive);
    if (!isActiveAndEnabled()) return;
    if (enterCount_ != entered) {   // an event jumped to another state (play() sampled it)
        return;
    }
    // The state's own frame first, so a clip left at its exit time shows its last frame; then the
    // first frame of the state a transition leads to.
    sample();
    // The count is checked again because sample() may itself have led to a new state. The new
    // state starts at time 0; time past the exit point is not carried over.
    if (enterCount_ == entered && isActiveAndEnabled() && tryTransition()) sample();
}

// The three properties are given a getter only; state changes go through the methods listed after
// them.
void Animator::reflect(TypeInfo<Animator>& t) {
    t.field("states", &Animator::states)
        .field("anyStateTransitions", &Animator::anyStateTransitions)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed)
        .field("ignoreTimeScale", &Animator::ignoreTimeScale)
        .property("currentState", &Animator::currentStateName)
        .property("currentTag", &Animator::currentStateTag)
        .property("normalizedTime", &Animator::normalizedTime)
        .method("setTrigger", &Animator::setTrigger)
        .method("resetTrigger", &Animator::resetTrigger)
        .method("play", &Animator::play)
        .method("rebind", &Animator::rebind)
        .method("currentStateHasTag", &Animator::currentStateHasTag)
        .method("isInState", &Animator::isInState);
}

} // namespace engine
