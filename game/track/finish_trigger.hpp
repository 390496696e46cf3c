#pragma once
// The finish line: level complete, or in a race the decision of the winner and the result screen.
#include "engine/core/behaviour.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"

namespace game {

using namespace engine;

class FinishTrigger : public Behaviour {
public:
    float Delay = 3;                      // handed to the level-complete sequence
    Ref<Transform> LevelCompleteCamPos;
    SceneEvent OnHittingFinishTrigger;
    bool BoolianSet = false;              // the race's winner has been decided

    // The steps a crossing runs (open to automation and scene events).
    void PlayerFinished();    // "Player" crossed
    void OpponentFinished();  // "Ai" crossed (races)
    void StopVehicle();       // scheduled: the player's rotation straightened
    void Wait();              // scheduled: fires OnHittingFinishTrigger
    void setActiveFalseLevel();   // scheduled: the level and the vehicles removed

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void update() override;
    static void reflect(TypeInfo<FinishTrigger>& t);

private:
    void raceFinish();
    RunLink controller_;   // for the copy every frame
    ContactSet contacts_;
    Routine raceResult();
};

} // namespace game
