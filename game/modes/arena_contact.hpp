#pragma once
// Who touched an arena trigger: the collider's own object when it is tagged, else the body it is a
// part of (a vehicle's colliders sit on untagged children of the tagged vehicle).
namespace engine {
class Collider;
class GameObject;
} // namespace engine

namespace game {

engine::GameObject& arenaVisitor(engine::Collider& other);

} // namespace game
