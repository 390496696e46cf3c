#pragma once
// Validation of generated levels, on the prefab files themselves:
//   - the file loads; exactly one "StartPosition" in the whole level, where the game looks for it
//     (under the first child in ramp levels and the tracks of race levels 0, 1, 10, 11; directly
//     under the level elsewhere); "AiStartPosition" beside it on race tracks;
//   - every drivable slab has a fall zone below it (sampled over its top) and none has a fall zone
//     on it; the route's waypoints all lie on the road; the route reaches the finish;
//   - the names the game looks up where they apply ("DisplayCars", "GameEndingPoint", ...);
//   - the track behaviours on their items (finish, fall zones, checkpoints, jumps with a parabola);
//   - drives with those behaviours running: a garage vehicle with the kit's AI driver (or the
//     keyboard bot) from "StartPosition" along the route; every jump ramp throws it along its
//     parabola when it leaves fast enough, a fall puts it back at the last checkpoint taken (a fall
//     before the first is a lost run), and the finish trigger must see it within the level's time
//     less the wait for the controls.
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "game/content/bot.hpp"

namespace engine {
class GameObject;
}

namespace levelgen {

struct JumpExpectation {
    engine::Vec3 takeoff{0};
    float yaw = 0;
    float speedKmh = 0;
    bool final = false;
};

struct LevelExpectation {
    int number = -1;
    int mode = -1;
    bool raceTrack = false;
    bool startUnderFirstChild = false;
    bool endsOnJump = false;
    std::vector<JumpExpectation> jumps;
};

struct JumpResult {
    float needKmh = 0;
    float gotKmh = -1;     // -1: never reached
    bool flew = false;     // the ramp threw the vehicle along its parabola
};

// The level timer starts with the countdown; the player gets the controls this much later.
constexpr float kControlsDelay = 5.0f;
// The driving time a level of `levelSeconds` leaves.
float driveBudget(int levelSeconds);
// Falls the drive may recover from at checkpoints before the level counts as failed.
constexpr int kMaxRespawns = 3;

struct CheckResult {
    std::vector<std::string> errors;
    bool drove = false;        // the drive ran
    bool reached = false;      // the finish trigger fired
    int respawns = 0;          // falls recovered at a checkpoint
    int checkpoints = 0;       // checkpoints taken
    float aiSeconds = 0;
    std::vector<JumpResult> jumps;
    std::string setPieces;     // the set pieces the drive went through ("loop rides 1/1, ...")
    bool ok() const { return errors.empty(); }
};

// Structure checks on a built level (a template or any tree). Appends to `out.errors`.
void checkStructure(const engine::GameObject& level, const LevelExpectation& e, CheckResult& out);

// Who drives. The automation bot (the kit's AI driver) must beat every level with each vehicle the
// validation picks, taking off fast enough for every jump; the keyboard bot drives as a person and
// is held to the game's own rule on falls: the first is respawned for free, the second loses the run.
enum class Driver { Ai, Keyboard };
struct DriveSpec {
    std::string vehicle = "Vehicles/0";
    Driver driver = Driver::Ai;
    int maxRespawns = kMaxRespawns;
    game::KeyboardStyle style;   // the keyboard bot's
};
// The free respawn of a run: a person's second fall ends it.
constexpr int kPlayerRespawns = 1;

// The drive. Needs a running Engine with the types registered, Resources rooted at the installed
// content (for the vehicle); instantiates the level into the running scene. `timeLimit` is the
// driving time (driveBudget of the level's time). The keyboard bot gets a player input model of its
// own when none is running; its slow take-offs are recorded, not errors (the fall that follows is).
void checkDrive(const engine::GameObject& levelTemplate, const LevelExpectation& e, float timeLimit, CheckResult& out,
                const DriveSpec& how = {});

// The garage vehicles every level is driven with: the slowest (lowest top speed), the fastest and
// the heaviest, read from their prefabs under the content root; a vehicle that fills an earlier
// role leaves the later one to the next in line, so three different vehicles drive.
struct ValidationVehicle {
    std::string role;   // "slowest", "fastest", "heaviest"
    int number = -1;
    float topSpeed = 0, mass = 0;
    std::string path() const { return "Vehicles/" + std::to_string(number); }
};
// Needs a running Engine with the types registered. Fills `error` when a garage prefab is missing.
std::vector<ValidationVehicle> validationVehicles(std::string& error);

// The touch layout of a canvas, each of its screens (its direct children) taken as shown, with the
// objects in them as they are now (the caller sets the states to check):
//   - every active button takes a touch at its centre and near its four corners: the top-most hit
//     there is the button or one of its own children that no other button claims;
//   - a screen that leaves the rest of the screen uncovered (a popup, no full-screen root) is shown
//     over whatever is up, so no later screen may take the touches on its buttons.
// One line per fault, naming the control, the point and what takes the touch.
std::vector<std::string> coveredControls(const engine::GameObject& canvas);

} // namespace levelgen
