/*
 * Gives the reflection system the string names of the physics enums and component classes, enums
 * first, then each class paired with its base.
 */
#include "engine/physics/register.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

void registerPhysicsTypes() {
    // These numbers are literals, so the compiler won't notice if ForceMode is reordered; keep
    // them in step by hand.
    reflectEnum<ForceMode>({{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
    using RC = RigidbodyConstraints;
    // Values are cast from the enum itself, so renumbering carries over, but a new or renamed
    // enumerator needs its row edited here.
    reflectEnum<RC>({{"None", int(RC::None)},
                     {"FreezePositionX", int(RC::FreezePositionX)},
                     {"FreezePositionY", int(RC::FreezePositionY)},
                     {"FreezePositionZ", int(RC::FreezePositionZ)},
                     {"FreezeRotationX", int(RC::FreezeRotationX)},
                     {"FreezeRotationY", int(RC::FreezeRotationY)},
                     {"FreezeRotationZ", int(RC::FreezeRotationZ)},
                     {"FreezePosition", int(RC::FreezePosition)},
                     {"FreezeRotation", int(RC::FreezeRotation)},
                     {"FreezeAll", int(RC::FreezeAll)}});
    Reflection::registerClass<Rigidbody, Behaviour>("Rigidbody");
    // Comes ahead of the four shapes, which name Collider rather than Behaviour as their base.
    Reflection::registerClass<Collider, Behaviour>("Collider");
    Reflection::registerClass<BoxCollider, Collider>("BoxCollider");
    Reflection::registerClass<SphereCollider, Collider>("SphereCollider");
    Reflection::registerClass<CapsuleCollider, Collider>("CapsuleCollider");
    Reflection::registerClass<MeshCollider, Collider>("MeshCollider");
}

} // namespace engine
