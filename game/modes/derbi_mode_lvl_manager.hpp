#pragma once
// The derby: the level table (opponents, mines, how much an opponent loses per hit), the arena's
// mines and shield pickups, the opponent slots with their spawn points, the player's shield, the
// removal of a wrecked opponent and the win once none is left. It also steers: every opponent hunts
// the player along a one-point route that follows the player, and the arena's "Waypoints" route
// (the bot's) leads to the shield while it lies there, then to the nearest live opponent.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class WaypointContainer;
}

namespace game {

using namespace engine;

struct DerbiLvls {
    static constexpr const char* recordName = "DerbiLvls";
    int NumberOfMines = 0;
    int NumberOfAi = 1;
    float HealthFactor = 0.25f;   // health an opponent loses per contact (1.0 = full)
    static void reflect(TypeInfo<DerbiLvls>& t);
};

class DerbiModeLvlManager : public Behaviour {
public:
    static constexpr int kSlots = 5;
    static constexpr float kSpawnDelay = 7.0f;      // game seconds before the opponents appear
    static constexpr float kShieldSeconds = 10.0f;  // game seconds the shield stays up
    static constexpr float kBlink = 0.5f;           // real seconds per step of a wreck's blinking
    static constexpr float kFlipRecovery = 2.0f;    // seconds an opponent lies on its side or roof
    // The bot: metres off the shield it waits at, and how near the first opponent comes before it
    // takes the shield (a hunter at 60 km/h is then about two seconds away).
    static constexpr float kShieldStandby = 8.0f;
    static constexpr float kTakeShieldAt = 40.0f;

    static DerbiModeLvlManager* Instance();

    std::vector<DerbiLvls> Levels;            // levels 50 … 59
    std::vector<Ref<GameObject>> LandMines;   // all inactive at start
    std::vector<Ref<GameObject>> Sheilds;     // all inactive at start
    std::vector<Ref<GameObject>> AiCars;      // templates; a spawned slot holds its live copy
    std::vector<Ref<Transform>> AiPos;
    bool SheildActive = false;
    // One route per slot whose only point follows the player; the bot's route.
    std::vector<Ref<WaypointContainer>> HuntRoutes;
    Ref<WaypointContainer> BotRoute;
    float huntLead = 0.6f;   // seconds ahead of the player an opponent aims

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

    Routine DerbiMode();
    void DisableAIDerbi(int index);
    Routine DisableCar(int i);
    void SheildFunc();
    Routine TurnOffSheild();

    // The level's entry of `Levels`, or null outside 50 … 59 or past the table.
    const DerbiLvls* currentLevel() const;
    // Live opponents (spawned, not wrecked).
    int liveOpponents() const;
    bool spawned() const { return spawned_; }

    static void reflect(TypeInfo<DerbiModeLvlManager>& t);

private:
    void startDerbiMode();   // reflected as "DerbiMode": scene events cannot hold a routine
    void startDisableCar(int i);
    void steer();
    Vec3 aroundMines(const Vec3& from, const Vec3& to) const;
    Vec3 aroundBlocks(const Vec3& from, const Vec3& to) const;
    void rightIfFlipped(GameObject& car, float& flippedFor);
    std::vector<float> flipped_;
    bool spawned_ = false;
    bool won_ = false;
    static Ref<DerbiModeLvlManager> instance_;
};

} // namespace game
