/*
 * Simulates a car on Bullet's raycast vehicle: a rigid body carried by wheels that are rays, not
 * bodies. In each fixed step ensureBuilt makes or renews the Bullet vehicle, gatherInputs picks
 * one source of commands, and drive turns them into wheel forces, brakes and steering. Late update
 * then reads the result for the engine sound, the wheel models and the ground shadow. Impl owns
 * the Bullet objects and the wheel layout they were built from, which stays valid until the body
 * changes or rebuild is called.
 */
#include "engine/vehicle/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/log.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/world_look.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace engine {

namespace {

using physics_detail::bt;
using physics_detail::gq;
using physics_detail::gv;

constexpr float kGravity = 9.81f;

// Bullet's vehicle divides by the chassis mass; a kinematic (paused) chassis has none, so the
// vehicle waits until the body is dynamic again.
struct KitVehicle final : btRaycastVehicle {
    using btRaycastVehicle::btRaycastVehicle;
    // While the update is skipped, the wheels keep the contact data of the last step that ran.
    void updateAction(btCollisionWorld* w, btScalar dt) override {
        if (getRigidBody()->getInvMass() == 0) return;
        btRaycastVehicle::updateAction(w, dt);
    }
};

// Wheel rays see solid scenery and other bodies, never triggers or the car itself.
struct WheelRaycaster final : btVehicleRaycaster {
    PhysicsWorld* world = nullptr;
    Ref<Rigidbody> chassis;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        const Vec3 f = gv(from);
        const Vec3 d = gv(to) - f;
        const float len = glm::length(d);
        RaycastHit hit;
        // A zero-length ray has no direction, so it counts as a miss, as does a ray that finds
        // nothing; null tells Bullet the wheel is in the air.
        if (len <= 0 || !world->raycast(f, d, len, hit, Physics::kAllLayers, TriggerQuery::Ignore, chassis.get()))
            return nullptr;
        result.m_hitPointInWorld = bt(hit.point);
        result.m_hitNormalInWorld = bt(hit.normal);
        // Bullet expects the hit as a share of the ray: 0.35 m along a 0.7 m ray gives 0.5.
        result.m_distFraction = hit.distance / len;
        // Bullet tests the returned pointer for null to decide whether there is ground.
        return hit.collider;
    }
};

struct Registry {
    Ref<VehicleController> current;
};
Registry& registry() { return Engine::current().service<Registry>(); }

// Order is front left, front right, rear left, rear right, with +X to the right and +Z forward.
// The front pair steers; the rear pair drives and takes the hand brake. The wheelbase is 1.35 +
// 1.3 = 2.65 m.
std::vector<WheelSettings> defaultLayout() {
    std::vector<WheelSettings> w(4);
    const float x = 0.82f, zf = 1.35f, zr = -1.3f, y = 0.0f;
    w[0].position = Vec3(-x, y, zf);
    w[1].position = Vec3(x, y, zf);
    w[2].position = Vec3(-x, y, zr);
    w[3].position = Vec3(x, y, zr);
    w[0].steer = w[1].steer = true;
    w[2].drive = w[3].drive = true;
    w[2].handBrake = w[3].handBrake = true;
    return w;
}

} // namespace

// The Bullet vehicle holds plain pointers to the raycaster and the body, so it must not outlive
// them. The raycaster is declared first so that it is destroyed after the vehicle.
struct VehicleController::Impl {
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<KitVehicle> vehicle;
    btRigidBody* body = nullptr;
    // Body generation seen at build time; a different value means the physics world has replaced
    // the body.
    uint64_t generation = 0;
    // The layout in use, copied from `wheels`, so edits to that list cannot put wheel indices out
    // of step with Bullet before a rebuild.
    std::vector<WheelSettings> layout;
    std::vector<std::pair<int, int>> axles;   // left, right
    bool soundWarned = false;
    bool colliderAdded = false;

