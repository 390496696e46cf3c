/*
 * Switches its own object off on enabling while the current level is below 3.
 */
#include "game/menus/panels/button_dsabler.hpp"

#include "game/progress/data_storage.hpp"

namespace game {

void ButtonDsabler::onEnable() {
    if (DataStorage::current_level() < kFirstLevelShown) gameObject().setActive(false);
}

} // namespace game
