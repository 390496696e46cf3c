// Ray casts and overlap queries, and the static Physics facade.
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using namespace physics_detail;

// ---- queries ----------------------------------------------------------------------------------

namespace {

bool layerOk(const ColliderState& cs, int mask) {
    // A layer outside 0 to 31 never matches, not even with kAllLayers, which also keeps the shift
    // defined. Layer 2 gives bit 4, the one bit that kDefaultRaycastLayers leaves out.
    const int layer = cs.owner->gameObject().layer();
    return layer >= 0 && layer < 32 && (uint32_t(mask) & (1u << uint32_t(layer))) != 0;
}

// Bullet casts rays at boxes iteratively, with an error that grows with the box (a fifth of a metre
// on a 2 km ground slab, enough to lift a car off its wheels). Boxes get an exact slab test instead.
bool exactBoxHit(const btCollisionObject* o, int child, const btVector3& from, const btVector3& to, btScalar& fraction,
                 btVector3& normal, bool& isBox) {
    // There are three outcomes: true is a hit, false with isBox set is a definite miss on a box,
    // and false with isBox clear means the shape is not a box and Bullet's own result stands.
    const btCollisionShape* shape = o->getCollisionShape();
    btTransform T = o->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* comp = static_cast<const btCompoundShape*>(shape);
        if (child < 0 || child >= comp->getNumChildShapes()) return (isBox = false);
        T = T * comp->getChildTransform(child);
        shape = comp->getChildShape(child);
    }
    isBox = shape->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (!isBox) return false;
    const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform inv = T.inverse();
    // In the box's frame the faces line up with the axes. `d` is left unnormalised, so t runs from
    // 0 at `from` to 1 at `to`, the same scale as Bullet's hit fraction.
    const btVector3 a = inv * from, b = inv * to, d = b - a;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero. It misses if it runs
        // outside them, and otherwise this axis sets no limit.
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        // Entry and exit fractions for one axis. With half extent 1, a = -5 and d = 10, tn is 0.4
        // and tf is 0.6, and s = -1 gives the normal of the -1 face, which looks back at the ray
        // start. A ray going the other way swaps the two and flips the sign.
        btScalar tn = (-h[i] - a[i]) / d[i], tf = (h[i] - a[i]) / d[i];
        btScalar s = -1;
        if (tn > tf) {
            std::swap(tn, tf);
            s = 1;
        }
        // The latest entry over the three axes is where the ray gets into the box, and its axis
        // supplies the normal.
        if (tn > t0) {
            t0 = tn;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, tf);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;   // starts inside: rays report no hit from within a shape
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = t0;
    normal = T.getBasis() * n;
    return true;
}

// Keeps the nearest accepted hit of one ray; `best` stays null on a miss. `from` and `to` must be
// the same points that are given to rayTest, because exactBoxHit computes its fractions from them.
struct RayFilter final : btCollisionWorld::RayResultCallback {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    int mask = Physics::kAllLayers;
    bool hitTriggers = false;
    const BodyState* ignore = nullptr;
    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};
    int triangle = -1;   // Bullet's triangle number when the best hit is on a triangle mesh

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // User index 2 carries the body id on the body and on the triggers riding on it, so
        // ignoring a body skips both.
        if (ignore && o->getUserIndex2() == ignore->id) return false;
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound this number is the child index, and for a triangle mesh it is the
        // triangle. Without shape info it is -1.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = colliderOf(r.m_collisionObject, index);
        // Returning the unchanged fraction rejects the hit without shortening the ray, so
        // colliders behind it can still be found.
        if (!cs || !layerOk(*cs, mask) || (cs->trigger && !hitTriggers)) return m_closestHitFraction;
        btScalar fraction = r.m_hitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        bool isBox = false;
        btScalar exactF;
        btVector3 exactN;
        if (exactBoxHit(r.m_collisionObject, index, from, to, exactF, exactN, isBox)) {
            fraction = exactF;
            n = exactN;
        } else if (isBox) {
            return m_closestHitFraction;   // a graze the iterative test made up
        }
        // Checked again because the exact box fraction can lie farther away than the one Bullet
        // reported, and behind a hit already kept.
        if (fraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = fraction;
        m_collisionObject = r.m_collisionObject;
        best = cs;
        normal = n;
        triangle = -1;
        // Recorded only for a standalone triangle mesh, since on a body the same field holds a
        // child index.
        if (r.m_localShapeInfo && r.m_collisionObject->getUserIndex() == kColliderObject &&
            r.m_collisionObject->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
            triangle = r.m_localShapeInfo->m_triangleIndex;
        return fraction;
    }
};

