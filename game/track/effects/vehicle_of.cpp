/*
 * Maps a collider to the object of its attached body, or to its own object without one, and tests
 * for the player's tag on either the collider's object or that vehicle.
 */
#include "game/track/effects/vehicle_of.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

engine::GameObject& vehicleOf(engine::Collider& c) {
    if (engine::Rigidbody* rb = c.attachedRigidbody()) return rb->gameObject();
    return c.gameObject();
}

bool isPlayerVehicle(engine::Collider& c) {
    return c.gameObject().compareTag("Player") || vehicleOf(c).compareTag("Player");
}

} // namespace game
