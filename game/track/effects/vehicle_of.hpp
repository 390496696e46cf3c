#pragma once
// Which vehicle a collider belongs to: the object of the body it is a part of (a vehicle's colliders
// sit on child objects), else its own object.
namespace engine {
class Collider;
class GameObject;
} // namespace engine

namespace game {

engine::GameObject& vehicleOf(engine::Collider& c);
// The collider's vehicle is tagged "Player".
bool isPlayerVehicle(engine::Collider& c);

} // namespace game