    // Detaches the vehicle from the world before freeing it, or the world would go on stepping a
    // dead action. If no world is left there is nothing to detach from.
    void drop() {
        if (vehicle)
            if (PhysicsWorld* w = PhysicsWorld::find()) w->detachAction(vehicle.get());
        vehicle.reset();
        raycaster.reset();
        body = nullptr;
    }
};

void WheelSettings::reflect(TypeInfo<WheelSettings>& t) {
    t.field("position", &WheelSettings::position)
        .field("radius", &WheelSettings::radius)
        .field("steer", &WheelSettings::steer)
        .field("drive", &WheelSettings::drive)
        .field("handBrake", &WheelSettings::handBrake)
        .field("visual", &WheelSettings::visual);
}

VehicleController::VehicleController() : impl_(std::make_unique<Impl>()) {}
VehicleController::~VehicleController() { impl_->drop(); }

Rigidbody* VehicleController::rigidbody() const { return getComponent<Rigidbody>(); }

void VehicleController::awake() {
    if (!rigidbody()) gameObject().addComponent<Rigidbody>();
}

void VehicleController::onEnable() {
    // An AI car does not claim the player slot. Among player cars, the last one enabled becomes
    // current.
    if (usePlayerInput && !getComponent<AIDriver>()) makeCurrent();
}

void VehicleController::onDisable() {
    // No drive while switched off; the suspension keeps carrying the car.
    if (KitVehicle* v = impl_->vehicle.get()) {
        const float dt = Time::fixedDeltaTime();
        for (int i = 0; i < v->getNumWheels(); ++i) {
            // Bullet keeps the last force and brake set on a wheel, so without this a car disabled
            // under throttle would go on accelerating. Rolling resistance lets it slow down
            // gently.
            v->applyEngineForce(0, i);
            v->setBrake(rollingResistance / float(v->getNumWheels()) * dt, i);
        }
    }
    applied_ = {};
    nitroActive_ = false;
}

VehicleController* VehicleController::current() {
    // Allows the call when no engine exists, for which the answer is null.
    if (!Engine::tryCurrent()) return nullptr;
    return registry().current.get();
}

void VehicleController::makeCurrent() { registry().current = this; }

// Marks the setup as stale; the work is done by ensureBuilt at the next fixed step.
void VehicleController::rebuild() { dirty_ = true; }

