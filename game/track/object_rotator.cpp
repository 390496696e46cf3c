/*
 * Turns the object by RotationAxis on each call of DoPhysicsStep, without scaling by elapsed time.
 */
#include "game/track/object_rotator.hpp"

#include "engine/core/game_object.hpp"

namespace game {

void ObjectRotator::DoPhysicsStep() { transform().rotate(RotationAxis); }

void ObjectRotator::reflect(TypeInfo<ObjectRotator>& t) { t.field("RotationAxis", &ObjectRotator::RotationAxis); }

} // namespace game
