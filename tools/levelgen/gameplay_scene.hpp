#pragma once
// The "GamePlay" scene: the gameplay controller with every field filled, cameras and light, the
// parents the level and the vehicles are created under, the shared free/derby arena, and the
// heads-up display with every panel, laid out for a phone in landscape. And the "Loading" scene.
#include <string>
#include <vector>

#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/track_builder.hpp"

namespace engine {
class GameObject;
class Scene;
} // namespace engine
namespace game {
class MainScript;
}

namespace levelgen {

// The arena's layout, read from content/arena/arena.tbl.
struct ArenaDesc {
    float size = 360, wall = 6;
    engine::Vec3 start{0};
    float startYaw = 0;
    struct Ramp { float x, z, yaw, length, height, width; };
    std::vector<Ramp> ramps;
    std::vector<engine::Vec3> mines, shields;
    struct Spawn { float x, z, yaw; };
    std::vector<Spawn> spawns;
    struct Gems { float x, z, radius; };
    std::vector<Gems> gemSets;
    struct Derby { int mines, ai; float healthFactor; };
    std::vector<Derby> derby;   // levels 50..59
};
ArenaDesc parseArena(const std::string& text, const std::string& path);

void buildGameplayScene(const Catalogue& c, const ArenaDesc& arena, engine::Scene& into);
// The result, failure, offer and popup panels of the gameplay scene's canvas (gameplay_panels.cpp).
void buildGameplayPanels(game::MainScript& ms, engine::GameObject* canvas);
// The mode and level introductions: their objects under `world` (found by name at run time) and the
// skip controls on `canvas` (cutscene_builder.cpp).
void buildCutscenes(game::MainScript& ms, engine::GameObject* world, engine::GameObject* canvas);
void buildLoadingScene(engine::Scene& into);

} // namespace levelgen
