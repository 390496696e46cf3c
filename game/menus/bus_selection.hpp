#pragma once
// The vehicle garage's run flags that the gameplay scene reads. The garage screen itself is built
// with the menus; until then only these statics exist.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class BusSelection : public Behaviour {
public:
    static bool VideoVehicle;    // a vehicle on trial (after a video) is in use
    static bool MenuSelected;    // the trial was chosen from the menu
    static int vehicleIndex;     // the vehicle shown in the garage
    static Ref<BusSelection> instance;   // the garage screen of the running scene, if any
    static void reflect(TypeInfo<BusSelection>& t);
};

} // namespace game
