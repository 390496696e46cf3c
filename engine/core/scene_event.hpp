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

Value sceneEventToValue(const SceneEvent& e);
bool sceneEventFromValue(SceneEvent& e, const Value& v, std::string& err);

} // namespace engine
