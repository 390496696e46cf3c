#pragma once
// Breakable scenery: throws off a part, lights its fires and then (usually) goes away.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class CrashController : public Behaviour {
public:
    static constexpr float kBreakDelay = 0.05f;
    static constexpr float kRemoveDelay = 1.0f;

    Ref<Transform> body;          // detached from its parent
    Ref<GameObject> fire;         // its children are the fire effects
    bool shouldDestroyObject = true;

    void Crash();
    static void reflect(TypeInfo<CrashController>& t);

private:
    Routine crashRoutine();
};

} // namespace game
