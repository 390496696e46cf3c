#pragma once
// The pictures of the menus' choices, painted in code: one per game mode (the mode tiles and the
// icon strip), the two driver types and the padlock of a locked choice. Each has a grey variant
// for what is not open yet. Deterministic, so every build and run shows the same pictures.
#include <memory>
#include <string>

namespace engine {
class Texture;
}

namespace game {

// "Sprites/Pictures/Mode0" … "Mode7", "StuntDriver", "SuperDriver", "Padlock", each also with
// "/Gray" appended; null for any other name.
std::shared_ptr<engine::Texture> paintPicture(const std::string& name);

} // namespace game
