#pragma once
// A simulated body. Colliders on the same object, and on children that have no body of their own,
// make up its shape. The body's Transform is the pose game code reads and writes: moving it by hand
// is a teleport (for a kinematic body, a move that pushes what it meets).
//
// Which pose transform() shows: after each fixed step the simulated pose is written into it. With
// `interpolate` on, the frame's late phase overwrites it with a pose blended between the last two
// steps (for smooth rendering); position() and rotation() always give the simulated pose.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class ForceMode {
    Force,            // newtons, over the next fixed step
    Acceleration,     // m/s², over the next fixed step, whatever the mass
    Impulse,          // N·s, at once (Δv = impulse / mass)
    VelocityChange,   // m/s, at once, whatever the mass
};

// Freeze flags, combinable with `|`. Axes are world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) & int(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) { return (int(set) & int(flag)) != 0; }

namespace physics_detail {
struct BodyState;
struct Access;
}

class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    float drag() const { return drag_; }   // linear damping per second
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Kinematic bodies are moved by game code (transform or movePosition) and push dynamic bodies;
    // forces do not move them. Switching either way keeps the pose.
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    bool interpolate() const { return interpolate_; }
    void setInterpolate(bool on);
    // Swept collision tests for fast bodies (the vehicle chassis uses it).
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);
    bool sleepingAllowed() const { return sleepingAllowed_; }
    void setSleepingAllowed(bool on);

    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    // World-space linear velocity (m/s) and angular velocity (rad/s). Writes are ignored while kinematic.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    // Centre of mass in the object's local frame. Unless set, the volume-weighted centre of the colliders.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // The simulated pose (see the note at the top).
    Vec3 position() const;
    Quat rotation() const;
    // Kinematic moves to be reached at the next fixed step (teleports for a dynamic body).
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localF, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    // A blast at `center`: pushes away from (center − up × upwardsModifier), so bodies also lift;
    // strength falls linearly from `power` at the centre to nothing at `radius` (measured to the
    // nearest point of the body's bounds); bodies further away are untouched.
    void addExplosionForce(float power, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<Rigidbody>& t);

private:
    friend struct physics_detail::Access;
    void propsChanged();

    float mass_ = 1.0f, drag_ = 0.0f, angularDrag_ = 0.05f;
    bool useGravity_ = true, isKinematic_ = false, interpolate_ = false, continuous_ = false, sleepingAllowed_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    Vec3 centerOfMass_{0};
    bool centerOfMassSet_ = false;
    Vec3 velocity_{0}, angularVelocity_{0};   // kept while not simulated
    physics_detail::BodyState* state_ = nullptr;
};

} // namespace engine
