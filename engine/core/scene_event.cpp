/*
 * Runs the calls a scene stores as data, then the listeners added in code, and converts the stored
 * calls to and from Value. callReceiver() turns a call's target and component name into the object
 * to call, and both checkCall() and invoke() go through it, so checking and running agree on the
 * receiver. The checks report the first problem as text, while invoke() logs a warning and goes on
 * to the next call.
 */
#include "engine/core/scene_event.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

int SceneEvent::addListener(std::function<void()> fn) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

// An unknown id changes nothing. Ids count up from 1 and are not handed out again after removal,
// so a stale id cannot hit a newer listener.
void SceneEvent::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void SceneEvent::removeAllListeners() { listeners_.clear(); }

Object* callReceiver(const PersistentCall& c, std::string& err) {
    Object* target = c.target.get();
    if (!target) {
        err = "the target of " + c.method + " is gone";
        return nullptr;
    }
    if (c.component.empty()) return target;
    auto* g = dynamic_cast<GameObject*>(target);
    if (!g) {
        // A component as target stands for its game object here, so a call can reach a sibling
        // component.
        if (auto* comp = dynamic_cast<Component*>(target)) g = &comp->gameObject();
    }
    Object* receiver = g ? g->getComponent(c.component) : nullptr;
    if (!receiver) err = "no " + c.component + " for " + c.method;
    return receiver;
}

// Tests without running anything: first the receiver, then an operation of a fitting arity, then
// whether the argument converts.
bool checkCall(const PersistentCall& c, std::string& err) {
    if (!c.target) return true;   // invoke skips it
    Object* receiver = callReceiver(c, err);
    if (!receiver) {
        // Name the object that lacks the component.
        auto* g = dynamic_cast<GameObject*>(c.target.get());
        if (auto* comp = dynamic_cast<Component*>(c.target.get())) g = &comp->gameObject();
        // Replaces the reason from callReceiver() with one that gives the object's path.
        if (g) err = "no " + c.component + " on " + g->path() + " for " + c.method;
        return false;
    }
    // When the operation exists with other arities, say what the call gives.
    const ClassInfo* cls = Reflection::classOf(*receiver);
    // Looks the name up with no arity, so the hint about argument counts is added only when the
    // operation exists at all.
    const bool named = cls && cls->findMethod(c.method);
    std::string why;
    if (c.arg.isNone()) {
        // invoke() calls with no argument, or hands a dynamic value to an operation taking one.
        if (findCallable(*receiver, c.method, 0, why) || findCallable(*receiver, c.method, 1, why)) return true;
        err = why + (named ? " (the call gives none)" : "");
        return false;
    }
    const MethodInfo* m = findCallable(*receiver, c.method, 1, why);
    if (!m) {
        err = why + (named ? " (the call gives one, " + c.arg.toString() + ")" : "");
        return false;
    }
    // An operation without an `accepts` test takes the argument as it is.
    if (!m->accepts || m->accepts({c.arg}, why)) return true;
    err = c.method + ": " + why;
    return false;
}

bool checkSceneEvent(const SceneEvent& e, std::string& err) {
    for (size_t i = 0; i < e.calls.size(); ++i) {
        std::string why;
        if (!checkCall(e.calls[i], why)) {
            err = "call " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

// A call's own argument wins over the dynamic one. With a dynamic value of 0.7, a call without an
// argument gets 0.7 if its operation has a one-parameter form, and otherwise runs with none.
void SceneEvent::invoke(const Value& dynamicArg) const {
    // Copies: a call may change this event (a button rewiring itself).
    const auto calls_ = calls;
    for (const PersistentCall& c : calls_) {
        if (!c.target) continue;   // its object is gone: skip, as any missing object does
        std::string err;
        Object* target = callReceiver(c, err);
        if (!target) {
            Log::warning("scene event: " + err);
            continue;
        }
        std::vector<Value> args;
        if (!c.arg.isNone()) args.push_back(c.arg);
        else if (!dynamicArg.isNone()) {
            const ClassInfo* cls = Reflection::classOf(*target);
            if (cls && cls->findMethod(c.method, 1)) args.push_back(dynamicArg);
        }
        Value ret;
        if (!callMethod(*target, c.method, args, ret, err)) Log::warning("scene event " + c.method + ": " + err);
    }
    // Copied after the scene calls have run, so a listener added by one of them still runs this
    // time. One added or removed by a listener takes effect at the next invoke.
    const auto listeners = listeners_;
    for (auto& [id, fn] : listeners) fn();
}

// Leaves out an empty component and a none argument; sceneEventFromValue() gives a missing key the
// same meaning.
Value sceneEventToValue(const SceneEvent& e) {
    Value::List l;
    for (const auto& c : e.calls) {
        Value::Map m;
        m.emplace_back("target", Value(c.target));
        if (!c.component.empty()) m.emplace_back("component", Value(c.component));
        m.emplace_back("method", Value(c.method));
        if (!c.arg.isNone()) m.emplace_back("arg", c.arg);
        l.emplace_back(std::move(m));
    }
    return Value(std::move(l));
}

// Reads what sceneEventToValue() writes. Unknown keys are errors, so a misspelt one is reported
// instead of silently dropped.
bool sceneEventFromValue(SceneEvent& e, const Value& v, std::string& err) {
    if (v.type() != Value::Type::List) {
        err = std::string("expected a list of calls, got ") + v.typeName();
        return false;
    }
    // Filled aside and moved in at the end, so a failure at any call leaves the event's old calls
    // in place. Code listeners are not touched.
    std::vector<PersistentCall> calls;
    for (size_t i = 0; i < v.asList().size(); ++i) {
        const Value& c = v.asList()[i];
        const std::string where = "call " + std::to_string(i) + ": ";
        if (c.type() != Value::Type::Map) {
            err = where + "expected a record";
            return false;
        }
        PersistentCall pc;
        for (const auto& [k, x] : c.asMap()) {
            if (k == "target") {
                if (!x.isNone() && x.type() != Value::Type::Object) {
                    err = where + "target must be an object reference";
                    return false;
                }
                // A none target is accepted and gives an empty reference, which invoke() skips.
                pc.target = x.isNone() ? Ref<Object>() : Ref<Object>(x.asObject());
            } else if (k == "component" || k == "method") {
                if (x.type() != Value::Type::String) {
                    err = where + k + " must be a string";
                    return false;
                }
                (k == "method" ? pc.method : pc.component) = x.asString();
            } else if (k == "arg") {
                const auto t = x.type();
                if (t == Value::Type::List || t == Value::Type::Map || t == Value::Type::Asset) {
                    err = where + "an argument is none, int, float, bool, string or an object";
                    return false;
                }
                pc.arg = x;
            } else {
                err = where + "unknown key \"" + k + "\"";
                return false;
            }
        }
        // The method is the one required key.
        if (pc.method.empty()) {
            err = where + "no method";
            return false;
        }
        calls.push_back(std::move(pc));
    }
    e.calls = std::move(calls);
    return true;
}

} // namespace engine
