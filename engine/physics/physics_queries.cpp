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
    const int layer = cs.owner->gameObject().layer();
    return layer >= 0 && layer < 32 && (uint32_t(mask) & (1u << uint32_t(layer))) != 0;
}

// Bullet casts rays at boxes iteratively, with an error that grows with the box (a fifth of a metre
// on a 2 km ground slab, enough to lift a car off its wheels). Boxes get an exact slab test instead.
bool exactBoxHit(const btCollisionObject* o, int child, const btVector3& from, const btVector3& to, btScalar& fraction,
                 btVector3& normal, bool& isBox) {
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
    const btVector3 a = inv * from, b = inv * to, d = b - a;
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        btScalar tn = (-h[i] - a[i]) / d[i], tf = (h[i] - a[i]) / d[i];
        btScalar s = -1;
        if (tn > tf) {
            std::swap(tn, tf);
            s = 1;
        }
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

struct RayFilter final : btCollisionWorld::RayResultCallback {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    int mask = Physics::kAllLayers;
    bool hitTriggers = false;
    const BodyState* ignore = nullptr;
    ColliderState* best = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ignore && o->getUserIndex2() == ignore->id) return false;
        if (!hitTriggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* cs = colliderOf(r.m_collisionObject, index);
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
        if (fraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = fraction;
        m_collisionObject = r.m_collisionObject;
        best = cs;
        normal = n;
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
        if (cp.getDistance() > 0) return 0;
        const bool first = w0->getCollisionObject() == probe;
        ColliderState* cs = first ? colliderOf(w1->getCollisionObject(), i1) : colliderOf(w0->getCollisionObject(), i0);
        if (!cs || !layerOk(*cs, mask) || (cs->trigger && !hitTriggers)) return 0;
        if (std::find(found.begin(), found.end(), cs) == found.end()) found.push_back(cs);
        return 0;
    }
};

bool resolveTriggers(TriggerQuery q, bool global) {
    return q == TriggerQuery::Collide || (q == TriggerQuery::UseGlobal && global);
}

} // namespace

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& dir, float maxDistance, RaycastHit& hit, int layerMask,
                           TriggerQuery triggers, const Rigidbody* ignore) {
    const float len = glm::length(dir);
    if (!(len > 1e-8f) || !(maxDistance > 0)) return false;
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
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = from + dir / len * hit.distance;
    hit.normal = glm::normalize(gv(cb.normal));
    hit.collider = cb.best->owner;
    return true;
}

// ---- Physics facade ---------------------------------------------------------------------------

Vec3 Physics::gravity() { return PhysicsWorld::get().gravity(); }
void Physics::setGravity(const Vec3& g) { PhysicsWorld::get().setGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::get().queriesHitTriggers; }
void Physics::setQueriesHitTriggers(bool on) { PhysicsWorld::get().queriesHitTriggers = on; }
void Physics::syncTransforms() { PhysicsWorld::get().sync(); }

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, int layerMask,
                      TriggerQuery triggers) {
    PhysicsWorld& w = PhysicsWorld::get();
    w.sync();
    return w.raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      TriggerQuery triggers) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, int layerMask, TriggerQuery triggers) {
    PhysicsWorld& w = PhysicsWorld::get();
    w.sync();
    btSphereShape sphere(std::max(radius, 1e-4f));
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
    std::sort(out.begin(), out.end(), [](Collider* a, Collider* b) { return a->instanceId() < b->instanceId(); });
    return out;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

} // namespace engine
