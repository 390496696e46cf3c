/*
 * Turns the object by a negative angle: var 0.2 at 0.02 s gives -1.44 degrees.
 */
#include "game/track/rotation3.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

void Rotation3::DoPhysicsStep() { transform().rotate(Vec3(0, -360.0f * var * Time::fixedDeltaTime(), 0)); }

void Rotation3::reflect(TypeInfo<Rotation3>& t) { t.field("var", &Rotation3::var); }

} // namespace game
