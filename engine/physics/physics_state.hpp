#pragma once
// Internal to engine/physics: the simulation state behind each collider and body, and the world's
// private data. Bullet classes are only named here; the .cpp files include their headers.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

class btActionInterface;
class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btStridingMeshInterface;

namespace engine::physics_detail {

// Broadphase groups. Static pieces never pair with each other; bodies and the triggers that ride
// on them pair with everything (a body never with its own triggers, see the overlap filter).
enum Group : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kBodySolid = 1 << 2,
    kBodyTrigger = 1 << 3,
};
inline constexpr int kStaticMask = kBodySolid | kBodyTrigger;
inline constexpr int kBodyMask = kStaticSolid | kStaticTrigger | kBodySolid | kBodyTrigger;

// What a Bullet object's user index says its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct BodyState;

struct ColliderState {
    Collider* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btStridingMeshInterface> meshData;
    std::unique_ptr<btCollisionShape> hullShape;   // convex hull used when a mesh rides on a body
    std::unique_ptr<btCollisionObject> object;     // own object: static pieces and triggers
    BodyState* body = nullptr;
    int childIndex = -1;                           // in the body's compound (solid parts)
    bool trigger = false;
    bool inWorld = false;
    bool attachDirty = true;                       // which body it belongs to may have changed
    bool shapeDirty = true;
    Vec3 builtScale{1};
    uint64_t seenVersion = 0;
    Vec3 localPos{0};                              // shape centre relative to the body's object frame
    Quat localRot{1, 0, 0, 0};
    ~ColliderState();
};

struct BodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> solids, triggers;
    std::vector<btActionInterface*> actions;
    uint64_t generation = 0;
    int id = 0;                                    // non-zero; keeps a body apart from its own triggers
    int depth = 0;
    bool inWorld = false;
    bool shapeDirty = true, propsDirty = true;
    Vec3 com{0};                                   // centre of mass used, in the object's frame (scaled)
    Vec3 builtScale{1};
    uint64_t seenVersion = 0;
    Vec3 stepStartVelocity{0};                     // before the solver ran: impact speeds
    Vec3 prevPos{0}, curPos{0};
    Quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    bool hasMovePos = false, hasMoveRot = false;
    Vec3 movePos{0};
    Quat moveRot{1, 0, 0, 0};
    ~BodyState();
};

struct Access {
    static BodyState*& state(Rigidbody& r) { return r.state_; }
    static BodyState* state(const Rigidbody& r) { return r.state_; }
    static ColliderState*& state(Collider& c) { return c.state_; }
    static ColliderState* state(const Collider& c) { return c.state_; }
    // Velocities kept while a body is out of the simulation.
    static Vec3& storedVelocity(Rigidbody& r) { return r.velocity_; }
    static Vec3& storedAngularVelocity(Rigidbody& r) { return r.angularVelocity_; }
    static bool centerOfMassSet(const Rigidbody& r) { return r.centerOfMassSet_; }
    static Vec3 centerOfMassSetting(const Rigidbody& r) { return r.centerOfMass_; }
};

// A contact pair between two colliders, keyed by their instance ids (smaller first).
struct Pair {
    Ref<Collider> a, b;
    bool trigger = false;
    uint64_t lastSeen = 0;
    Collision forA, forB;   // collision data of the latest step
};

} // namespace engine::physics_detail

namespace engine {

struct PhysicsWorld::Impl {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<physics_detail::ColliderState>> colliders;
    std::vector<std::unique_ptr<physics_detail::BodyState>> bodies;
    std::vector<std::unique_ptr<btCollisionShape>> shapeGraveyard;   // freed after the next rebuild
    bool structureDirty = false;
    bool bodyOrderDirty = false;
    int nextBodyId = 1;
    uint64_t nextGeneration = 1;
    uint64_t steps = 0;
    Vec3 gravity{0, -9.81f, 0};

    std::map<std::pair<uint64_t, uint64_t>, physics_detail::Pair> pairs;
    // Pairs that ended because a collider left the world, waiting to report their exit.
    std::vector<physics_detail::Pair> pendingExits;
    int dispatchDepth = 0;
    int lateHook = 0;

    // sync helpers (physics_world.cpp)
    void syncStructure();
    void syncPoses();
    void writeBack();
    void dispatchContacts();
    void flushExits(const Collider* only);
    void endPairsOf(Collider& c);
    void teardownBody(physics_detail::BodyState& b);
    void detachCollider(physics_detail::ColliderState& cs);
    void buildShape(physics_detail::ColliderState& cs);
    void rebuildBody(physics_detail::BodyState& b);
    void applyProps(physics_detail::BodyState& b);
    void addStandalone(physics_detail::ColliderState& cs);
    void lateFrame();
};

} // namespace engine
