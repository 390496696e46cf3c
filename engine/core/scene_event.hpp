#pragma once
// A scene event: ordered persistent calls set in the scene (target object, component type,
// operation, one argument) followed by listeners added in code.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace engine {

struct PersistentCall {
    Ref<Object> target;      // a GameObject or a component
    std::string component;   // component class on a GameObject target; empty calls the target itself
    std::string method;
    Value arg;               // none, int, float, bool, string or object; none calls with no argument
};

class SceneEvent {
public:
    std::vector<PersistentCall> calls;

    int addListener(std::function<void()> fn);
    void removeListener(int id);
    void removeAllListeners();   // code listeners only; scene calls stay
    // Runs the scene calls in order, then the code listeners. A missing target or operation is
    // skipped with a warning; it never stops the rest.
    void invoke() const { invoke(Value()); }
    // Same, handing `dynamicArg` (a slider's value) to scene calls that set no argument of their own
    // and name an operation taking one.
    void invoke(const Value& dynamicArg) const;
    bool empty() const { return calls.empty() && listeners_.empty(); }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

// The object a call's operation runs on, as invoke() finds it: the named component of the target's
// object (the first of that class or a class derived from it), or the target itself. Null with the
// reason when the target is gone or has no such component.
Object* callReceiver(const PersistentCall& c, std::string& err);
// Whether invoke() would find the call's operation and hand it the call's argument (false with the
// reason, naming the operation). A call without an argument needs an operation taking none or one
// (the latter gets a dynamic value, such as a slider's); one with an argument needs an operation with
// one parameter that takes it by the reflection's conversions. A call whose target is gone passes:
// invoke() skips it.
bool checkCall(const PersistentCall& c, std::string& err);
// checkCall on every scene call, in order; the reason starts "call N: ".
bool checkSceneEvent(const SceneEvent& e, std::string& err);

Value sceneEventToValue(const SceneEvent& e);
bool sceneEventFromValue(SceneEvent& e, const Value& v, std::string& err);

} // namespace engine
