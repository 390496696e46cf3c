#include "game/menus/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/menus/bus_selection.hpp"
#include "game/menus/level_complete_ui.hpp"

namespace game {

void registerMenuTypes() {
    Reflection::registerClass<LevelCompleteUI, Behaviour>("LevelCompleteUI");
    Reflection::registerClass<BusSelection, Behaviour>("BusSelection");
}

} // namespace game
