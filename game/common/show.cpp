/*
 * Switches and reads an object's own active flag through references.
 */
#include "game/common/show.hpp"

#include "engine/core/game_object.hpp"

namespace game {

void show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

// An empty reference reads as hidden.
bool shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }

} // namespace game
