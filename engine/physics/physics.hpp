#pragma once
// World queries and settings. Layer masks select GameObject layers (bit n = layer n).
#include <limits>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    // On a triangle-mesh collider (static, not convex): the triangle hit (three indices from
    // 3 * triangleIndex), where on it (weights of its three corners) and the texture coordinate
    // there, from the mesh's uvs (zero without uvs). Elsewhere triangleIndex is -1 and both are zero.
    int triangleIndex = -1;
    Vec3 barycentricCoordinate{0};
    Vec2 textureCoord{0};
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// Whether a query sees trigger volumes.
enum class TriggerQuery { UseGlobal, Ignore, Collide };

class Physics {
public:
    static constexpr int kAllLayers = ~0;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    // What TriggerQuery::UseGlobal means (default true).
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);

    // The nearest collider along the ray within maxDistance; `direction` need not be normalised.
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        int layerMask = kDefaultRaycastLayers, TriggerQuery triggers = TriggerQuery::UseGlobal);
    static bool raycast(const Vec3& origin, const Vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kDefaultRaycastLayers, TriggerQuery triggers = TriggerQuery::UseGlobal);
    // Colliders touching or inside the sphere, each once, in a stable order.
    static std::vector<Collider*> overlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                                TriggerQuery triggers = TriggerQuery::UseGlobal);
    // Applies pending transform changes and collider edits to the world now (queries and the
    // fixed step do it on their own).
    static void syncTransforms();
};

} // namespace engine
