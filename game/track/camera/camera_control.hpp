#pragma once
// The view buttons: steps the camera rig through the viewpoints the vehicle carries (child 0 is the
// smooth-follow target, children 1 and up fixed viewpoints, child 6 the passenger seat).
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class VehicleCameraController;

class CameraControl : public Behaviour {
public:
    static constexpr int kPassengerView = 6;
    static constexpr float kEnableDelay = 0.005f;
    static constexpr float kResetDelay = 1.5f;

    Ref<VehicleCameraController> camera_view;

    void SetCamera();
    void ChangeView();
    void PickPassengerView();
    void ResetCamera();
    void EnableCameraView();   // the delayed step of the start

    int viewIndex() const { return index; }
    GameObject* viewedVehicle() const { return player_view_angle.get(); }

    void start() override;
    static void reflect(TypeInfo<CameraControl>& t);

private:
    Routine resetRoutine();
    // The vehicle whose viewpoints are used: the one taken at start, or the player's vehicle now
    // when that one is gone (a swap gate replaced it).
    GameObject* vehicle();
    Transform* viewpoint(int i);
    Ref<GameObject> player_view_angle;
    int index = 0;
};

} // namespace game
