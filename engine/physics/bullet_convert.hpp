#pragma once
// Conversions between the engine's math types and Bullet's, and from Bullet objects back to colliders.
// A private header: only the .cpp files of the physics module and of the vehicle kit (which drives
// Bullet's raycast vehicle) include it, so no public header of either pulls in Bullet.
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"

namespace engine::physics_detail {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 gv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat gq(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

struct ColliderState;
// The collider a Bullet object (or the child shape `index` of a body's compound) stands for.
ColliderState* colliderOf(const btCollisionObject* o, int index);

} // namespace engine::physics_detail
