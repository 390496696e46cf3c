#pragma once
// Validation of generated levels, on the prefab files themselves:
//   - the file loads; exactly one "StartPosition" in the whole level, where the game looks for it
//     (under the first child in ramp levels and the tracks of race levels 0, 1, 10, 11; directly
//     under the level elsewhere); "AiStartPosition" beside it on race tracks;
//   - every drivable slab has a fall zone below it (sampled over its top) and none has a fall zone
//     on it; the route's waypoints all lie on the road; the route reaches the finish;
//   - the names the game looks up where they apply ("DisplayCars", "GameEndingPoint", ...);
//   - a drive: vehicle 0 with the kit's AI driver from "StartPosition" along the route, checking the
//     take-off speed at every jump, until the finish (or the last take-off of a level that ends on
//     a jump).
#include <string>
#include <vector>

#include "engine/core/math.hpp"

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
    float gotKmh = -1;   // -1: never reached
};

struct CheckResult {
    std::vector<std::string> errors;
    bool drove = false;        // the drive ran
    bool reached = false;      // finish or last take-off reached
    float aiSeconds = 0;
    std::vector<JumpResult> jumps;
    bool ok() const { return errors.empty(); }
};

// Structure checks on a built level (a template or any tree). Appends to `out.errors`.
void checkStructure(const engine::GameObject& level, const LevelExpectation& e, CheckResult& out);

// The drive. Needs a running Engine with the types registered, Resources rooted at the installed
// content (for "Vehicles/0"); instantiates the level into the running scene.
void checkDrive(const engine::GameObject& levelTemplate, const LevelExpectation& e, float timeLimit, CheckResult& out);

} // namespace levelgen
