#pragma once
// A parking bay at the end of a level: while the player's vehicle is in it, the brake hint and the
// hand brake show; standing still in it opens the parking panel, whose bar fills in three seconds
// and completes the level (ParkingUI). Any standstill inside counts, whatever the heading.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ParkingController : public Behaviour {
public:
    static constexpr float kStillSpeedSq = 1.0f;   // (m/s)²: below this the vehicle stands still

    Ref<Transform> FinishPos;   // the completion camera's place for this bay
    SceneEvent OnComplete;      // handed to the gameplay controller when this bay completes the level
    float angleRange = 20;      // alignment tolerances, not part of the rule
    float maxDistance = 3;

    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeInfo<ParkingController>& t);
};

} // namespace game
