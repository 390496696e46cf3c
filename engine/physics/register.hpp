#pragma once

namespace engine {
// Registers Rigidbody and the colliders with reflection (safe to call more than once).
void registerPhysicsTypes();
}
