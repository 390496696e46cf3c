#pragma once
// The game's own camera rig for a vehicle: a fixed viewpoint, a smooth follow from behind, or an orbit
// around the target. Setting `mode` or `target` switches the view at once (the next placement jumps
// there without smoothing); `changeCameraKey` steps through the modes. The camera moves in the late
// phase of the frame, after the vehicle has been posed.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

struct CameraOrbitSettings {
    static constexpr const char* recordName = "CameraOrbitSettings";
    float distance = 10;
    float horizontalSpeed = 5;     // degrees per unit of orbit input
    float verticalSpeed = 2.5f;
    float distanceSpeed = 10;      // metres per unit of zoom input
    float minVerticalAngle = -20;
    float maxVerticalAngle = 80;
    float minDistance = 5;
    float maxDistance = 50;
    float orbitDamping = 4;        // how fast the camera catches up with the angles (per second)
    float distanceDamping = 4;
    static void reflect(TypeInfo<CameraOrbitSettings>& t);
};

struct CameraSmoothFollowSettings {
    static constexpr const char* recordName = "CameraSmoothFollowSettings";
    float distance = 10;           // behind the target
    float height = 5;              // above it
    float viewHeightRatio = 0.5f;  // the camera looks at this part of `height` above the target
    float heightDamping = 2;
    float rotationDamping = 3;
    bool followVelocity = true;    // trail the direction of travel rather than the nose
    float velocityDamping = 5;
    static void reflect(TypeInfo<CameraSmoothFollowSettings>& t);
};

class VehicleCameraController : public Behaviour {
public:
    enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };

    Mode mode = Mode::SmoothFollow;
    Ref<Transform> target;
    // Fixed view: looked at when set (else the camera takes the viewpoint's own heading).
    Ref<Transform> targetFixedPosition;
    std::string changeCameraKey = "C";
    CameraOrbitSettings orbitSettings;
    CameraSmoothFollowSettings smoothFollowSettings;
    int view_change = 0;

    // Orbit input (a drag: degrees scaled by the speeds) and zoom (distance scaled by distanceSpeed).
    void Orbit(float dx, float dy);
    void Zoom(float amount);
    void NextMode();   // Fixed → SmoothFollow → MouseOrbit → Fixed
    // Places the camera for the current mode and target now, without smoothing.
    void Snap();

    void awake() override;
    void onEnable() override;
    void update() override;
    void lateUpdate() override;
    static void reflect(TypeInfo<VehicleCameraController>& t);

    // How far the orbit has turned (degrees) and how far out it is; for scripts and tests.
    float orbitYaw() const { return m_orbitX; }
    float orbitPitch() const { return m_orbitY; }
    float orbitDistance() const { return m_orbitDistance; }

private:
    void place(float dt, bool immediate);
    void placeFixed();
    void placeSmooth(float dt, bool immediate);
    void placeOrbit(float dt, bool immediate);

    Ref<Transform> m_transform;
    Mode m_prevMode = Mode::SmoothFollow;
    Ref<Transform> m_prevTarget;
    bool m_snapPending = true;
    Vec3 m_smoothLastPos{0};
    Vec3 m_smoothVelocity{0};
    float m_smoothTargetAngle = 0;
    float m_smoothHeight = 0;
    float m_smoothAngle = 0;
    float m_orbitX = 0, m_orbitY = 20, m_orbitDistance = 10;
    float m_wantOrbitX = 0, m_wantOrbitY = 20, m_wantOrbitDistance = 10;
};

} // namespace game
