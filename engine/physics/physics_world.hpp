#pragma once
// The per-engine physics world (a service). Internal to engine/physics and engine/vehicle: game
// code uses Rigidbody, the colliders and Physics. Bullet types stay opaque here so that this header
// pulls in no Bullet header.
#include <cstdint>
#include <memory>

#include "engine/core/math.hpp"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btActionInterface;

namespace engine {

class Collider;
class Rigidbody;
struct RaycastHit;
enum class TriggerQuery;

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running engine's world (made on first use) / null when none was made.
    static PhysicsWorld& current();
    static PhysicsWorld* find();

    // One fixed step: pending edits and moved transforms in, simulate, poses out, events.
    void step(float dt);
    // Applies pending edits and moved transforms without stepping.
    void sync();
    uint64_t stepCount() const;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    bool queriesHitTriggers = true;

    // A ray cast on the world as it stands (no sync first: safe inside the simulation step, where
    // wheel rays run). `ignore` skips a body with every part and trigger on it.
    bool raycast(const Vec3& from, const Vec3& dir, float maxDistance, RaycastHit& hit, int layerMask,
                 TriggerQuery triggers, const Rigidbody* ignore = nullptr);

    // ---- for the vehicle kit ----
    btDiscreteDynamicsWorld* bulletWorld();
    // The body's Bullet object after pending edits are applied; null while it is not simulated.
    btRigidBody* bulletBody(Rigidbody& rb);
    // Changes whenever the Bullet object behind `rb` is replaced (actions must be attached again).
    uint64_t bodyGeneration(const Rigidbody& rb) const;
    // Runs an action (a vehicle) at every step, after poses are synced and before the simulation,
    // for as long as the body is simulated; it is dropped before the body's Bullet object goes
    // away. The caller keeps ownership.
    void attachAction(Rigidbody& rb, btActionInterface* action);
    void detachAction(btActionInterface* action);

    // ---- component bookkeeping ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderDestroyed(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
