#pragma once
// Fall zones below the track and the checkpoints along it.
#include "engine/core/behaviour.hpp"
#include "game/track/track_common.hpp"

namespace game {

using namespace engine;

// A fall zone: the player's vehicle crashes and respawns (the controller runs that), the race
// opponent is put back on its route, stray props are removed.
class FailControll : public Behaviour {
public:
    void PlayerFell();
    void OpponentFell();
    void PropFell(GameObject* prop);
    Transform* respawnPoint() const { return RespawnPoint.get(); }

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeInfo<FailControll>& t);

private:
    ContactSet contacts_;
    Routine putOpponentBack();
    Ref<Transform> RespawnPoint;   // the opponent's next waypoint, found when it falls
};

// A checkpoint: where the vehicle comes back after a fall. Counts once.
class CheckPointController : public Behaviour {
public:
    SceneEvent OnEnteringCheckpoint;

    void Take();   // the player's vehicle passed
    Transform* spawn() const { return spawnPoint.get(); }

    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<CheckPointController>& t);

private:
    Ref<Transform> spawnPoint;   // the first child, when there is one
};

} // namespace game
