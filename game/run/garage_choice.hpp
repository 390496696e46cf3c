#pragma once
// The vehicle garage's choices that a run reads: a vehicle on trial after a video. The garage screen
// `BusSelection` (game/menus) inherits them, so scene files and the garage's own code name them
// BusSelection.VideoVehicle ...; the gameplay reads them here without knowing the menus.

namespace game {

struct BusSelectionFlags {
    static bool VideoVehicle;   // a vehicle on trial (after a video) is in use
    static bool MenuSelected;   // the trial was chosen from the menu
    static int vehicleIndex;    // the vehicle shown in the garage
    static void reset();        // all three back at their start-of-program values
};

} // namespace game
