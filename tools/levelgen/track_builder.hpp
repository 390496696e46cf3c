#pragma once
// Turns a level description into the level's object tree: road pieces with colliders, fall zones
// under every stretch, waypoints, start, finish, jumps, items and scenery, plus the facts the
// validator and the report need (length, jump take-offs and the speeds they need).
//
// Tree of a level (the game looks up these names):
//   Level N
//     [0] Course                      first child
//           Track / Ramps / …          the drivable pieces ("showTrack 2" … "showTrack 4" where used)
//           StartPosition              mode 0, and tracks of race levels 0, 1, 10, 11
//           AiStartPosition            race tracks, beside StartPosition
//     StartPosition, AiStartPosition  every other level
//     Waypoints                        the route: WP children with "TargetPoint" triggers
//     FallZones, Items, Scenery, Finish, DisplayCars (mode 0), SpiralCameraPosition(1), ...
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "tools/levelgen/lvl_parse.hpp"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace levelgen {

struct JumpInfo {
    engine::Vec3 takeoff{0};   // the lip of the kicker
    engine::Vec3 landing{0};   // where the landing pad starts
    float yaw = 0;
    float speedKmh = 0;        // the slowest take-off that reaches the landing pad
    bool final = false;        // the level's last jump ("GameEndingPoint")
    SourceLoc loc;
};

struct LevelInfo {
    int number = -1;
    int mode = -1;
    std::string look;
    std::string name;
    std::string resourcePath;   // "Levels/Jungle/20"
    bool installed = false;     // ships in the content folder; else in the pack
    bool raceTrack = false;     // carries AiStartPosition and a race marker
    bool startUnderFirstChild = false;
    int time = 0;
    int reward = 0;
    float length = 0;           // metres along the route, gaps included
    engine::Vec3 start{0};
    float startYaw = 0;
    engine::Vec3 finish{0};     // the finish line, or the centre of the parking bay
    bool parking = false;       // ends in a parking bay instead of a finish line
    std::vector<JumpInfo> jumps;
    SourceLoc loc;
    std::string file;           // the written prefab, relative to the content folder
};

// The resource folder of a mode ("Levels/", "Levels/DragonLevels/", ...).
std::string modeFolder(int mode);
// Installed with the game: jungle levels 20..24 and 27.
bool isInstalledLevel(int number);

struct BuildOptions {
    bool raceTrack = false;          // add AiStartPosition and the race marker
    bool startUnderFirstChild = false;
};

// What a player's vehicle carries for the track: the direction arrow above its roof (a small
// model turned by the arrow behaviour, "DirectionArrow") and the point coins fly to under the
// magnet ("MagnetPuller", handed to the vehicle's trigger handler).
void equipForTrack(engine::GameObject& vehicle);

// Builds the level as a root of `into` (a scene that is not running). Throws DescriptionError for
// content that cannot be built (naming the step's file and line).
engine::GameObject* buildLevel(const LevelDesc& desc, const BuildOptions& options, engine::Scene& into, LevelInfo& info);

} // namespace levelgen
