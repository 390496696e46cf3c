// Registers the core's reflected classes (called by every Engine; registration happens once).
#include "engine/core/game_object.hpp"
#include "engine/core/register.hpp"

namespace engine {

void registerCoreTypes() {
    Reflection::registerClass<GameObject>("GameObject");
    Reflection::registerClass<Component>("Component");
    Reflection::registerClass<Behaviour, Component>("Behaviour");
    Reflection::registerClass<Transform, Component>("Transform");
}

} // namespace engine
