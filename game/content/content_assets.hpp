#pragma once
// The shapes, materials, textures and skies the game's content names by path. Nothing of this ships
// as files: prefabs and scenes say {"asset": "Meshes/box"} or {"asset": "Colors/ff8800"} and the
// loaders registered here make the asset on first use (the registry then keeps it, so every level
// shares one "Materials/Track").
//
// Paths (docs/content.md has the full list):
//   Meshes/box | wedge | cylinder | sphere | plane     unit shapes; the object's scale sizes them
//   Colors/RRGGBB                                        flat lit colour
//   Glow/RRGGBB                                          emissive colour (neon, lights)
//   Materials/<name>                                     named materials of the worlds (track, ramp, ...)
//   Textures/<name>                                      procedural textures (City, Galaxy, Mountain, ...)
//   Paints/<vehicle>/RRGGBB                              a vehicle's own body paint
//   Skies/<n>, Skies/Dragon, Skies/Dry                   gradient sky materials
//   Sprites/Player, Sprites/Avatar0..3                   portraits for the race result
#include <string>
#include <vector>

namespace game {

// Registers the loaders with engine::Assets. Idempotent; call after the Engine exists.
void registerContentAssets();

// The named materials and textures (for tools and tests that check every one resolves).
const std::vector<std::string>& namedMaterialPaths();
const std::vector<std::string>& namedTexturePaths();

} // namespace game
