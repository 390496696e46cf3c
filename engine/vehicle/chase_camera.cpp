/*
 * Keeps a camera behind a moving target, or at a fixed point, and turns it towards the target. A
 * late-frame hook, present while the component is enabled, calls follow, which works out the field
 * of view, then the position, then the look direction, and last writes the field of view to
 * another component. Yaw, height and field of view are carried from frame to frame for damping; a
 * cleared placed_ makes the next follow jump straight to the goal.
 */
#include "engine/vehicle/chase_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace engine {

namespace {
// Moves by the wrapped difference rather than the raw one. Clamping t makes a long frame land on b
// instead of swinging past it.
float lerpAngle(float a, float b, float t) { return a + wrapAngle(b - a) * std::clamp(t, 0.0f, 1.0f); }
// Yaw in degrees: 0 along +Z, 90 along +X.
float yawOf(const Vec3& f) { return std::atan2(f.x, f.z) * kRad2Deg; }
} // namespace

void ChaseCamera::awake() {
    if (!fixedPoint) {
        GameObject* p = GameObject::create(gameObject().name() + "FixedPoint");
        // The new point starts at the camera's own pose, so Fixed mode holds the camera where it
        // was placed until something moves the point.
        p->transform().setPositionAndRotation(transform().position(), transform().rotation());
        fixedPoint = &p->transform();
    }
    fov_ = settings.minimumFieldOfView;
}

void ChaseCamera::onEnable() {
    // Made first so its late-frame hook (interpolated poses) runs before the camera's.
    PhysicsWorld::current();
    hook_ = Engine::current().addHook(Phase::LateFrame, [this] {
        // The first follow after setTarget is immediate, so the camera does not glide across the
        // scene to a new target.
        if (isActiveAndEnabled()) follow(Time::deltaTime(), !placed_);
    });
}

void ChaseCamera::onDisable() {
    if (hook_) Engine::current().removeHook(hook_);
    hook_ = 0;
}

void ChaseCamera::setTarget(GameObject* vehicle) {
    target = vehicle ? &vehicle->transform() : nullptr;
    placed_ = false;
}

void ChaseCamera::setTargetVehicle(VehicleController* vehicle) { setTarget(vehicle ? &vehicle->gameObject() : nullptr); }

void ChaseCamera::setMode(ChaseCameraMode m) { mode = m; }

void ChaseCamera::applyTargetSettings() {
    if (!target) return;
    // The settings are copied, so later edits to the vehicle's own set need another call.
    if (auto* v = target->gameObject().getComponent<VehicleController>()) applySettings(v->cameraSettings);
}

void ChaseCamera::snap() { follow(0, true); }

void ChaseCamera::follow(float dt, bool immediate) {
    Transform* t = target.get();
    // Without a target the camera keeps its last pose and field of view.
    if (!t) return;
    const Vec3 tp = t->position();
    const Vec3 aim = tp + Vec3(0, settings.lookHeight, 0);

    float speedKmh = 0;
    if (auto* v = t->gameObject().getComponent<VehicleController>()) speedKmh = v->speed();
    else if (auto* rb = t->gameObject().getComponent<Rigidbody>()) speedKmh = glm::length(rb->velocity()) * 3.6f;
    // A speed of zero or less for the widest view would break the division, so it selects the
    // maximum. With limits 60 and 80 and 180 km/h, a speed of 90 gives 70 degrees.
    const float k = settings.fieldOfViewSpeed > 0 ? std::clamp(speedKmh / settings.fieldOfViewSpeed, 0.0f, 1.0f) : 1.0f;
    const float wantedFov = settings.minimumFieldOfView + (settings.maximumFieldOfView - settings.minimumFieldOfView) * k;
    fov_ = immediate ? wantedFov : fov_ + (wantedFov - fov_) * std::min(1.0f, fieldOfViewDamping * dt);

    // yaw_ and height_ stand still in this mode, so a switch back to third person eases from their
    // old values.
    if (mode == ChaseCameraMode::Fixed) {
        if (fixedPoint) transform().setPosition(fixedPoint->position());
    } else {
        Vec3 f = t->forward();
        f.y = 0;
        // A target pointing almost straight up or down has no usable heading, so the last yaw is
        // kept.
        const float wantedYaw = glm::length(f) > 1e-4f ? yawOf(f) : yaw_;
        const float wantedHeight = tp.y + settings.height;
        if (immediate) {
            yaw_ = wantedYaw;
            height_ = wantedHeight;
        } else {
            yaw_ = lerpAngle(yaw_, wantedYaw, settings.rotationDamping * dt);
            // Capping the factor at 1 stops a long frame from overshooting the wanted height.
            height_ = height_ + (wantedHeight - height_) * std::min(1.0f, settings.heightDamping * dt);
        }
        const float r = yaw_ * kDeg2Rad;
        // At yaw 0 the camera sits `distance` towards -Z. The height is then replaced by the
        // damped one.
        Vec3 pos = tp - Vec3(std::sin(r), 0, std::cos(r)) * settings.distance;
        pos.y = height_;
        transform().setPosition(pos);
    }
    // Must follow the move, since the direction depends on the new position.
    transform().lookAt(aim);
    placed_ = true;

    if (Component* cam = cameraComponent.get()) {
        std::string err;
        const ClassInfo* cls = Reflection::classOf(*cam);
        if (!cls || !setFieldPath(*cls, static_cast<void*>(static_cast<Object*>(cam)), fieldOfViewField, Value(fov_), err)) {
            // Warns once per field name rather than each frame; changing fieldOfViewField allows a
            // new warning.
            if (warned_ != fieldOfViewField) Log::warning("chase camera: cannot set " + fieldOfViewField + ": " + err);
            warned_ = fieldOfViewField;
        }
    }
}

void ChaseCamera::reflect(TypeInfo<ChaseCamera>& t) {
    t.field("target", &ChaseCamera::target)
        .field("mode", &ChaseCamera::mode)
        .field("settings", &ChaseCamera::settings)
        .field("fieldOfViewDamping", &ChaseCamera::fieldOfViewDamping)
        .field("fixedPoint", &ChaseCamera::fixedPoint)
        .field("cameraComponent", &ChaseCamera::cameraComponent)
        .field("fieldOfViewField", &ChaseCamera::fieldOfViewField)
        .property("fieldOfView", &ChaseCamera::fieldOfView)
        .property("maximumFieldOfView", &ChaseCamera::maximumFieldOfView, &ChaseCamera::setMaximumFieldOfView)
        .method("setTarget", &ChaseCamera::setTarget)
        .method("clearTarget", &ChaseCamera::clearTarget)
        .method("setThirdPerson", &ChaseCamera::setThirdPerson)
        .method("setFixed", &ChaseCamera::setFixed)
        .method("applyTargetSettings", &ChaseCamera::applyTargetSettings)
        .method("snap", &ChaseCamera::snap);
}

} // namespace engine
