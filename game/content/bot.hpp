#pragma once
// The bots. The automation bot drives the player's vehicle along the level's waypoints with the
// vehicle kit's AI driver, as a test driver would. The keyboard bot drives as a person does on a
// keyboard: the arrow keys through the player's own input model, steering full left / none / full
// right, throttle on or off (and the brake key), reacting a moment late to what the chase camera
// shows of the road ahead and to nothing beyond it.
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

// How the keyboard bot drives. The pace is planned as the automation bot plans it, but only over the
// part of the route the camera shows, and without a cruising limit: a person holds the throttle
// down until a bend, crest or plank in view says otherwise.
struct KeyboardStyle {
    float reaction = 0.2f;       // s from seeing to pressing
    float steerOff = 0.03f;      // of the car's lock: a smaller correction is not worth a key
    float aimNear = 4.0f;        // m: the point of the road aimed at lies this far ahead ...
    float aimPerSpeed = 0.4f;    // ... and this much further per m/s
    float tapPeriod = 0.25f;     // s: less than full lock is had by tapping the key this often ...
    float tapGain = 1.5f;        // ... down for this many times the share of lock wanted
    float brakeOver = 12.0f;     // km/h over the pace that makes the player brake, not just lift off
    float sightFar = 300.0f;     // m: past this the road is a few pixels wide on a phone
    float blind = 60.0f;         // km/h: how fast a player dares to reach the end of the road in view
                                 // (not where the view ends at a kicker: the gap is plain to see)
    float aspect = 16.0f / 9.0f; // the screen's width over its height
    // A parking level: the road ends in a bay, where the player stops rather than driving flat
    // out through a finish line. The keyboard bot then plans to stand still at the route's last
    // waypoint, braking at this rate (startKeyboardBot sets it when the level has a "ParkingBay").
    bool parkAtEnd = false;
    float parkBraking = 3.0f;    // m/s²
    BotPace pace{400.0f, 4.5f, 5.0f, 0.7f, 2.0f, 60.0f};
};
// The keys a keyboard player holds.
struct KeyboardKeys {
    bool up = false, down = false, left = false, right = false;
    bool operator==(const KeyboardKeys&) const = default;
};
// What the player sees: the index one past the last waypoint, from `next` on, that the camera at
// `eye` looking along `forward` (vertical field of view `fovDeg`) shows. The view ends at the first
// waypoint outside it, beyond `style.sightFar`, or hidden behind a crest of the road before it.
int visibleRouteEnd(const std::vector<BotWaypoint>& route, int next, const engine::Vec3& eye, const engine::Vec3& forward,
                    float fovDeg, const KeyboardStyle& style);
// The keys for a car at `position` heading `forward` at `kmh`, driving to waypoint `next`, seeing the
// route up to (not including) `visibleEnd`, holding `held` now. `fullLockDeg` is the lock the car
// has at this speed, `tapPhase` (0..1) where the player is in a tap of the steering key. `paceOut`
// receives the speed the player keeps to.
KeyboardKeys keyboardKeys(const std::vector<BotWaypoint>& route, int next, int visibleEnd, const engine::Vec3& position,
                          const engine::Vec3& forward, float kmh, float fullLockDeg, float tapPhase, const KeyboardKeys& held,
                          const KeyboardStyle& style, float* paceOut = nullptr);

// Puts the keyboard bot on `player`: it presses the keys of the running VehicleInput (the player's
// input model) every physics step, following the loaded level's route from the first waypoint
// ahead of the vehicle. Returns "" or why it could not start (as startBot, and "no player input"
// without a VehicleInput). Starting again picks up from where the vehicle stands now.
std::string startKeyboardBot(engine::GameObject& player, KeyboardStyle style = {});
// Lets go of every key and takes the keyboard bot off.
void stopKeyboardBot(engine::GameObject& player);
// What the keyboard bot on `player` drives to (for traces): the waypoint it heads for, the one past
// the last it sees, and the pace it keeps; false when it is not on.
struct KeyboardBotView {
    int next = -1, seenEnd = -1;
    float pace = 0;
};
bool keyboardBotView(const engine::GameObject& player, KeyboardBotView& out);

} // namespace game
