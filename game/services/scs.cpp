/*
 * Moves its object to the player every frame and adds a turn scaled by frame time; without a
 * player it does neither.
 */
#include "game/services/scs.hpp"

namespace game {

void SCS::update() {
    if (!Player) return;
    transform().setPosition(Player->position());
    // With CloudsSpeed at 3, a frame of 0.02 s turns the layer by 0.06 degrees.
    transform().rotate({0.0f, CloudsSpeed * Time::deltaTime(), 0.0f}, true);
}

void SCS::reflect(TypeInfo<SCS>& t) { t.field("Player", &SCS::Player).field("CloudsSpeed", &SCS::CloudsSpeed); }

} // namespace game
