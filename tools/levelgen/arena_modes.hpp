#pragma once
// The special modes' pieces of the generated content (arena_modes.cpp): the derby opponents' own
// parts, the arena's routes (opponents hunting the player, the bot's), the mini-map, the free-mode
// ad break panel and the parking panel.
namespace engine {
class GameObject;
}
namespace game {
class MainScript;
}

namespace levelgen {

struct ArenaDesc;

// The fill under one of the arena's ramps (a tilted slab), so nothing drives in beneath it and wedges.
void rampSupports(engine::GameObject* env, float x, float z, float yaw, float length, float height, float width, int index);
// A derby opponent's contact volume, the health bar over its roof, its explosion and health.
void equipDerbyCar(engine::GameObject& root, int slot, float width, float length, float height);
// The modes' parts of the gameplay scene, once the arena and the canvas stand.
void buildModeHud(const ArenaDesc& arena, game::MainScript& ms, engine::GameObject* canvas);

} // namespace levelgen