// Returns true when a Bullet vehicle matching the present body is ready. On false the caller must
// skip the step; the next fixed step tries again.
bool VehicleController::ensureBuilt() {
    Rigidbody* rb = rigidbody();
    if (!rb || !rb->isActiveAndEnabled()) return false;
    PhysicsWorld& w = PhysicsWorld::current();
    Impl& m = *impl_;
    // Both checks are needed: a new body can be allocated at the address of a freed one, so an
    // equal pointer alone proves nothing.
    if (!dirty_ && m.vehicle && m.generation == w.bodyGeneration(*rb) && w.bulletBody(*rb) == m.body) return true;
    m.drop();
    m.layout = wheels.empty() ? defaultLayout() : wheels;
    // The body's properties and collider are settled before the Bullet body is fetched below, so
    // the pointer kept is the one that results from these changes.
    rb->setMass(mass);
    rb->setCenterOfMass(centerOfMass);
    // Bullet does not move a sleeping body and wheel forces do not wake it, so a parked car could
    // not pull away.
    rb->setSleepingAllowed(false);
    rb->setContinuousCollision(true);
    bool solid = false;
    // Triggers do not hold a car up, and a child collider attached to another rigidbody is not
    // part of this one, so neither counts.
    for (Collider* c : gameObject().getComponentsInChildren<Collider>())
        if (!c->isTrigger() && c->attachedRigidbody() == rb) solid = true;
    if (!solid && !m.layout.empty()) {
        // A plain body over the wheels. The suspension tops sit inside it, above its floor, so a car
        // that bottoms out still casts its wheel rays from above the ground and lifts itself.
        Vec3 lo(1e9f), hi(-1e9f);
        float r = 0;
        for (auto& ws : m.layout) {
            lo = glm::min(lo, ws.position);
            hi = glm::max(hi, ws.position);
            r = std::max(r, ws.radius);
        }
        auto* box = gameObject().addComponent<BoxCollider>();
        // For the default layout the box is 1.64 + 0.2 = 1.84 m wide. Its centre is 0.1 above the
        // lowest mount and its half height 0.35, so the floor lies 0.25 below that mount.
        box->setSize(Vec3(hi.x - lo.x + 0.2f, 0.7f, hi.z - lo.z + 2 * r + 0.4f));
        box->setCenter(Vec3(0.5f * (lo.x + hi.x), lo.y + 0.1f, 0.5f * (lo.z + hi.z)));
        m.colliderAdded = true;
    }
    btRigidBody* body = w.bulletBody(*rb);
    // The old vehicle is already gone here and dirty_ is untouched, so the next call builds from
    // the start.
    if (!body) return false;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompressionDamping;
    tuning.m_suspensionDamping = suspensionRelaxationDamping;
    // Bullet takes suspension travel in centimetres.
    tuning.m_maxSuspensionTravelCm = suspensionTravel * 100.0f;
    tuning.m_frictionSlip = friction;
    // Limits one wheel to 2.5 times the car's weight: 24525 N for 1000 kg.
    tuning.m_maxSuspensionForce = mass * kGravity * 2.5f;
    m.raycaster = std::make_unique<WheelRaycaster>();
    m.raycaster->world = &w;
    m.raycaster->chassis = rb;
    m.vehicle = std::make_unique<KitVehicle>(tuning, body, m.raycaster.get());
    // Axis indices for right, up and forward: X, Y and Z.
    m.vehicle->setCoordinateSystem(0, 1, 2);
    const Vec3 com = rb->centerOfMass();
    for (auto& ws : m.layout) {
        // Bullet's body origin is the centre of mass, so mounts given relative to the transform
        // are shifted by it. The suspension points down and the axle along -X.
        btWheelInfo& info = m.vehicle->addWheel(bt(ws.position - com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                suspensionRestLength, ws.radius, tuning, ws.steer);
        info.m_suspensionStiffness = suspensionStiffness;
        info.m_wheelsDampingCompression = suspensionCompressionDamping;
        info.m_wheelsDampingRelaxation = suspensionRelaxationDamping;
        info.m_frictionSlip = friction;
        // Roll influence is not part of Bullet's tuning struct, so it has to be set on the wheel
        // itself.
        info.m_rollInfluence = rollInfluence;
        info.m_maxSuspensionForce = tuning.m_maxSuspensionForce;
        info.m_maxSuspensionTravelCm = tuning.m_maxSuspensionTravelCm;
    }
    m.axles.clear();
    // Pairs a left wheel (x < 0) with a right one (x > 0) whose z differs by less than 0.3 m,
    // giving (0,1) and (2,3) for the default layout. A wheel on the centre line gets no partner
    // and so no anti-roll force.
    for (size_t i = 0; i < m.layout.size(); ++i)
        for (size_t j = 0; j < m.layout.size(); ++j)
            if (m.layout[i].position.x < 0 && m.layout[j].position.x > 0 &&
                std::fabs(m.layout[i].position.z - m.layout[j].position.z) < 0.3f)
                m.axles.emplace_back(int(i), int(j));
    m.vehicle->resetSuspension();
    w.attachAction(*rb, m.vehicle.get());
    m.body = body;
    m.generation = w.bodyGeneration(*rb);
    dirty_ = false;
    return true;
}

// Replaces the driver until releaseHeldInputs. Values are clamped to the ranges of DriveInputs,
// and nitro is left to the player.
void VehicleController::holdInputs(float throttle, float brake, float steer, float handBrake) {
    held_ = true;
    heldInputs_ = DriveInputs{std::clamp(throttle, -1.0f, 1.0f), std::clamp(brake, 0.0f, 1.0f),
                              std::clamp(steer, -1.0f, 1.0f), std::clamp(handBrake, 0.0f, 1.0f), false};
}

void VehicleController::releaseHeldInputs() { held_ = false; }

// Picks one source: held inputs first, then an active AI driver, then the player. With none of
// them the commands stay at zero and the car coasts.
DriveInputs VehicleController::gatherInputs(float dt) {
    DriveInputs in;
    const VehicleInput* player = usePlayerInput ? VehicleInput::current() : nullptr;
    AIDriver* ai = getComponent<AIDriver>();
    // Turning the brake into reverse suits a player's pedal; an AI that brakes to a halt must stay
    // there, and it asks for reverse through a negative throttle.
    pedalReverses_ = !(ai && ai->isActiveAndEnabled()) || held_;
    if (held_) {
        in = heldInputs_;
        if (player) in.nitro = player->inputs().nitro;
    } else if (ai && ai->isActiveAndEnabled()) {
        in = ai->drive(*this, dt);
    } else if (player) {
        in = player->inputs();
    }
    // Applied last, so it silences every source. Brakes are released too, leaving rolling
    // resistance to slow the car.
    if (!canControl) in = DriveInputs{};
    return in;
}

void VehicleController::fixedUpdate() {
    if (!ensureBuilt()) return;
    const float dt = Time::fixedDeltaTime();
    drive(gatherInputs(dt), dt);
}

// Needs a successful ensureBuilt in the same step, as it uses the Bullet vehicle and body
// unchecked. Pedals and nitro are settled first because the forces, brakes and stored commands
// below depend on their final values.
void VehicleController::drive(const DriveInputs& raw, float dt) {
    Impl& m = *impl_;
    KitVehicle& v = *m.vehicle;
    btRigidBody& body = *m.body;
    Rigidbody& rb = *rigidbody();
    const int n = v.getNumWheels();
    if (n == 0 || rb.isKinematic()) return;
    DriveInputs in = raw;
    const Vec3 vel = gv(body.getLinearVelocity());
    const Quat rot = gq(body.getWorldTransform().getRotation());
    const Vec3 fwdDir = rot * kForward;
    // Signed speed along the nose, negative when rolling back; speedMs also includes sideways and
    // vertical motion.
    const float fwd = glm::dot(vel, fwdDir);   // m/s
    const float speedMs = glm::length(vel);
    const float vmax = std::max(maxspeed, 0.0f) / 3.6f;

    // Pedals: braking at a standstill backs up; reverse pressed while rolling forward brakes.
    if (reverseOnBrake && pedalReverses_ && in.brake > 0 && in.throttle <= 0 && fwd < 0.5f) {
        // Backing up keeps fwd below 0.5, so a held brake pedal goes on reversing.
        in.throttle = -in.brake;
        in.brake = 0;
    }
    // At 10 m/s forward a throttle of -0.8 becomes brake 0.8. The limit lies above the 0.5 m/s
    // used above, so a brake just turned into reverse is not turned back in the same step.
    if (in.throttle < 0 && fwd > 1.0f) {
        in.brake = std::max(in.brake, -in.throttle);
        in.throttle = 0;
    }
    // Comes after the pedal changes, so a reverse command that became braking still works with the
    // engine off.
    if (!engineRunning_) in.throttle = 0;

    // Nitro drains while it boosts and refills otherwise; an emptied reserve waits for a new press.
    if (!in.nitro) nitroLatched_ = false;
    // Once the reserve hits zero the latch blocks nitro until the button is released. The reserve
    // refills meanwhile, and without the latch a held button would make the boost stutter.
    nitroActive_ = in.nitro && engineRunning_ && !nitroLatched_ && nitroReserve > 0;
    if (nitroActive_) {
        nitroReserve -= nitroDrainRate * dt;
        if (nitroReserve <= 0) {
            nitroReserve = 0;
            nitroLatched_ = true;
        }
    } else {
        nitroReserve = std::min(1.0f, nitroReserve + nitroRefillRate * dt);
    }

    // Drive force, capped so that this step cannot carry the car past its top speed.
    int driven = 0;
    float radius = 0;
    for (auto& ws : m.layout)
        if (ws.drive) {
            ++driven;
            radius += ws.radius;
        }
    // Mean radius of the driven wheels; the fallback avoids dividing by zero when nothing is
    // driven.
    radius = driven ? radius / float(driven) : 0.36f;
    float force = 0;
    if (driven && in.throttle > 0) {
        force = in.throttle * engineTorque / radius * (nitroActive_ ? 1.0f + nitroForce : 1.0f);
        // The cap is mass times missing speed over the step: 1000 kg, 1 m/s short and dt 0.02
        // allow 50000 N. At or above top speed it is 0.
        force = std::min(force, mass * std::max(vmax - std::max(fwd, speedMs), 0.0f) / dt);
    } else if (driven && in.throttle < 0) {
        const float vrev = std::max(maxReverseSpeed, 0.0f) / 3.6f;
        // fwd is negative in reverse, so vrev + fwd is the speed still to gain: a limit of 8 m/s
        // at -7 leaves 1.
        force = -std::min(-in.throttle * engineTorque / radius, mass * std::max(vrev + fwd, 0.0f) / dt);
    }

    int handBrakeWheels = 0;
    for (auto& ws : m.layout) handBrakeWheels += ws.handBrake;
    const bool coasting = in.throttle == 0 && in.brake == 0;
    for (int i = 0; i < n; ++i) {
        const WheelSettings& ws = m.layout[size_t(i)];
        // Bullet takes brakes as an impulse limit per step.
        float brake = in.brake * brakeTorque / (float(n) * ws.radius) * dt;
        // The torque is shared among the hand-brake wheels and divided by the radius to give a
        // force: 2800 over 2 wheels of 0.35 m is 4000 N, or 80 N s per wheel at dt 0.02.
        if (ws.handBrake && handBrakeWheels) brake += in.handBrake * handBrakeTorque / (float(handBrakeWheels) * ws.radius) * dt;
        if (coasting) brake += rollingResistance / float(n) * dt;
        float engine = ws.drive ? force / float(driven) : 0.0f;
        // Power is cut just on the wheels being braked, so with the hand brake on a front-driven
        // car the front wheels still pull.
        if (brake > 0 && (in.brake > 0 || (ws.handBrake && in.handBrake > 0))) engine = 0;   // Bullet ignores brakes under power
        v.applyEngineForce(engine, i);
        v.setBrake(engine != 0 ? 0.0f : brake, i);
        btWheelInfo& info = v.getWheelInfo(i);
        // A full hand brake leaves 40 percent of the grip, letting those wheels slide. It is
        // computed from `friction` anew in each step, so grip returns on release and edits need no
        // rebuild.
        info.m_frictionSlip = ws.handBrake ? friction * (1.0f - 0.6f * in.handBrake) : friction;
    }

    // Steering: less lock at speed, turned at a finite rate.
    const float t = vmax > 0 ? std::clamp(speedMs / vmax, 0.0f, 1.0f) : 0.0f;
    // With angles of 30 and 10 degrees, half of top speed allows 20.
    const float limit = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
    // steerSpeed counts full locks per second: at 2, going from centre to maxSteerAngle takes half
    // a second.
    steerAngle_ = moveTowards(steerAngle_, std::clamp(in.steer, -1.0f, 1.0f) * limit, steerSpeed * maxSteerAngle * dt);
    for (int i = 0; i < n; ++i)
        v.setSteeringValue(m.layout[size_t(i)].steer ? steerAngle_ * kDeg2Rad : 0.0f, i);

    // Anti-roll bars: push the more compressed side up and the other down.
    const Vec3 up = rot * kUp;
    for (auto [l, r] : m.axles) {
        const btWheelInfo& wl = v.getWheelInfo(l);
        const btWheelInfo& wr = v.getWheelInfo(r);
        // Compression from 0 to 1, with 0 for a wheel in the air. A rest length of 0.3, a present
        // length of 0.2 and a travel of 0.2 give 0.5.
        auto comp = [&](const btWheelInfo& w) {
            if (!w.m_raycastInfo.m_isInContact) return 0.0f;
            return std::clamp((suspensionRestLength - w.m_raycastInfo.m_suspensionLength) / std::max(suspensionTravel, 0.01f),
                              0.0f, 1.0f);
        };
        const float f = antiRoll * (comp(wl) - comp(wr));
        if (f == 0) continue;
        const btVector3 c = body.getCenterOfMassPosition();
        // Bullet wants the point of attack relative to the centre of mass. The two forces are
        // equal and opposite, so they resist roll without lifting the car.
        body.applyForce(bt(up * f), wl.m_raycastInfo.m_hardPointWS - c);
        body.applyForce(bt(-up * f), wr.m_raycastInfo.m_hardPointWS - c);
    }

    // Past the top speed on the ground (a lowered limit, a slope): shed the excess smoothly.
    if (isGrounded() && speedMs > vmax && speedMs > 0) {
        // At 25 m/s with a limit of 20, a deceleration of 10 and dt 0.02, the target is 24.8.
        // Scaling the whole velocity keeps its direction, and the max stops it from dropping below
        // the limit.
        const float target = std::max(vmax, speedMs - overspeedDeceleration * dt);
        body.setLinearVelocity(body.getLinearVelocity() * (target / speedMs));
    }
    // Stores the commands after the pedal and engine rules, not as the driver gave them; the
    // engine sound reads its throttle from here.
    applied_ = in;
}

// Length of the whole velocity in km/h, so it is not negative in reverse and includes sliding and
// falling.
float VehicleController::speed() const {
    const Rigidbody* rb = rigidbody();
    return rb ? glm::length(rb->velocity()) * 3.6f : 0.0f;
}

float VehicleController::forwardSpeed() const {
    const Rigidbody* rb = rigidbody();
    return rb ? glm::dot(rb->velocity(), rb->rotation() * kForward) * 3.6f : 0.0f;
}

bool VehicleController::isGrounded() const {
    const KitVehicle* v = impl_->vehicle.get();
    if (!v) return false;
    int n = 0;
    for (int i = 0; i < v->getNumWheels(); ++i) n += v->getWheelInfo(i).m_raycastInfo.m_isInContact;
    // Two wheels must touch, so a car balanced on one counts as airborne, and so does one not yet
    // built.
    return n >= 2;
}

int VehicleController::wheelCount() const {
    // Before the first build this gives the count the build would use, with 4 for the default
    // layout.
    return impl_->vehicle ? impl_->vehicle->getNumWheels() : int(wheels.empty() ? 4 : wheels.size());
}

WheelState VehicleController::wheelState(int index) const {
    WheelState s;
    const KitVehicle* v = impl_->vehicle.get();
    // A bad index or an unbuilt vehicle yields a default WheelState instead of an error.
    if (!v || index < 0 || index >= v->getNumWheels()) return s;
    const btWheelInfo& w = v->getWheelInfo(index);
    s.grounded = w.m_raycastInfo.m_isInContact;
    s.compression = s.grounded ? std::clamp((suspensionRestLength - w.m_raycastInfo.m_suspensionLength) /
                                                std::max(suspensionTravel, 0.01f), 0.0f, 1.0f)
                               : 0.0f;
    s.contactPoint = gv(w.m_raycastInfo.m_contactPointWS);
    s.rotation = w.m_rotation;
    return s;
}

// Puts the car at rest in a new pose. Pose and velocities are set before the sync, and the
// suspension is reset after it. Nitro reserve, engine state and held inputs are left as they are.
void VehicleController::resetTo(const Vec3& position, const Quat& rotation) {
    transform().setPositionAndRotation(position, rotation);
    if (Rigidbody* rb = rigidbody()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    Physics::syncTransforms();
    if (KitVehicle* v = impl_->vehicle.get()) {
        v->resetSuspension();
        for (int i = 0; i < v->getNumWheels(); ++i) {
            btWheelInfo& w = v->getWheelInfo(i);
            // The delta must be cleared too, because Bullet goes on turning an airborne wheel by
            // its last step's rotation.
            w.m_rotation = w.m_deltaRotation = 0;
            v->applyEngineForce(0, i);
            v->setBrake(0, i);
            v->setSteeringValue(0, i);
        }
    }
    // Otherwise the next drive would start turning from the old angle and undo the straightened
    // wheels.
    steerAngle_ = 0;
    applied_ = {};
}

void VehicleController::lateUpdate() {
    updateSound(Time::deltaTime());
    poseWheelVisuals();
    groundShadow();
}

void VehicleController::groundShadow() {
    ContactShadow* cs = gameObject().getComponentInChildren<ContactShadow>();
    if (!cs) return;
    if (isGrounded()) {
        cs->land();
        return;
    }
    // Straight down from the wheels' plane to the first thing that is not this vehicle.
    Vec3 from = cs->transform().position();
    Rigidbody* own = rigidbody();
    // A ray that strikes the car's own body restarts 1 cm below the hit. Three casts bound the
    // work; if none finds other ground, the shadow is told there is no surface.
    for (int tries = 0; tries < 3; ++tries) {
        RaycastHit hit;
        if (!Physics::raycast(from, Vec3(0, -1, 0), 60.0f, hit, Physics::kDefaultRaycastLayers, TriggerQuery::Ignore)) break;
        if (!own || hit.rigidbody() != own) {
            cs->dropTo(true, hit.point, hit.normal);
            return;
        }
        from = hit.point - Vec3(0, 0.01f, 0);
    }
    cs->dropTo(false);
}

void VehicleController::updateSound(float dt) {
    const float vmax = std::max(maxspeed, 1.0f) / 3.6f;
    const float f = std::clamp(std::fabs(forwardSpeed()) / 3.6f / vmax, 0.0f, 1.0f);
    const int gears = std::max(gearCount, 1);
    const float g = f * float(gears);
    // With 4 gears at 60 percent of top speed g is 2.4: gear 2, 0.4 of the way through. At top
    // speed g is 4, and the limit keeps gear 3 with `within` at 1.
    const int gear = std::min(int(g), gears - 1);
    const float within = std::clamp(g - float(gear), 0.0f, 1.0f);
    float target = 0;
    if (engineRunning_) {
        // The first gear climbs from idle, while higher ones start at 0.3, so the revs fall at
        // each upshift. In the example above the target is 0.3 + 0.28 = 0.58.
        target = gear == 0 ? within : 0.3f + 0.7f * within;
        // Pressing the throttle at a standstill is heard, though less than real speed is.
        target = std::max(target, 0.2f * std::max(applied_.throttle, 0.0f));
    }
    revs_ += (target - revs_) * std::min(1.0f, 10.0f * dt);
    // Worked out before the sound component is looked up, so the pitch stays current without one.
    pitch_ = idlePitch + (maxPitch - idlePitch) * revs_;
    Component* snd = engineSound.get();
    if (!snd) return;
    const ClassInfo* cls = Reflection::classOf(*snd);
    std::string err;
    void* self = static_cast<void*>(static_cast<Object*>(snd));
    // The chain stops at the first failure, so volume is not written when pitch could not be.
    const bool ok = cls && setFieldPath(*cls, self, "pitch", Value(pitch_), err) &&
                    setFieldPath(*cls, self, "volume", Value(engineRunning_ ? engineVolume : 0.0f), err);
    if (!ok && !impl_->soundWarned) {
        impl_->soundWarned = true;
        Log::warning("vehicle " + gameObject().name() + ": engine sound not set: " + (cls ? err : "unregistered component"));
    }
}

void VehicleController::poseWheelVisuals() {
    Impl& m = *impl_;
    if (!m.vehicle || !m.body) return;
    // Wheel poses are taken relative to the Bullet body and then put on the transform's pose, so
    // the models stay fixed to the visible car even where the two poses differ.
    const btTransform inv = m.body->getWorldTransform().inverse();
    const Rigidbody* rb = rigidbody();
    const Vec3 com = rb ? rb->centerOfMass() : Vec3(0);
    const Vec3 p = transform().position();
    const Quat q = transform().rotation();
    // Also bounded by the layout, which supplies the visual for the same index.
    for (int i = 0; i < m.vehicle->getNumWheels() && i < int(m.layout.size()); ++i) {
        Transform* vis = m.layout[size_t(i)].visual.get();
        if (!vis) continue;
        // Posing recomputes the suspension frame and clears the contact flag the last step found;
        // the wheel's contact, compression and contact point must still read as the physics left them.
        btWheelInfo& info = m.vehicle->getWheelInfo(i);
        const btWheelInfo::RaycastInfo contact = info.m_raycastInfo;
        // False makes Bullet use the body's own transform, the one `inv` was taken from, not its
        // interpolated one.
        m.vehicle->updateWheelTransform(i, false);
        info.m_raycastInfo = contact;
        const btTransform local = inv * m.vehicle->getWheelTransformWS(i);
        // `local` is relative to the centre of mass, so com is added back to get an offset from
        // the transform's origin.
        vis->setPositionAndRotation(p + q * (com + gv(local.getOrigin())), q * gq(local.getRotation()));
    }
}

// Wheels, spring stiffness, damping and roll influence reach Bullet when the vehicle is built, so
// after changing them call rebuild. Torques, steering, speed limits and nitro values are read in
// each step and act at once.
void VehicleController::reflect(TypeInfo<VehicleController>& t) {
    t.field("wheels", &VehicleController::wheels)
        .field("mass", &VehicleController::mass)
        .field("centerOfMass", &VehicleController::centerOfMass)
        .field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("suspensionCompressionDamping", &VehicleController::suspensionCompressionDamping)
        .field("suspensionRelaxationDamping", &VehicleController::suspensionRelaxationDamping)
        .field("suspensionTravel", &VehicleController::suspensionTravel)
        .field("friction", &VehicleController::friction)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("antiRoll", &VehicleController::antiRoll)
        .field("engineTorque", &VehicleController::engineTorque)
        .field("brakeTorque", &VehicleController::brakeTorque)
        .field("handBrakeTorque", &VehicleController::handBrakeTorque)
        .field("rollingResistance", &VehicleController::rollingResistance)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("steerSpeed", &VehicleController::steerSpeed)
        .field("maxspeed", &VehicleController::maxspeed)
        .field("maxReverseSpeed", &VehicleController::maxReverseSpeed)
        .field("reverseOnBrake", &VehicleController::reverseOnBrake)
        .field("overspeedDeceleration", &VehicleController::overspeedDeceleration)
        .field("nitroReserve", &VehicleController::nitroReserve)
        .field("nitroDrainRate", &VehicleController::nitroDrainRate)
        .field("nitroRefillRate", &VehicleController::nitroRefillRate)
        .field("nitroForce", &VehicleController::nitroForce)
        .field("idlePitch", &VehicleController::idlePitch)
        .field("maxPitch", &VehicleController::maxPitch)
        .field("gearCount", &VehicleController::gearCount)
        .field("engineVolume", &VehicleController::engineVolume)
        .field("engineSound", &VehicleController::engineSound)
        .field("canControl", &VehicleController::canControl)
        .field("usePlayerInput", &VehicleController::usePlayerInput)
        .field("cameraSettings", &VehicleController::cameraSettings)
        .property("speed", &VehicleController::speed)
        .property("forwardSpeed", &VehicleController::forwardSpeed)
        .property("engineRunning", &VehicleController::engineRunning)
        .property("enginePitch", &VehicleController::enginePitch)
        .property("nitroActive", &VehicleController::nitroActive)
        .property("isGrounded", &VehicleController::isGrounded)
        .property("inputsHeld", &VehicleController::inputsHeld)
        .method("killEngine", &VehicleController::killEngine)
        .method("startEngine", &VehicleController::startEngine)
        .method("killOrStartEngine", &VehicleController::killOrStartEngine)
        .method("holdInputs", &VehicleController::holdInputs)
        .method("releaseHeldInputs", &VehicleController::releaseHeldInputs)
        .method("resetTo", &VehicleController::resetTo)
        .method("rebuild", &VehicleController::rebuild)
        .method("makeCurrent", &VehicleController::makeCurrent)
        .staticProperty("current", &VehicleController::current);
}

} // namespace engine
