/*
 * Gives the component its behaviour on top of a Bullet body held by PhysicsWorld. Enabling adds it
 * to the world and disabling removes it; a non-null state_ is taken to mean that it is simulated.
 * Property setters store their value and then tell the world through propsChanged, while reads and
 * pushes go to the body got from live() or livePosed(). When those return null, the stored fields
 * or the Transform stand in where they can.
 */
#include "engine/physics/rigidbody.hpp"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/game_object.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_state.hpp"

namespace engine {

using namespace physics_detail;

namespace {
// The Bullet body with pending edits applied; null while not simulated.
btRigidBody* live(const Rigidbody& r) {
    // The state check comes first, so a body that is not simulated gets its null without asking
    // for a world. The const_cast lets const getters such as velocity() apply pending edits.
    if (!Access::state(r)) return nullptr;
    return PhysicsWorld::current().bulletBody(const_cast<Rigidbody&>(r));
}
// Same, with moved transforms applied too (for calls that depend on the pose).
btRigidBody* livePosed(const Rigidbody& r) {
    if (!Access::state(r)) return nullptr;
    // The sync has to come before the body is measured; otherwise a Transform moved by hand would
    // leave the centre of mass and bounds at the old place.
    PhysicsWorld::current().sync();
    return PhysicsWorld::current().bulletBody(const_cast<Rigidbody&>(r));
}
} // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // find() is tested for null, unlike current() in onEnable, so an object destroyed after the
    // world has gone skips the removal.
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::find()) w->removeBody(*this);
}

void Rigidbody::onEnable() { PhysicsWorld::current().addBody(*this); }

void Rigidbody::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeBody(*this);
}

void Rigidbody::propsChanged() {
    if (state_) PhysicsWorld::current().bodyChanged(*this);
}

void Rigidbody::setMass(float kg) {
    // The floor keeps the mass above zero, since addForce divides by it: setMass(0) stores 0.0001.
    mass_ = std::max(kg, 1e-4f);
    propsChanged();
}
void Rigidbody::setDrag(float d) {
    drag_ = std::max(d, 0.0f);
    propsChanged();
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.0f);
    propsChanged();
}
void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    propsChanged();
}
void Rigidbody::setIsKinematic(bool on) {
    // Setting the same value again must not reach the code below, which would stop a moving body.
    if (isKinematic_ == on) return;
    // Becoming kinematic drops the motion; becoming dynamic starts from rest (the pose stays).
    if (btRigidBody* rb = live(*this)) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    velocity_ = angularVelocity_ = Vec3(0);
    isKinematic_ = on;
    propsChanged();
}
void Rigidbody::setInterpolate(bool on) { interpolate_ = on; }
void Rigidbody::setContinuousCollision(bool on) {
    continuous_ = on;
    propsChanged();
}
void Rigidbody::setSleepingAllowed(bool on) {
    sleepingAllowed_ = on;
    propsChanged();
}
void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (btRigidBody* rb = live(*this)) {
        // Frozen axes stop at once, not only from the next force on.
        using RC = RigidbodyConstraints;
        // A frozen axis gets factor 0 and a free one 1. With FreezePositionY alone lf is (1, 0,
        // 1), so a velocity of (3, -5, 2) becomes (3, 0, 2).
        const btVector3 lf(hasFlag(c, RC::FreezePositionX) ? 0 : 1, hasFlag(c, RC::FreezePositionY) ? 0 : 1,
                           hasFlag(c, RC::FreezePositionZ) ? 0 : 1);
        const btVector3 af(hasFlag(c, RC::FreezeRotationX) ? 0 : 1, hasFlag(c, RC::FreezeRotationY) ? 0 : 1,
                           hasFlag(c, RC::FreezeRotationZ) ? 0 : 1);
        rb->setLinearVelocity(rb->getLinearVelocity() * lf);
        rb->setAngularVelocity(rb->getAngularVelocity() * af);
        rb->activate(true);
    }
    propsChanged();
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* rb = live(*this)) return gv(rb->getLinearVelocity());
    return velocity_;
}
void Rigidbody::setVelocity(const Vec3& v) {
    if (isKinematic_) return;
    if (btRigidBody* rb = live(*this)) {
        // Bullet does not apply the linear factor to a velocity set directly, so it is multiplied
        // in here to keep frozen axes still.
        rb->setLinearVelocity(bt(v) * rb->getLinearFactor());
        rb->activate(true);
        return;
    }
    velocity_ = v;
}
Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* rb = live(*this)) return gv(rb->getAngularVelocity());
    return angularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (isKinematic_) return;
    if (btRigidBody* rb = live(*this)) {
        rb->setAngularVelocity(bt(w) * rb->getAngularFactor());
        rb->activate(true);
        return;
    }
    angularVelocity_ = w;
}
Vec3 Rigidbody::pointVelocity(const Vec3& p) const {
    if (btRigidBody* rb = livePosed(*this))
        return gv(rb->getVelocityInLocalPoint(bt(p) - rb->getCenterOfMassPosition()));
    return velocity_;
}