struct OverlapCollect final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    int mask = Physics::kAllLayers;
    bool hitTriggers = true;
    std::vector<ColliderState*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports points that are close but still apart; a positive distance means no
        // touch.
        if (cp.getDistance() > 0) return 0;
        // Bullet may put the probe on either side, so the collider is read from the other one.
        const bool first = w0->getCollisionObject() == probe;
        ColliderState* cs = first ? colliderOf(w1->getCollisionObject(), i1) : colliderOf(w0->getCollisionObject(), i0);
        if (!cs || !layerOk(*cs, mask) || (cs->trigger && !hitTriggers)) return 0;
        // One collider can give several contact points, but it is listed once.
        if (std::find(found.begin(), found.end(), cs) == found.end()) found.push_back(cs);
        return 0;
    }
};

bool validTriangle(const MeshData& m, size_t t) {
    // Checks only the vertex numbers, so the caller must keep t below indices.size() / 3.
    const size_t n = m.vertices.size();
    return m.indices[3 * t] < n && m.indices[3 * t + 1] < n && m.indices[3 * t + 2] < n;
}

// Weights of the triangle's corners at p (p projected onto its plane); false for a degenerate one.
bool barycentric(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, Vec3& out) {
    // Solves p - a = v·(b - a) + w·(c - a) through dot products. With a = (0,0,0), b = (1,0,0), c
    // = (0,1,0) and p = (0.25,0.5,0), v is 0.25 and w is 0.5, so the weights are (0.25, 0.25,
    // 0.5).
    const Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    const float den = d00 * d11 - d01 * d01;
    // Written as a negated comparison so that a NaN is turned down as well.
    if (!(std::fabs(den) > 1e-12f)) return false;
    const float v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
    out = Vec3(1 - v - w, v, w);
    return true;
}

// Fills the triangle, corner weights and texture coordinate of a hit on a triangle-mesh collider.
// Bullet numbers the triangles it was given, and the shape builder leaves out triangles with
// indices past the vertices, so its number is the mesh's own unless such triangles came before.
void resolveMeshHit(const ColliderState& cs, int bulletTriangle, RaycastHit& hit) {
    const auto* mc = dynamic_cast<const MeshCollider*>(cs.owner);
    if (!mc || !mc->mesh() || bulletTriangle < 0) return;
    const MeshData& m = *mc->mesh();
    const size_t count = m.indices.size() / 3;
    size_t t = size_t(bulletTriangle);
    bool shifted = false;
    // Looks for a left-out triangle up to and including t; without one, Bullet's number is already
    // right.
    for (size_t i = 0; i < std::min(t + 1, count) && !shifted; ++i) shifted = !validTriangle(m, i);
    if (shifted) {
        // Counts valid triangles until Bullet's number is reached. If triangle 1 of 0, 1, 2 was
        // left out, Bullet's 1 is the second valid one, so t becomes 2. If there is no match, t
        // ends at `count` and the check below returns.
        size_t valid = 0;
        for (t = 0; t < count; ++t)
            if (validTriangle(m, t) && valid++ == size_t(bulletTriangle)) break;
    }
    if (t >= count || !validTriangle(m, t)) return;
    // The shape's frame as the builder made it: the object's pose with its scale baked into the points.
    const Transform& tr = cs.owner->transform();
    // Absolute scale, as in buildShape; otherwise a mirrored object would give corners that differ
    // from the shape that was hit.
    const Vec3 s = glm::abs(tr.lossyScale());
    const Quat rot = tr.rotation();
    const Vec3 pos = tr.position();
    const uint32_t i0 = m.indices[3 * t], i1 = m.indices[3 * t + 1], i2 = m.indices[3 * t + 2];
    auto world = [&](uint32_t i) { return pos + rot * (m.vertices[i] * s); };
    Vec3 w;
    // Leaves the hit with the cleared mesh fields that raycast set beforehand.
    if (!barycentric(hit.point, world(i0), world(i1), world(i2), w)) return;
    hit.triangleIndex = int(t);
    hit.barycentricCoordinate = w;
    if (m.uvs.size() == m.vertices.size()) hit.textureCoord = m.uvs[i0] * w.x + m.uvs[i1] * w.y + m.uvs[i2] * w.z;
}

