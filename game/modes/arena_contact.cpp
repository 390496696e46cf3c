/*
 * Resolves a trigger contact to one object, treating "Untagged" like an empty tag and keeping the
 * collider's own object when no rigidbody is attached.
 */
#include "game/modes/arena_contact.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

engine::GameObject& arenaVisitor(engine::Collider& other) {
    engine::GameObject& g = other.gameObject();
    if (!g.tag().empty() && g.tag() != "Untagged") return g;
    engine::Rigidbody* rb = other.attachedRigidbody();
    return rb ? rb->gameObject() : g;
}

} // namespace game