Vec3 Rigidbody::centerOfMass() const {
    // The computed centre is used while the shape is up to date and a Bullet body exists. A dirty
    // shape falls back to the stored value, so a centre just set reads back at once.
    if (state_ && !state_->shapeDirty && state_->rb) return state_->com;
    return centerOfMass_;
}
void Rigidbody::setCenterOfMass(const Vec3& local) {
    centerOfMass_ = local;
    centerOfMassSet_ = true;
    if (state_) {
        state_->shapeDirty = true;
        propsChanged();
    }
}
void Rigidbody::resetCenterOfMass() {
    centerOfMassSet_ = false;
    if (state_) {
        state_->shapeDirty = true;
        propsChanged();
    }
}
Vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* rb = livePosed(*this)) return gv(rb->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass_;
}

Vec3 Rigidbody::position() const {
    if (btRigidBody* rb = live(*this)) {
        if (state_->hasMovePos) return state_->movePos;
        const btTransform& T = rb->getWorldTransform();
        // Bullet places a body by its centre of mass, so the rotated com is taken off to get the
        // object's origin. With no rotation, a com of (0, 1, 0) and a Bullet origin of (5, 3, 0)
        // give (5, 2, 0).
        return gv(T.getOrigin()) - gq(T.getRotation()) * state_->com;
    }
    return transform().position();
}
Quat Rigidbody::rotation() const {
    if (btRigidBody* rb = live(*this)) {
        if (state_->hasMoveRot) return state_->moveRot;
        return gq(rb->getWorldTransform().getRotation());
    }
    return transform().rotation();
}
void Rigidbody::movePosition(const Vec3& p) {
    if (!state_) {
        transform().setPosition(p);
        return;
    }
    // The target is recorded with its flag and the Bullet body is not moved here; position()
    // already reports the target.
    state_->movePos = p;
    state_->hasMovePos = true;
}
void Rigidbody::moveRotation(const Quat& q) {
    if (!state_) {
        transform().setRotation(q);
        return;
    }
    state_->moveRot = q;
    state_->hasMoveRot = true;
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* rb = live(*this);
    if (!rb) {
        // Not simulated yet: keep the immediate kinds so a push given in the same frame counts.
        if (mode == ForceMode::Impulse) velocity_ += f / mass_;
        else if (mode == ForceMode::VelocityChange) velocity_ += f;
        // Force and Acceleration act over a fixed step, so without a simulated body they are
        // dropped.
        return;
    }
    // Bullet divides forces by the mass, so Acceleration multiplies by it first: 3 m/s² at 2 kg
    // becomes 6 N. VelocityChange writes the velocity itself and so must apply the freeze factors,
    // which Bullet's force and impulse calls apply on their own.
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(bt(f)); break;
        case ForceMode::Acceleration: rb->applyCentralForce(bt(f * mass_)); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(bt(f)); break;
        case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + bt(f) * rb->getLinearFactor()); break;
    }
    rb->activate(true);
}

