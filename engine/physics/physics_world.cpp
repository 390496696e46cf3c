/*
 * Keeps a Bullet world in step with the game's colliders, rigidbodies and transforms. Component
 * calls mostly just set dirty flags; syncStructure then builds shapes and bodies, and syncPoses
 * carries transform edits into Bullet. A fixed step syncs, runs actions, simulates, writes poses
 * back and sends contact messages, in that order. Transform versions stored in seenVersion
 * separate the engine's own writes from edits by game code. Replaced shapes wait in shapeGraveyard
 * until nothing in Bullet points at them.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/time_state.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_state.hpp"

namespace engine {

using namespace physics_detail;

namespace {


bool nearlyEqual(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
// The absolute value is needed because q and -q are the same rotation. The dot product is the
// cosine of half the angle, so the default eps treats turns below about half a degree as equal.
bool nearlyEqual(const Quat& a, const Quat& b, float eps = 1e-5f) {
    return std::fabs(glm::dot(a, b)) >= 1.0f - eps;
}

// Pairs in the broadphase: groups and masks, and never a body with the triggers riding on it.
struct OverlapFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // Id 0 means no body, so two static pieces are not matched here; the group masks above
        // keep those apart.
        const int b0 = o0->getUserIndex2(), b1 = o1->getUserIndex2();
        return !(b0 != 0 && b0 == b1);
    }
};

// Linear damping per second ("drag") as Bullet's per-step retention factor, so that each step
// divides velocity by (1 + drag·dt).
float dragToDamping(float drag) {
    // Bullet multiplies velocity by (1 - damping)^dt each step, so the wanted factor is raised to
    // -1/dt. With drag 1 and dt 0.02, 1.02^-50 is about 0.37 and the damping 0.63; over one step
    // 0.37^0.02 is about 0.98, which is 1 / 1.02.
    if (!(drag > 0)) return 0.0f;
    const float dt = std::max(Time::fixedDeltaTime(), 1e-4f);
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Serves only as a weight when rebuildBody averages the centre of mass, so the ratios between a
// body's solids are what counts. A mesh has the fixed weight 1.
float shapeVolume(const ShapeDesc& d, const Vec3& s) {
    switch (d.type) {
        case ShapeDesc::Type::Box: return std::fabs(d.size.x * s.x * d.size.y * s.y * d.size.z * s.z);
        case ShapeDesc::Type::Sphere: {
            const float r = d.radius * std::max({s.x, s.y, s.z});
            return 4.18879f * r * r * r;
        }
        case ShapeDesc::Type::Capsule: {
            const float r = d.radius, h = d.height;
            return 3.14159f * r * r * std::max(h - 2 * r, 0.0f) + 4.18879f * r * r * r;
        }
        case ShapeDesc::Type::Mesh: return 1.0f;
    }
    return 1.0f;
}

} // namespace

// Defined here because the unique_ptr members need the complete Bullet types, which the header
// only declares.
ColliderState::~ColliderState() = default;
BodyState::~BodyState() = default;

// ---- lifetime ---------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    // Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms (4.5 MB, made
    // up front); a run of the game has a few dozen at most, and past the pool Bullet takes more from
    // the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    m.config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m.dispatcher = std::make_unique<btCollisionDispatcher>(m.config.get());
    m.broadphase = std::make_unique<btDbvtBroadphase>();
    m.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m.world = std::make_unique<btDiscreteDynamicsWorld>(m.dispatcher.get(), m.broadphase.get(), m.solver.get(),
                                                        m.config.get());
    m.world->setGravity(bt(m.gravity));
    // Static pieces keep their bounds until they are moved (syncPoses refreshes those).
    m.world->setForceUpdateAllAabbs(false);
    m.filter = std::make_unique<OverlapFilter>();
    // Bullet keeps a raw pointer to the filter, so Impl has to own it for as long as the world
    // exists.
    m.world->getPairCache()->setOverlapFilterCallback(m.filter.get());
    Engine& e = Engine::current();
    e.addHook(Phase::FixedStep, [this] { step(Time::fixedDeltaTime()); });
    m.lateHook = e.addHook(Phase::LateFrame, [this] { impl_->lateFrame(); });
}

PhysicsWorld::~PhysicsWorld() {
    Impl& m = *impl_;
    // Bodies go first: this frees their colliders and takes riding triggers out of the world,
    // leaving standalone pieces for the next loop. Components may outlive the world, so their
    // state pointers are nulled before the states are freed.
    for (auto& b : m.bodies) m.teardownBody(*b);
    for (auto& cs : m.colliders) {
        m.detachCollider(*cs);
        if (cs->owner) Access::state(*cs->owner) = nullptr;
    }
    for (auto& b : m.bodies)
        if (b->owner) Access::state(*b->owner) = nullptr;
    // The world refers to the dispatcher, broadphase, solver and filter, so it is destroyed before
    // them.
    m.world.reset();
}

PhysicsWorld& PhysicsWorld::current() { return Engine::current().service<PhysicsWorld>(); }

// Gives null instead of failing when there is no engine or no physics service, unlike current(),
// which returns a reference.
PhysicsWorld* PhysicsWorld::find() {
    Engine* e = Engine::tryCurrent();
    return e ? e->findService<PhysicsWorld>() : nullptr;
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
    Impl& m = *impl_;
    m.gravity = g;
    m.world->setGravity(bt(g));   // bodies that ignore gravity are flagged and keep zero
    // Bullet's own call passes over sleeping bodies. This loop sets them too and wakes them, so
    // that a resting body reacts to the new direction.
    for (auto& b : m.bodies)
        if (b->rb && b->owner->useGravity() && !b->owner->isKinematic()) {
            b->rb->setGravity(bt(g));
            b->rb->activate(true);
        }
}

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return impl_->world.get(); }

btRigidBody* PhysicsWorld::bulletBody(Rigidbody& rb) {
    BodyState* st = Access::state(rb);
    if (!st) return nullptr;
    // Builds the Bullet body if the component was only just registered. The state is read again
    // afterwards, and the result is still null when there is none.
    impl_->syncStructure();
    st = Access::state(rb);
    return st ? st->rb.get() : nullptr;
}

uint64_t PhysicsWorld::bodyGeneration(const Rigidbody& rb) const {
    const BodyState* st = Access::state(rb);
    // Generations start at 1, so 0 means that no Bullet body exists yet. The number changes when a
    // new btRigidBody is created and not on rebuilds, so a holder of a body pointer can compare
    // it.
    return st && st->rb ? st->generation : 0;
}

void PhysicsWorld::attachAction(Rigidbody& rb, btActionInterface* action) {
    BodyState* st = Access::state(rb);
    if (!st || !action) return;
    // Removing it from every body first keeps an action from running twice in a step or staying
    // with its previous body. The list does not own the action.
    detachAction(action);
    st->actions.push_back(action);
}

void PhysicsWorld::detachAction(btActionInterface* action) {
    for (auto& b : impl_->bodies) {
        auto& a = b->actions;
        auto it = std::find(a.begin(), a.end(), action);
        if (it != a.end()) a.erase(it);
    }
}

// ---- component bookkeeping --------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    Impl& m = *impl_;
    // A second registration is ignored. Only the record is made here; the shape and the Bullet
    // object follow in the next syncStructure.
    if (Access::state(c)) return;
    auto cs = std::make_unique<ColliderState>();
    cs->owner = &c;
    Access::state(c) = cs.get();
    m.colliders.push_back(std::move(cs));
    m.structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    Impl& m = *impl_;
    ColliderState* cs = Access::state(c);
    if (!cs) return;
    // Pairs are queued before the collider leaves, so the other side still gets an exit for a
    // contact that will not show up in later steps.
    m.endPairsOf(c);
    m.detachCollider(*cs);
    // A body's compound may still point at the shape until its next rebuild.
    if (cs->shape) m.shapeGraveyard.push_back(std::move(cs->shape));
    if (cs->hullShape) m.shapeGraveyard.push_back(std::move(cs->hullShape));
    auto it = std::find_if(m.colliders.begin(), m.colliders.end(), [cs](auto& p) { return p.get() == cs; });
    // Holds the state until this function returns. Its collision object has already left the world
    // through detachCollider, so nothing in Bullet refers to it when it is freed.
    std::unique_ptr<ColliderState> owned = std::move(*it);
    m.colliders.erase(it);
    Access::state(c) = nullptr;
    // A collider on its way out reports its exits now, while the other side can still be told who left.
    if (c.isDestroying() || c.gameObject().isDestroying()) m.flushExits(&c);
}

// Reports exits that an earlier removeCollider left in the queue, while the references in those
// pairs can still be resolved.
void PhysicsWorld::colliderDestroyed(Collider& c) { impl_->flushExits(&c); }

void PhysicsWorld::colliderChanged(Collider& c) {
    if (ColliderState* cs = Access::state(c)) {
        cs->shapeDirty = true;
        impl_->structureDirty = true;
    }
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    Impl& m = *impl_;
    if (Access::state(rb)) return;
    auto b = std::make_unique<BodyState>();
    b->owner = &rb;
    // Ids start at 1 because 0 in user index 2 marks an object without a body.
    b->id = m.nextBodyId++;
    Access::state(rb) = b.get();
    m.bodies.push_back(std::move(b));
    // Colliders below may now belong to this body.
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>(true))
        if (ColliderState* cs = Access::state(*c)) cs->attachDirty = true;
    m.structureDirty = true;
    // The new body may sit above or below others in the hierarchy, so the parents-first order has
    // to be worked out again.
    m.bodyOrderDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyState* st = Access::state(rb);
    if (!st) return;
    // The velocities are kept on the component, and rebuildBody gives them to the new Bullet body
    // if this one is registered again.
    if (st->rb) {
        Access::storedVelocity(rb) = gv(st->rb->getLinearVelocity());
        Access::storedAngularVelocity(rb) = gv(st->rb->getAngularVelocity());
    }
    m.teardownBody(*st);
    auto it = std::find_if(m.bodies.begin(), m.bodies.end(), [st](auto& p) { return p.get() == st; });
    std::unique_ptr<BodyState> owned = std::move(*it);
    m.bodies.erase(it);
    Access::state(rb) = nullptr;
    // Parked with the other old shapes. The colliders that teardownBody released look for another
    // body above them in the next syncStructure, or become static.
    if (owned->compound) m.shapeGraveyard.push_back(std::move(owned->compound));
    m.structureDirty = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& rb) {
    if (BodyState* st = Access::state(rb)) {
        st->propsDirty = true;
        impl_->structureDirty = true;
    }
}

// ---- structure --------------------------------------------------------------------------------

void PhysicsWorld::Impl::teardownBody(BodyState& b) {
    // Only the links are dropped, since the actions belong to whoever attached them.
    b.actions.clear();
    for (ColliderState* cs : b.solids) {
        cs->body = nullptr;
        cs->attachDirty = true;
    }
    // A trigger has its own collision object carrying this body's id, so it must leave the world
    // until it is added again with the right one. Solids live in the compound and go with the
    // body.
    for (ColliderState* cs : b.triggers) {
        if (cs->object && cs->inWorld) {
            world->removeCollisionObject(cs->object.get());
            cs->inWorld = false;
        }
        cs->body = nullptr;
        cs->attachDirty = true;
    }
    b.solids.clear();
    b.triggers.clear();
    if (b.rb && b.inWorld) world->removeRigidBody(b.rb.get());
    b.inWorld = false;
    // Makes the next syncStructure visit the colliders marked attachDirty above.
    structureDirty = true;
}

void PhysicsWorld::Impl::detachCollider(ColliderState& cs) {
    if (cs.object && cs.inWorld) {
        world->removeCollisionObject(cs.object.get());
        cs.inWorld = false;
    }
    if (BodyState* b = cs.body) {
        // The list is chosen by the trigger flag the collider was attached with, so syncStructure
        // must call this before it stores a new value in cs.trigger.
        auto& list = cs.trigger ? b->triggers : b->solids;
        list.erase(std::remove(list.begin(), list.end(), &cs), list.end());
        // The compound still has the child until rebuildBody replaces it. Triggers are not in the
        // compound, so losing one needs no rebuild.
        if (!cs.trigger) b->shapeDirty = true;
        cs.body = nullptr;
        structureDirty = true;
    }
}

namespace {

BodyState* findBody(Collider& c) {
    // The nearest rigidbody wins, starting with the collider's own object. One without a BodyState
    // is not registered and is passed over, so the search goes on upwards.
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (BodyState* st = Access::state(*rb)) return st;
    return nullptr;
}

// The world pose of a collider's shape (its centre offset included).
void shapeWorldPose(const ColliderState& cs, const ShapeDesc& d, Vec3& pos, Quat& rot) {
    const Transform& t = cs.owner->transform();
    pos = t.transformPoint(d.center);
    rot = t.rotation();
}

} // namespace

void PhysicsWorld::Impl::buildShape(ColliderState& cs) {
    // Old shapes may still be in use by a compound or a collision object, so they are parked and
    // not freed here. The caller has to replace those pointers before the graveyard is cleared.
    if (cs.shape) shapeGraveyard.push_back(std::move(cs.shape));
    if (cs.hullShape) shapeGraveyard.push_back(std::move(cs.hullShape));
    const ShapeDesc d = cs.owner->shape();
    // Mirrored objects have negative scale, which Bullet sizes cannot take. syncPoses compares
    // static pieces against this same absolute value.
    const Vec3 s = glm::abs(cs.owner->transform().lossyScale());
    cs.builtScale = s;
    switch (d.type) {
        case ShapeDesc::Type::Box: {
            // Half extents, at least a millimetre, so that a flat box keeps some thickness. A half
            // size of (0.1, 0.5, 0.5) gets the margin 0.02 below, while a half size of 0.2 or more
            // on each side reaches the usual 0.04.
            const Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(bt(half));
            // Keep the rounded margin inside small boxes.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            cs.shape = std::move(box);
            break;
        }
        case ShapeDesc::Type::Sphere:
            // A sphere cannot be stretched, so the largest axis scale sets its radius.
            cs.shape = std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), 1e-3f));
            break;
        case ShapeDesc::Type::Capsule: {
            const int axis = std::clamp(d.direction, 0, 2);
            float radial = 0;
            // The radius follows the larger scale of the two axes across the capsule, and the
            // length follows the scale along it.
            for (int i = 0; i < 3; ++i)
                if (i != axis) radial = std::max(radial, s[i]);
            const float r = std::max(d.radius * radial, 1e-3f);
            // Bullet measures a capsule between the centres of its caps: height 2 with radius 0.5
            // gives 1. A height below twice the radius gives 0, which is a sphere.
            const float h = std::max(d.height * s[axis] - 2 * r, 0.0f);
            if (axis == 0) cs.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 1) cs.shape = std::make_unique<btCapsuleShape>(r, h);
            else cs.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            break;
        }
        case ShapeDesc::Type::Mesh: {
            // An unusable mesh still gets an empty shape, so later code can rely on cs.shape being
            // set.
            const bool usable = d.mesh && d.mesh->indices.size() >= 3 && !d.mesh->vertices.empty();
            if (!usable) {
                cs.shape = std::make_unique<btEmptyShape>();
                break;
            }
            // The hull is built even for a non-convex mesh, because rebuildBody uses it when the
            // collider rides on a body; Bullet's triangle mesh shape is meant for static objects.
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, which then runs once after the last point
            // and not for each of them.
            for (const Vec3& v : d.mesh->vertices) hull->addPoint(bt(v * s), false);
            hull->recalcLocalAabb();
            if (d.convex) {
                cs.shape = std::move(hull);
                break;
            }
            auto tris = std::make_unique<btTriangleMesh>(true, false);
            const auto& vs = d.mesh->vertices;
            const auto& is = d.mesh->indices;
            for (size_t i = 0; i + 2 < is.size(); i += 3) {
                // Leaving a triangle out shifts Bullet's numbering of the later ones.
                // resolveMeshHit undoes this with the same test, so the two must stay alike.
                if (is[i] >= vs.size() || is[i + 1] >= vs.size() || is[i + 2] >= vs.size()) continue;
                tris->addTriangle(bt(vs[is[i]] * s), bt(vs[is[i + 1]] * s), bt(vs[is[i + 2]] * s));
            }
            // A triangle tree cannot be built from nothing, so the hull stands in.
            if (tris->getNumTriangles() == 0) {
                cs.shape = std::move(hull);
                break;
            }
            // The triangle store is only read while building the tree and by collision tests of a
            // shape in the world; an old shape waiting in the graveyard is out of the world already.
            cs.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
            // The mesh shape refers to this triangle store without owning it, so the collider
            // state keeps it.
            cs.meshData = std::move(tris);
            cs.hullShape = std::move(hull);
            break;
        }
    }
    cs.shape->setUserPointer(&cs);
}

void PhysicsWorld::Impl::addStandalone(ColliderState& cs) {
    // The object is reused when a collider is added again. It must be out of the world at this
    // point, which detachCollider sees to.
    if (!cs.object) cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.shape.get());
    o.setUserPointer(&cs);
    o.setUserIndex(kColliderObject);
    o.setUserIndex2(cs.body ? cs.body->id : 0);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cs.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setFriction(cs.owner->friction());
    o.setRestitution(cs.owner->bounciness());
    const ShapeDesc d = cs.owner->shape();
    Vec3 p;
    Quat q;
    shapeWorldPose(cs, d, p, q);
    o.setWorldTransform(bt(p, q));
    o.setInterpolationWorldTransform(bt(p, q));
    // Triggers riding on a body are tested every step; static pieces wait for a moving partner.
    o.forceActivationState(cs.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // A collider with a body gets here only as a trigger, since solids go into the compound. It
    // pairs with everything its filter allows, while static pieces pair only with bodies and their
    // triggers.
    const int group = cs.body ? kBodyTrigger : (cs.trigger ? kStaticTrigger : kStaticSolid);
    world->addCollisionObject(&o, group, cs.body ? kBodyMask : kStaticMask);
    world->updateSingleAabb(&o);
    cs.inWorld = true;
    // Records the pose just used, so syncPoses does not take it for a move by game code.
    cs.seenVersion = cs.owner->transform().version();
}

void PhysicsWorld::Impl::applyProps(BodyState& b) {
    Rigidbody& r = *b.owner;
    btRigidBody& rb = *b.rb;
    // Bullet sorts a body into its lists when it is added, according to static and kinematic
    // flags, so the flags and mass are changed outside the world and the body is added again
    // below.
    if (b.inWorld) world->removeRigidBody(&rb);
    const bool kin = r.isKinematic();
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    // Bullet treats zero mass as immovable. A dynamic body is kept above zero, because a mass of 0
    // would stop it from simulating.
    const float mass = kin ? 0.0f : std::max(r.mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // A body without solids has no shape to take inertia from and gets a tenth of its mass on
        // each axis, so it can still turn: mass 10 gives 1.
        if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(1, 1, 1) * (0.1f * mass);
    }
    rb.setMassProps(mass, inertia);
    rb.updateInertiaTensor();
    rb.setDamping(dragToDamping(r.drag()), dragToDamping(r.angularDrag()));
    const RigidbodyConstraints c = r.constraints();
    using RC = RigidbodyConstraints;
    // A factor of 0 stops the solver from moving the body along that world axis. syncPoses uses
    // the same factors to clear velocity set from outside.
    rb.setLinearFactor(btVector3(hasFlag(c, RC::FreezePositionX) ? 0 : 1, hasFlag(c, RC::FreezePositionY) ? 0 : 1,
                                 hasFlag(c, RC::FreezePositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3(hasFlag(c, RC::FreezeRotationX) ? 0 : 1, hasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                                  hasFlag(c, RC::FreezeRotationZ) ? 0 : 1));
    const bool gravityOn = r.useGravity() && !kin;
    if (gravityOn) rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    float friction = 0.6f, restitution = 0.0f;
    // A Bullet body has one friction and one bounciness, so the first solid speaks for all of
    // them.
    if (!b.solids.empty()) {
        friction = b.solids.front()->owner->friction();
        restitution = b.solids.front()->owner->bounciness();
    }
    rb.setFriction(friction);
    rb.setRestitution(restitution);
    rb.setSleepingThresholds(0.1f, 0.1f);
    if (r.continuousCollision() && b.compound && b.compound->getNumChildShapes() > 0) {
        btVector3 mn, mx;
        b.compound->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = mx - mn;
        // Sizes the sweep from the thinnest side. Bounds of 1 x 1 x 4 give half = 0.5, so a motion
        // of more than 0.25 in a step is swept with a sphere of radius 0.25 that fits inside.
        const float half = 0.5f * std::min({ext.x(), ext.y(), ext.z()});
        rb.setCcdMotionThreshold(half * 0.5f);
        rb.setCcdSweptSphereRadius(half * 0.5f);
    } else {
        rb.setCcdMotionThreshold(0);
        rb.setCcdSweptSphereRadius(0);
    }
    if (kin) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet derives a kinematic body's velocity from the change between this pose and the
        // next, so starting with both equal avoids a false jump.
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
    }
    if (kin || !r.sleepingAllowed()) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // DISABLE_DEACTIVATION survives an ordinary activate call, so it has to be forced off
        // before the body may sleep again.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    world->addRigidBody(&rb, kBodySolid, kBodyMask);
    // The flag alone does not remove an acceleration set earlier, so a body that has just lost
    // gravity needs an explicit zero.
    rb.setGravity(gravityOn ? bt(gravity) : btVector3(0, 0, 0));
    b.inWorld = true;
    b.propsDirty = false;
}

void PhysicsWorld::Impl::rebuildBody(BodyState& b) {
    Rigidbody& r = *b.owner;
    Transform& tr = r.transform();
    const Vec3 objPos = tr.position();
    const Quat objRot = tr.rotation();
    // The stored velocities serve a body that has no Bullet object yet; otherwise the live ones
    // replace them, so a rebuild in mid-flight does not stop the body.
    btVector3 lv = bt(Access::storedVelocity(r)), av = bt(Access::storedAngularVelocity(r));
    if (b.rb) {
        lv = b.rb->getLinearVelocity();
        av = b.rb->getAngularVelocity();
        if (b.inWorld) world->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    const Quat inv = glm::inverse(objRot);
    Vec3 weighted{0};
    float volume = 0;
    for (ColliderState* cs : b.solids) {
        const ShapeDesc d = cs->owner->shape();
        Vec3 p;
        Quat q;
        shapeWorldPose(*cs, d, p, q);
        // The part's pose in the body's object frame. syncPoses compares against it later to
        // notice parts that moved on their own.
        cs->localPos = inv * (p - objPos);
        cs->localRot = inv * q;
        const float v = std::max(shapeVolume(d, cs->builtScale), 1e-6f);
        // Average of the shape centres weighted by volume. Volumes 1 and 3 at x = 0 and x = 4 give
        // (0 + 12) / 4 = 3, and the children then sit at -3 and 1 from the centre of mass.
        weighted += cs->localPos * v;
        volume += v;
    }
    b.com = Access::centerOfMassSet(r) ? Access::centerOfMassSetting(r) : (volume > 0 ? weighted / volume : Vec3(0));
    // The first argument turns on Bullet's tree over the children, used here from nine solids on.
    auto compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, int(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderState* cs = b.solids[i];
        btCollisionShape* shape = cs->hullShape ? cs->hullShape.get() : cs->shape.get();
        compound->addChildShape(bt(cs->localPos - b.com, cs->localRot), shape);
        // Must equal the position in `solids`: colliderOf turns a contact's child index back into
        // a collider that way, and syncPoses moves the child by it.
        cs->childIndex = int(i);
        cs->seenVersion = cs->owner->transform().version();
    }
    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo ci(std::max(r.mass(), 1e-4f), nullptr, compound.get());
        b.rb = std::make_unique<btRigidBody>(ci);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kBodyObject);
        b.rb->setUserIndex2(b.id);
        // Counted only when a new btRigidBody is made. The other branch keeps the object and swaps
        // its shape, so pointers to it stay valid.
        b.generation = nextGeneration++;
    } else {
        b.rb->setCollisionShape(compound.get());
    }
    // By now the body points at the new compound, so the old one can wait for the graveyard to be
    // emptied.
    if (b.compound) shapeGraveyard.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    // Bullet's origin is the centre of mass, not the object's pivot. With com (0, 1, 0) and an
    // unrotated object at the origin, the body sits at (0, 1, 0); writeBack subtracts the same
    // offset.
    const btTransform T = bt(objPos + objRot * b.com, objRot);
    b.rb->setWorldTransform(T);
    b.rb->setInterpolationWorldTransform(T);
    applyProps(b);
    // Done after applyProps, which sets the factors that remove velocity on frozen axes and zeroes
    // a kinematic body.
    if (!r.isKinematic()) {
        b.rb->setLinearVelocity(lv * b.rb->getLinearFactor());
        b.rb->setAngularVelocity(av * b.rb->getAngularFactor());
    }
    world->updateSingleAabb(b.rb.get());
    b.builtScale = tr.lossyScale();
    b.seenVersion = tr.version();
    // Equal old and new poses keep lateFrame from blending in from a place the body has left.
    b.prevPos = b.curPos = objPos;
    b.prevRot = b.curRot = objRot;
    b.shapeDirty = false;
}

void PhysicsWorld::Impl::syncStructure() {
    if (!structureDirty) return;
    // Cleared before the work starts, so a mark set during the pass is still there for the check
    // at the end.
    structureDirty = false;
    for (auto& up : colliders) {
        ColliderState& cs = *up;
        BodyState* want = nullptr;
        const bool wantTrigger = cs.owner->isTrigger();
        if (cs.attachDirty || cs.shapeDirty || wantTrigger != cs.trigger) want = findBody(*cs.owner);
        else continue;
        // Runs while cs.body and cs.trigger still hold the old values, which it needs to find the
        // right list.
        detachCollider(cs);
        if (cs.shapeDirty || !cs.shape) buildShape(cs);
        cs.body = want;
        cs.trigger = wantTrigger;
        cs.attachDirty = cs.shapeDirty = false;
        if (want) {
            if (cs.trigger) want->triggers.push_back(&cs);
            else {
                want->solids.push_back(&cs);
                want->shapeDirty = true;
            }
        }
        // Free colliders and all triggers get their own collision object; a solid on a body is
        // present only as a child of the compound.
        if (!want || cs.trigger) addStandalone(cs);
    }
    for (auto& b : bodies) {
        // rebuildBody ends by applying the properties too, so one of the two calls is enough.
        if (b->shapeDirty || !b->rb) rebuildBody(*b);
        else if (b->propsDirty) applyProps(*b);
    }
    if (bodyOrderDirty) {
        for (auto& b : bodies) {
            int d = 0;
            for (Transform* t = b->owner->transform().parent(); t; t = t->parent()) ++d;
            b->depth = d;
        }
        // Parents write their pose back before their children.
        std::stable_sort(bodies.begin(), bodies.end(), [](auto& x, auto& y) { return x->depth < y->depth; });
        bodyOrderDirty = false;
    }
    // Every compound and collision object that used an old shape has been given its new one by
    // now, so the old shapes can be freed.
    shapeGraveyard.clear();
    // Rebuilds above may have marked more work (a collider leaving its body).
    if (structureDirty) syncStructure();
}

// ---- poses ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncPoses() {
    for (auto& up : bodies) {
        BodyState& b = *up;
        // A body has to be built and in the world first, which is why syncStructure runs before
        // this.
        if (!b.rb || !b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        Rigidbody& r = *b.owner;
        Transform& tr = r.transform();
        const bool kin = r.isKinematic();
        const uint64_t v = tr.version();
        bool childMoved = false;
        // Solids on child objects can be moved apart from the body; a version that differs from
        // the recorded one shows it without comparing poses.
        for (ColliderState* cs : b.solids)
            if (&cs->owner->gameObject() != &r.gameObject() && cs->owner->transform().version() != cs->seenVersion)
                childMoved = true;
        // A requested move takes precedence over an edited transform in the same sync.
        if (b.hasMovePos || b.hasMoveRot) {
            const btTransform& cur = rb.getWorldTransform();
            const Quat q = b.hasMoveRot ? glm::normalize(b.moveRot) : gq(cur.getRotation());
            // Whatever was not requested comes from Bullet's current pose, with the offset to the
            // centre of mass taken off again to get the object's position.
            const Vec3 p = b.hasMovePos ? b.movePos : gv(cur.getOrigin()) - gq(cur.getRotation()) * b.com;
            const btTransform T = bt(p + q * b.com, q);
            rb.setWorldTransform(T);
            // A kinematic body keeps its old interpolation pose, because Bullet works out its
            // speed from the difference and can then push what it touches.
            if (!kin) {
                rb.setInterpolationWorldTransform(T);
                rb.activate(true);
            }
            b.hasMovePos = b.hasMoveRot = false;
            tr.setPositionAndRotation(p, q);
            // The write above changed the version; recording it stops the next sync from reading
            // it as an edit.
            b.seenVersion = tr.version();
            b.prevPos = b.curPos = p;
            b.prevRot = b.curRot = q;
            world->updateSingleAabb(&rb);
        } else if (v != b.seenVersion) {
            // Scale is baked into the shapes, so a new scale means new shapes and a new compound.
            // rebuildBody also takes over the new pose, so nothing is left to do for this body.
            if (!nearlyEqual(tr.lossyScale(), b.builtScale)) {
                for (ColliderState* cs : b.solids) buildShape(*cs);
                rebuildBody(b);
                shapeGraveyard.clear();
                continue;
            }
            const Vec3 p = tr.position();
            const Quat q = tr.rotation();
            const btTransform T = bt(p + q * b.com, q);
            rb.setWorldTransform(T);
            if (!kin) {
                // A teleport: no sweep from the old pose.
                rb.setInterpolationWorldTransform(T);
                rb.activate(true);
            }
            b.seenVersion = v;
            b.prevPos = b.curPos = p;
            b.prevRot = b.curRot = q;
            world->updateSingleAabb(&rb);
            // Also checks the parts, whose versions may have changed along with the body's object;
            // the loop below records them and skips those that did not shift.
            childMoved = true;
        }
        if (childMoved) {
            const Vec3 objPos = tr.position();
            const Quat inv = glm::inverse(tr.rotation());
            bool changed = false;
            for (ColliderState* cs : b.solids) {
                const ShapeDesc d = cs->owner->shape();
                Vec3 p;
                Quat q;
                shapeWorldPose(*cs, d, p, q);
                const Vec3 lp = inv * (p - objPos);
                const Quat lq = inv * q;
                cs->seenVersion = cs->owner->transform().version();
                // localPos and localRot change only when a part is really moved, so small drifts
                // add up and are applied once they pass the tolerance.
                if (nearlyEqual(lp, cs->localPos, 1e-4f) && nearlyEqual(lq, cs->localRot)) continue;
                cs->localPos = lp;
                cs->localRot = lq;
                // Passing false leaves the compound's bounds alone until all parts are placed;
                // they are recalculated once below. The centre of mass stays as the last rebuild
                // set it.
                b.compound->updateChildTransform(cs->childIndex, bt(lp - b.com, lq), false);
                changed = true;
            }
            if (changed) {
                b.compound->recalculateLocalAabb();
                world->updateSingleAabb(&rb);
            }
        }
        if (!kin && r.constraints() != RigidbodyConstraints::None) {
            // Velocity written directly to the body ignores the factors, so frozen axes are
            // cleared here before the step.
            rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
            rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
        }
        // Triggers riding on the body follow its simulated pose.
        if (!b.triggers.empty()) {
            // The transform may show a pose blended by lateFrame. The trigger's offset is
            // therefore measured against the transform and then applied to Bullet's own pose,
            // which leaves the blend out.
            const btTransform& T = rb.getWorldTransform();
            const Quat bq = gq(T.getRotation());
            const Vec3 bp = gv(T.getOrigin()) - bq * b.com;
            const Vec3 objPos = tr.position();
            const Quat inv = glm::inverse(tr.rotation());
            for (ColliderState* cs : b.triggers) {
                if (!cs->object || !cs->inWorld) continue;
                const ShapeDesc d = cs->owner->shape();
                Vec3 p;
                Quat q;
                shapeWorldPose(*cs, d, p, q);
                const Vec3 lp = inv * (p - objPos);
                const Quat lq = inv * q;
                cs->object->setWorldTransform(bt(bp + bq * lp, bq * lq));
                world->updateSingleAabb(cs->object.get());
            }
        }
    }
    // Static pieces moved by game code (moving ramps, doors).
    for (auto& up : colliders) {
        ColliderState& cs = *up;
        if (cs.body || !cs.object || !cs.inWorld) continue;
        Transform& t = cs.owner->transform();
        const uint64_t v = t.version();
        if (v == cs.seenVersion) continue;
        cs.seenVersion = v;
        // A changed scale needs a new shape, which syncStructure builds at the end of this
        // function. The absolute value matches what buildShape stored.
        if (!nearlyEqual(glm::abs(t.lossyScale()), cs.builtScale)) {
            cs.shapeDirty = true;
            structureDirty = true;
            continue;
        }
        Vec3 p;
        Quat q;
        shapeWorldPose(cs, cs.owner->shape(), p, q);
        cs.object->setWorldTransform(bt(p, q));
        world->updateSingleAabb(cs.object.get());
    }
    if (structureDirty) syncStructure();
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& up : bodies) {
        BodyState& b = *up;
        // Kinematic bodies are driven by their transforms, so Bullet has nothing to give back.
        if (!b.rb || !b.inWorld || b.owner->isKinematic()) continue;
        if (!b.rb->isActive()) continue;   // asleep: nothing moved
        const btTransform& T = b.rb->getWorldTransform();
        const Quat q = gq(T.getRotation());
        const Vec3 p = gv(T.getOrigin()) - q * b.com;
        // The last two simulated poses are kept for lateFrame to blend between.
        b.prevPos = b.curPos;
        b.prevRot = b.curRot;
        b.curPos = p;
        b.curRot = q;
        Transform& tr = b.owner->transform();
        tr.setPositionAndRotation(p, q);
        // Marks this pose as the engine's own, so syncPoses does not treat it as a teleport. The
        // parts' versions are recorded for the same reason.
        b.seenVersion = tr.version();
        for (ColliderState* cs : b.solids) cs->seenVersion = cs->owner->transform().version();
    }
}

void PhysicsWorld::Impl::lateFrame() {
    const auto& ts = detail::timeState();
    // The share of a fixed step that has built up since the last one: 0.005 s of a 0.02 s step
    // gives 0.25, a quarter of the way from prevPos to curPos.
    const float alpha = ts.fixedDelta > 0 ? std::clamp(float(ts.fixedAccumulator / ts.fixedDelta), 0.0f, 1.0f) : 1.0f;
    for (auto& up : bodies) {
        BodyState& b = *up;
        if (!b.rb || !b.inWorld || !b.owner->interpolate() || b.owner->isKinematic()) continue;
        Transform& tr = b.owner->transform();
        if (tr.version() != b.seenVersion) continue;   // moved by game code since the step: leave it
        tr.setPositionAndRotation(glm::mix(b.prevPos, b.curPos, alpha), glm::slerp(b.prevRot, b.curRot, alpha));
        // The blended pose is for display. With its version recorded, the next step goes on from
        // Bullet's pose and not from this one.
        b.seenVersion = tr.version();
        for (ColliderState* cs : b.solids) cs->seenVersion = cs->owner->transform().version();
    }
}

void PhysicsWorld::sync() {
    // Shapes and bodies must exist before poses can be copied into them.
    impl_->syncStructure();
    impl_->syncPoses();
}

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    // Turns down zero, negative and NaN time steps before anything is touched.
    if (!(dt > 0)) return;
    m.syncStructure();
    m.syncPoses();
    // Actions (vehicle suspensions) push before the step, so the velocities read after it are whole.
    for (auto& b : m.bodies)
        if (b->rb && b->inWorld)
            for (btActionInterface* a : b->actions) a->updateAction(m.world.get(), dt);
    // Taken after the actions and before the solver, so contact messages report the speed at
    // impact and not what was left after the bounce.
    for (auto& b : m.bodies)
        if (b->rb) b->stepStartVelocity = gv(b->rb->getLinearVelocity());
    // With 0 substeps Bullet advances exactly once by dt and keeps no time of its own; the
    // engine's fixed step already does the accumulating.
    m.world->stepSimulation(dt, 0, dt);
    // Counted before dispatchContacts, which uses the number to tell pairs seen in this step from
    // older ones.
    ++m.steps;
    // Poses are written back before the contact messages, so callbacks see the objects where this
    // step left them.
    m.writeBack();
    m.dispatchContacts();
}

} // namespace engine
