/*
 * Turns the object by 360 * var * step degrees: var 1 at 0.02 s gives 7.2.
 */
#include "game/track/rotation2.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

void Rotation2::DoPhysicsStep() { transform().rotate(Vec3(0, 360.0f * var * Time::fixedDeltaTime(), 0)); }

void Rotation2::reflect(TypeInfo<Rotation2>& t) { t.field("var", &Rotation2::var); }

} // namespace game
