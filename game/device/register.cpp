/*
 * Enters the device behaviours into the reflection registry under their string names, each with
 * Behaviour as its base type, when registerDeviceTypes() is called.
 */
#include "game/device/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/device/low_memory.hpp"
#include "game/device/physics_step_behaviour.hpp"
#include "game/device/set_resulution.hpp"

namespace game {

void registerDeviceTypes() {
    Reflection::registerClass<PhysicsStepBehaviour, Behaviour>("PhysicsStepBehaviour");
    Reflection::registerClass<SetResulution, Behaviour>("SetResulution");
    Reflection::registerClass<LowMemory, Behaviour>("LowMemory");
}

} // namespace game