void Rigidbody::addRelativeForce(const Vec3& localF, ForceMode mode) { addForce(rotation() * localF, mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* rb = livePosed(*this);
    if (!rb) {
        addForce(f, mode);
        return;
    }
    const btVector3 rel = bt(worldPoint) - rb->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: rb->applyForce(bt(f), rel); break;
        case ForceMode::Acceleration: rb->applyForce(bt(f * mass_), rel); break;
        case ForceMode::Impulse: rb->applyImpulse(bt(f), rel); break;
        case ForceMode::VelocityChange: rb->applyImpulse(bt(f * mass_), rel); break;
    }
    rb->activate(true);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* rb = live(*this);
    if (!rb) {
        // Impulse would need the inertia, which the component does not store, so VelocityChange is
        // the one kind kept.
        if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
        return;
    }
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(bt(t)); break;
        case ForceMode::Acceleration: {
            // Torque is inertia times angular acceleration. Bullet keeps the inverse tensor, so it
            // is inverted back to turn the wanted acceleration into a torque.
            const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
            if (std::fabs(invI.determinant()) > 1e-12f) rb->applyTorque(invI.inverse() * bt(t));
            break;
        }
        case ForceMode::Impulse: rb->applyTorqueImpulse(bt(t)); break;
        case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + bt(t) * rb->getAngularFactor()); break;
    }
    rb->activate(true);
}

void Rigidbody::addExplosionForce(float power, const Vec3& center, float radius, float upwardsModifier, ForceMode mode) {
    // Written as !(radius > 0) so that NaN is refused along with zero and negative values; the
    // division by radius below relies on it.
    if (isKinematic_ || !(radius > 0)) return;
    btRigidBody* rb = livePosed(*this);
    Vec3 com, nearest;
    if (rb) {
        btVector3 mn, mx;
        rb->getAabb(mn, mx);
        com = gv(rb->getCenterOfMassPosition());
        // Clamping the blast centre to the bounds gives the nearest point of the box. A centre
        // inside the box comes back unchanged, so the distance is 0 and the full power applies.
        nearest = glm::clamp(center, gv(mn), gv(mx));
    } else {
        com = nearest = worldCenterOfMass();
    }
    const float dist = glm::length(nearest - center);
    if (dist > radius) return;
    // The modifier lowers the point the push comes from, not the one the distance is measured
    // from. A blast at the origin with modifier 2 pushes a body at (2, 0, 0) along (2, 2, 0), 45
    // degrees up.
    Vec3 dir = com - (center - Vec3(0, upwardsModifier, 0));
    const float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    // Power 500, radius 10 and distance 4 give 500 × 0.6 = 300. The push goes through the centre
    // of mass, so it adds no spin.
    addForce(dir * (power * (1.0f - dist / radius)), mode);
}

void Rigidbody::sleep() {
    if (!sleepingAllowed_ || isKinematic_) return;
    if (btRigidBody* rb = live(*this)) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::wakeUp() {
    if (btRigidBody* rb = live(*this)) rb->activate(true);
}
bool Rigidbody::isSleeping() const {
    btRigidBody* rb = live(*this);
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::reflect(TypeInfo<Rigidbody>& t) {
    t.property("mass", &Rigidbody::mass, &Rigidbody::setMass, true)
        .property("drag", &Rigidbody::drag, &Rigidbody::setDrag, true)
        .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag, true)
        .property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity, true)
        .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic, true)
        .property("interpolate", &Rigidbody::interpolate, &Rigidbody::setInterpolate, true)
        .property("continuousCollision", &Rigidbody::continuousCollision, &Rigidbody::setContinuousCollision, true)
        .property("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints, true)
        .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity)
        .property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity)
        .property("centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::setCenterOfMass)
        .property("isSleeping", &Rigidbody::isSleeping)
        .method("addForce", static_cast<void (Rigidbody::*)(const Vec3&, ForceMode)>(&Rigidbody::addForce))
        .method("addTorque", &Rigidbody::addTorque)
        .method("addExplosionForce", &Rigidbody::addExplosionForce)
        .method("movePosition", &Rigidbody::movePosition)
        .method("sleep", &Rigidbody::sleep)
        .method("wakeUp", &Rigidbody::wakeUp);
}

} // namespace engine
