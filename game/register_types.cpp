#include "game/register_types.hpp"

#include "engine/core/reflection.hpp"
#include "game/audio/low_memory.hpp"
#include "game/audio/physics_step_behaviour.hpp"
#include "game/audio/set_resulution.hpp"
#include "game/progress/cash_increment.hpp"
#include "game/progress/current_level_display.hpp"
#include "game/progress/data_storage.hpp"
#include "game/progress/total_cash.hpp"
#include "game/services/register.hpp"

namespace game {

void registerGameTypes() {
    Reflection::registerClass<DataStorage, Behaviour>("DataStorage");
    Reflection::registerClass<totalCash, Behaviour>("totalCash");
    Reflection::registerClass<CurrentLevel, Behaviour>("CurrentLevel");
    Reflection::registerClass<CashIncrement, Behaviour>("CashIncrement");
    Reflection::registerClass<PhysicsStepBehaviour, Behaviour>("PhysicsStepBehaviour");
    Reflection::registerClass<SetResulution, Behaviour>("SetResulution");
    Reflection::registerClass<LowMemory, Behaviour>("LowMemory");
    registerServiceTypes();
}

} // namespace game
