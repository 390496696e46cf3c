#pragma once
// The race opponent draw of the versus screen; the gameplay scene reads the drawn opponent.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class PVPModeLoading : public Behaviour {
public:
    static int OpponentIndex;   // index into MainScript.MultiplayerCars and OpponentSprite
    static void reflect(TypeInfo<PVPModeLoading>& t);
};

} // namespace game
