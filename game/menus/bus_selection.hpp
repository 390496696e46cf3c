#pragma once
// The vehicle garage screen. Its trial flags live in game/run/garage_choice.hpp, where the run reads
// them.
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
