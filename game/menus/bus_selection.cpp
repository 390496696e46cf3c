/*
 * Defines the static instance reference and registers the trial flags and vehicle index under
 * their reflected names.
 */
#include "game/menus/bus_selection.hpp"

namespace game {

Ref<BusSelection> BusSelection::instance;

void BusSelection::reflect(TypeInfo<BusSelection>& t) {
    t.staticField("VideoVehicle", &BusSelection::VideoVehicle)
        .staticField("MenuSelected", &BusSelection::MenuSelected)
        .staticField("vehicleIndex", &BusSelection::vehicleIndex);
}

} // namespace game
