#pragma once
// The switch inside a track that turns it into a race: outside a race its marker object goes away;
// in a race it hands the opponent its route, opens the race's finish and hides single-player pieces.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class WaypointContainer;
}

namespace game {

using namespace engine;

class MultiplayerMode : public Behaviour {
public:
    Ref<WaypointContainer> Waypoints;
    Ref<GameObject> FinishTrigger;
    std::vector<Ref<GameObject>> ObjectsToDisable;
    Ref<Transform> AiStartPos;   // kept with the data; the opponent starts at "AiStartPosition"

    void start() override;
    static void reflect(TypeInfo<MultiplayerMode>& t);
};

} // namespace game
