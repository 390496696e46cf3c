#pragma once
// The heads-up display's drawn icons (engine/render/icons.hpp, as "Sprites/Icons/<name>"): an icon is
// an image that takes no touches, so it never covers the control it sits on.
#include <string>

#include "tools/levelgen/scene_build.hpp"

namespace levelgen {

Image* hudIcon(GameObject* parent, const std::string& icon, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour = 0xffffff);
// An icon in the upper part of a button with a short caption under it, so no control is told apart
// by its colour alone; the button's own text label is removed.
void iconButton(GameObject* button, const std::string& icon, const std::string& caption);

} // namespace levelgen