bool resolveTriggers(TriggerQuery q, bool global) {
    return q == TriggerQuery::Collide || (q == TriggerQuery::UseGlobal && global);
}

} // namespace

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& dir, float maxDistance, RaycastHit& hit, int layerMask,
                           TriggerQuery triggers, const Rigidbody* ignore) {
    const float len = glm::length(dir);
    // The negated comparisons also refuse NaN. On every false return `hit` is left untouched.
    if (!(len > 1e-8f) || !(maxDistance > 0)) return false;
    // The ray needs a finite end point, so an infinite distance becomes a million units.
    const float reach = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    const Vec3 to = from + dir / len * reach;
    RayFilter cb;
    cb.from = bt(from);
    cb.to = bt(to);
    cb.mask = layerMask;
    cb.hitTriggers = resolveTriggers(triggers, queriesHitTriggers);
    cb.ignore = ignore ? Access::state(*ignore) : nullptr;
    impl_->world->rayTest(bt(from), bt(to), cb);
    if (!cb.best) return false;
    // The fraction is of the whole reach: 0.2 along a 50 unit ray is a distance of 10, whatever
    // the length of `dir`.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = from + dir / len * hit.distance;
    hit.normal = glm::normalize(gv(cb.normal));
    hit.collider = cb.best->owner;
    // Cleared because the caller may reuse a RaycastHit that still holds an earlier mesh hit.
    hit.triangleIndex = -1;
    hit.barycentricCoordinate = Vec3(0);
    hit.textureCoord = Vec2(0);
    if (cb.triangle >= 0) resolveMeshHit(*cb.best, cb.triangle, hit);
    return true;
}

// ---- Physics facade ---------------------------------------------------------------------------

Vec3 Physics::gravity() { return PhysicsWorld::current().gravity(); }
void Physics::setGravity(const Vec3& g) { PhysicsWorld::current().setGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::current().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool on) { PhysicsWorld::current().queriesHitTriggers = on; }
void Physics::syncTransforms() { PhysicsWorld::current().sync(); }

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                      TriggerQuery triggers) {
    PhysicsWorld& w = PhysicsWorld::current();
    // The world's own raycast does not sync, so this is where transform edits made since the last
    // step become visible to the query.
    w.sync();
    return w.raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      TriggerQuery triggers) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, int layerMask, TriggerQuery triggers) {
    PhysicsWorld& w = PhysicsWorld::current();
    w.sync();
    // A zero or negative radius becomes a tiny sphere, which acts as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world; contactTest only borrows it and the sphere, so both
    // can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    OverlapCollect cb;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.hitTriggers = resolveTriggers(triggers, w.queriesHitTriggers);
    w.bulletWorld()->contactTest(&probe, cb);
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderState* cs : cb.found) out.push_back(cs->owner);
    // Bullet's order depends on its broadphase tree, and sorting by id makes the result
    // repeatable.
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });
    return out;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

} // namespace engine
