#pragma once
// A Behaviour on the camera object that follows a vehicle. Third-person mode trails behind and
// above the target with damped height and heading; fixed mode sits at `fixedPoint` (a transform the
// game moves; one named "<camera>FixedPoint" is made when none is set) and keeps looking at the
// target. The camera moves in the frame's late phase, after physics has posed the bodies.
//
// Field-of-view seam: fieldOfView() widens with the target's speed from the minimum to the
// maximum; when `cameraComponent` is set, its reflected field `fieldOfViewField` is written.
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/vehicle/camera_settings.hpp"

namespace engine {

class VehicleController;

enum class ChaseCameraMode { ThirdPerson, Fixed };

class ChaseCamera final : public Behaviour {
public:
    Ref<Transform> target;
    ChaseCameraMode mode = ChaseCameraMode::ThirdPerson;
    ChaseCameraSettings settings;
    float fieldOfViewDamping = 3.0f;
    Ref<Transform> fixedPoint;
    Ref<Component> cameraComponent;
    std::string fieldOfViewField = "fieldOfView";

    void setTarget(GameObject* vehicle);
    void setTargetVehicle(VehicleController* vehicle);
    void clearTarget() { setTarget(nullptr); }
    void setMode(ChaseCameraMode m);
    void setThirdPerson() { setMode(ChaseCameraMode::ThirdPerson); }
    void setFixed() { setMode(ChaseCameraMode::Fixed); }
    void applySettings(const ChaseCameraSettings& s) { settings = s; }
    // Takes the camera configuration the target vehicle carries (when it has a controller).
    void applyTargetSettings();
    void setMaximumFieldOfView(float degrees) { settings.maximumFieldOfView = degrees; }
    float maximumFieldOfView() const { return settings.maximumFieldOfView; }
    float fieldOfView() const { return fov_; }
    // Places the camera at once, without damping (after a respawn, on a new target).
    void snap();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<ChaseCamera>& t);

private:
    void follow(float dt, bool immediate);
    int hook_ = 0;
    bool placed_ = false;
    float yaw_ = 0, height_ = 0, fov_ = 60.0f;
    std::string warned_;
};

} // namespace engine
