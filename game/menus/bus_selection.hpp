#pragma once
// The vehicle garage. The screen itself is built with the menus; until then only its run flags
// (game/run/garage_choice.hpp) and the instance exist.
#include "engine/core/behaviour.hpp"
#include "game/run/garage_choice.hpp"

namespace game {

using namespace engine;

class BusSelection : public Behaviour, public BusSelectionFlags {
public:
    static Ref<BusSelection> instance;   // the garage screen of the running scene, if any
    static void reflect(TypeInfo<BusSelection>& t);
};

} // namespace game
