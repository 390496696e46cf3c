#pragma once
// Showing and hiding scene objects through references that may be empty (a field the scene left
// unset): an empty reference is skipped, never a crash.
#include "engine/core/object.hpp"

namespace engine {
class GameObject;
}

namespace game {

void show(const engine::Ref<engine::GameObject>& g, bool on);
bool shown(const engine::Ref<engine::GameObject>& g);   // set active itself (its parents aside)

} // namespace game
