#pragma once
// The automation bot: drives the player's vehicle along the level's waypoints with the vehicle
// kit's AI driver, as a test driver would.
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class GameObject;
}

namespace game {

// The pace the bot keeps: the kit's AI driver steers and follows a target speed; this sets that
// target every physics step from the bends of the route ahead, so the car is slow enough for each
// bend by the time it gets there and at cruising speed elsewhere (which is enough for every jump).
struct BotPace {
    float cruise = 100.0f;     // km/h on straights and at take-offs
    float lateral = 4.5f;      // m/s² of cornering the car is asked for
    float braking = 5.0f;      // m/s² of slowing it plans with
    float crest = 0.7f;        // of gravity: over a crest the wheels stay on the road
    float dip = 2.0f;          // of gravity: through a dip the suspension is not crushed
    float narrow = 60.0f;      // km/h on planks
};
// One waypoint as the pace sees it: where it is, whether a jump takes off there (the bot then
// neither slows for the lip nor for the drop beyond it), whether it lies on a plank. Waypoint
// objects named "TakeOff …" and "Narrow …" say so.
struct BotWaypoint {
    engine::Vec3 position{0};
    bool takeOff = false;
    bool narrow = false;   // on a plank
};
// The target speed (km/h) for a car at `position` heading for waypoint `next` of `route`.
float botTargetSpeed(const std::vector<BotWaypoint>& route, int next, const engine::Vec3& position, const BotPace& pace);

// Puts an AI driver on `player` that follows the route of the loaded level (the first active
// object named "Waypoints" with a waypoint container). Returns "" or why it could not start
// ("no level loaded", "no vehicle controller on ..."). Starting twice restarts from the route's start.
std::string startBot(engine::GameObject& player, BotPace pace = {});
// Takes the bot's driver off again; the player's own input drives once more.
void stopBot(engine::GameObject& player);
bool botRunning(const engine::GameObject& player);

} // namespace game
