/*
 * Places the camera once per frame in place(), which picks one of three placements by mode. Input
 * methods such as Orbit and Zoom only change wanted values, and the placement eases the real ones
 * towards them with exponential damping. A pending snap, raised by enabling the rig or by a new
 * mode or target, makes the next placement copy the wanted values instead of easing. Snap() does
 * the same on request.
 */
#include "game/track/camera/vehicle_camera_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/ui/key_presses.hpp"

namespace game {

namespace {

// Moves `from` towards `to` by the part of the way a damping rate covers in dt (frame-rate independent).
float damp(float from, float to, float rate, float dt) { return from + (to - from) * (1.0f - std::exp(-rate * dt)); }

float dampAngle(float from, float to, float rate, float dt) {
    // Wraps the difference across the seam at 180 degrees: from 170 to -170 the sum is -340 + 540
    // = 200, and 200 - 180 gives a turn of +20 instead of -340.
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return from + d * (1.0f - std::exp(-rate * dt));
}

// Yaw 0 is along +Z and 90 along +X, the same convention fromYawPitch uses, so the two can be
// chained.
float yawOf(const Vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

Vec3 fromYawPitch(float yawDeg, float pitchDeg) {
    const float y = glm::radians(yawDeg), p = glm::radians(pitchDeg);
    return Vec3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

} // namespace

void CameraOrbitSettings::reflect(TypeInfo<CameraOrbitSettings>& t) {
    using S = CameraOrbitSettings;
    t.field("distance", &S::distance)
        .field("horizontalSpeed", &S::horizontalSpeed)
        .field("verticalSpeed", &S::verticalSpeed)
        .field("distanceSpeed", &S::distanceSpeed)
        .field("minVerticalAngle", &S::minVerticalAngle)
        .field("maxVerticalAngle", &S::maxVerticalAngle)
        .field("minDistance", &S::minDistance)
        .field("maxDistance", &S::maxDistance)
        .field("orbitDamping", &S::orbitDamping)
        .field("distanceDamping", &S::distanceDamping);
}

void CameraSmoothFollowSettings::reflect(TypeInfo<CameraSmoothFollowSettings>& t) {
    using S = CameraSmoothFollowSettings;
    t.field("distance", &S::distance)
        .field("height", &S::height)
        .field("viewHeightRatio", &S::viewHeightRatio)
        .field("heightDamping", &S::heightDamping)
        .field("rotationDamping", &S::rotationDamping)
        .field("followVelocity", &S::followVelocity)
        .field("velocityDamping", &S::velocityDamping);
}

void VehicleCameraController::awake() {
    m_transform = &transform();
    // Both distances start from the settings; otherwise the first orbit would ease from the
    // member's default to the scene's value.
    m_orbitDistance = m_wantOrbitDistance = orbitSettings.distance;
}

void VehicleCameraController::onEnable() { m_snapPending = true; }

void VehicleCameraController::NextMode() {
    switch (mode) {
        case Mode::Fixed: mode = Mode::SmoothFollow; break;
        case Mode::SmoothFollow: mode = Mode::MouseOrbit; break;
        case Mode::MouseOrbit: mode = Mode::Fixed; break;
    }
}

void VehicleCameraController::Orbit(float dx, float dy) {
    // The yaw is not wrapped, so two full turns of input are followed as 720 degrees.
    m_wantOrbitX += dx * orbitSettings.horizontalSpeed;
    // With the default speed a dy of 4 lowers the pitch by 10 degrees, from 20 to 10. The limits
    // apply to the wanted angle, so the eased one stays within them too once it has started there.
    m_wantOrbitY = std::clamp(m_wantOrbitY - dy * orbitSettings.verticalSpeed, orbitSettings.minVerticalAngle,
                              orbitSettings.maxVerticalAngle);
}

void VehicleCameraController::Zoom(float amount) {
    // A positive amount moves closer: 0.3 at speed 10 takes the distance from 10 to 7.
    m_wantOrbitDistance = std::clamp(m_wantOrbitDistance - amount * orbitSettings.distanceSpeed, orbitSettings.minDistance,
                                     orbitSettings.maxDistance);
}

void VehicleCameraController::update() {
    if (!changeCameraKey.empty() && engine::KeyPresses::pressedThisFrame(changeCameraKey)) NextMode();
}

void VehicleCameraController::lateUpdate() { place(Time::deltaTime(), false); }

void VehicleCameraController::Snap() { place(0, true); }

void VehicleCameraController::place(float dt, bool immediate) {
    if (!m_transform) m_transform = &transform();
    // This runs before the target check, so a snap that falls due without a target stays pending
    // and is used when one arrives.
    if (mode != m_prevMode || target.get() != m_prevTarget.get()) m_snapPending = true;
    if (!target) return;
    immediate = immediate || m_snapPending;
    m_snapPending = false;
    m_prevMode = mode;
    m_prevTarget = target;
    switch (mode) {
        case Mode::Fixed: placeFixed(); break;
        case Mode::SmoothFollow: placeSmooth(dt, immediate); break;
        case Mode::MouseOrbit: placeOrbit(dt, immediate); break;
    }
}

void VehicleCameraController::placeFixed() {
    // The viewpoint's pose is copied without easing, so neither dt nor the snap matters in this
    // mode.
    m_transform->setPositionAndRotation(target->position(), target->rotation());
    if (targetFixedPosition) m_transform->lookAt(targetFixedPosition->position());
}

void VehicleCameraController::placeSmooth(float dt, bool immediate) {
    const CameraSmoothFollowSettings& s = smoothFollowSettings;
    const Vec3 pos = target->position();
    // The direction to trail: the nose, or the way the target moves once it moves at walking pace.
    float wantAngle = yawOf(target->forward());
    if (s.followVelocity) {
        Vec3 v(0);
        // The body is searched for up the hierarchy because the target is usually a child of the
        // vehicle. Without one, speed comes from the change in position; the dt check guards the
        // division when Snap passes 0.
        if (auto* rb = target->gameObject().getComponentInParent<Rigidbody>()) v = rb->velocity();
        else if (dt > 0) v = (pos - m_smoothLastPos) / dt;
        if (immediate) m_smoothVelocity = v;
        else m_smoothVelocity += (v - m_smoothVelocity) * (1.0f - std::exp(-s.velocityDamping * dt));
        const Vec3 flat(m_smoothVelocity.x, 0, m_smoothVelocity.z);
        // Below 1 unit per second the direction of travel is too unsteady to steer by, so the nose
        // is used. Above it a reversing vehicle turns the wanted angle round, and the camera
        // swings to the other end.
        if (glm::length(flat) > 1.0f) wantAngle = yawOf(flat);
    }
    m_smoothLastPos = pos;
    m_smoothTargetAngle = wantAngle;
    const float wantHeight = pos.y + s.height;
    if (immediate) {
        m_smoothAngle = wantAngle;
        m_smoothHeight = wantHeight;
    } else {
        m_smoothAngle = dampAngle(m_smoothAngle, wantAngle, s.rotationDamping, dt);
        m_smoothHeight = damp(m_smoothHeight, wantHeight, s.heightDamping, dt);
    }
    // The camera sits opposite the smoothed angle: at 90 degrees and distance 10 it is 10 units
    // towards -X. Height is eased separately and replaces y afterwards.
    Vec3 camPos = pos - fromYawPitch(m_smoothAngle, 0) * s.distance;
    camPos.y = m_smoothHeight;
    m_transform->setPosition(camPos);
    m_transform->lookAt(pos + Vec3(0, s.height * s.viewHeightRatio, 0));
}

void VehicleCameraController::placeOrbit(float dt, bool immediate) {
    if (immediate) {
        m_orbitX = m_wantOrbitX;
        m_orbitY = m_wantOrbitY;
        m_orbitDistance = m_wantOrbitDistance;
    } else {
        m_orbitX = damp(m_orbitX, m_wantOrbitX, orbitSettings.orbitDamping, dt);
        // Plain damping suits the pitch, which is kept between limits and has no seam to cross.
        m_orbitY = damp(m_orbitY, m_wantOrbitY, orbitSettings.orbitDamping, dt);
        m_orbitDistance = damp(m_orbitDistance, m_wantOrbitDistance, orbitSettings.distanceDamping, dt);
    }
    const Vec3 pos = target->position();
    // Angles are measured from behind the target.
    const Vec3 dir = fromYawPitch(yawOf(target->forward()) + m_orbitX + 180.0f, m_orbitY);
    // With the target facing +Z, no yaw, pitch 20 and distance 10, the camera stands about 3.4
    // above and 9.4 behind. The target's own heading is not eased, so the orbit turns with it at
    // once.
    m_transform->setPosition(pos + dir * m_orbitDistance);
    m_transform->lookAt(pos);
}

void VehicleCameraController::reflect(TypeInfo<VehicleCameraController>& t) {
    using V = VehicleCameraController;
    t.field("mode", &V::mode)
        .field("target", &V::target)
        .field("targetFixedPosition", &V::targetFixedPosition)
        .field("changeCameraKey", &V::changeCameraKey)
        .field("orbitSettings", &V::orbitSettings)
        .field("smoothFollowSettings", &V::smoothFollowSettings)
        .field("view_change", &V::view_change)
        .property("orbitYaw", &V::orbitYaw)
        .property("orbitPitch", &V::orbitPitch)
        .property("orbitDistance", &V::orbitDistance)
        .method("Orbit", &V::Orbit)
        .method("Zoom", &V::Zoom)
        .method("NextMode", &V::NextMode)
        .method("Snap", &V::Snap);
}

} // namespace game
