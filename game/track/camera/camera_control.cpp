/*
 * Chooses which child of the vehicle the camera rig looks from and in which mode. Each button ends
 * in setting the rig's mode or target, and the rig itself then moves the camera. The current step
 * is kept in index, and the vehicle is looked up again through vehicle() whenever the kept one is
 * gone.
 */
#include "game/track/camera/camera_control.hpp"

#include "game/run/run_context.hpp"
#include "game/track/camera/vehicle_camera_controller.hpp"

namespace game {

GameObject* CameraControl::vehicle() {
    if (!player_view_angle)
        if (RunContext* ms = RunContext::current()) player_view_angle = ms->Player;
    return player_view_angle.get();
}

Transform* CameraControl::viewpoint(int i) {
    GameObject* v = vehicle();
    // A vehicle with fewer children than asked for gives null, and callers then leave the rig's
    // target as it was.
    if (!v || i < 0 || i >= v->transform().childCount()) return nullptr;
    return v->transform().child(i);
}

void CameraControl::start() {
    if (RunContext* ms = RunContext::current()) player_view_angle = ms->Player;
    SetCamera();
    invoke("EnableCameraView", kEnableDelay);
}

void CameraControl::EnableCameraView() {
    if (camera_view) camera_view->setEnabled(true);
}

void CameraControl::SetCamera() {
    if (!camera_view) return;
    camera_view->mode = VehicleCameraController::Mode::SmoothFollow;
    if (Transform* t = viewpoint(0)) camera_view->target = t;
}

void CameraControl::ChangeView() {
    index += 1;
    GameObject* v = vehicle();
    const int count = v ? v->transform().childCount() : 0;
    // Past the last viewpoint (also when the vehicle now has fewer of them) it starts over.
    if (index >= count || index <= 0) {
        index = 0;
        SetCamera();
        return;
    }
    if (!camera_view) return;
    camera_view->mode = VehicleCameraController::Mode::Fixed;
    if (Transform* t = viewpoint(index)) camera_view->target = t;
}

void CameraControl::PickPassengerView() {
    // Neither index nor the mode changes here, so the next ChangeView goes on from the view chosen
    // before.
    if (!camera_view) return;
    camera_view->view_change = 1;
    if (Transform* t = viewpoint(kPassengerView)) camera_view->target = t;
}

void CameraControl::ResetCamera() { startRoutine(resetRoutine(), "ResetCamera"); }

Routine CameraControl::resetRoutine() {
    co_await WaitForSeconds(kResetDelay);
    // One step back and ChangeView's step forward apply the current view again: 3 becomes 2, then
    // 3. From 0 it becomes -1, then 0, which goes through SetCamera.
    index -= 1;
    ChangeView();
}

void CameraControl::reflect(TypeInfo<CameraControl>& t) {
    t.field("camera_view", &CameraControl::camera_view)
        .property("index", &CameraControl::viewIndex)
        .property("player_view_angle", &CameraControl::viewedVehicle)
        .method("SetCamera", &CameraControl::SetCamera)
        .method("ChangeView", &CameraControl::ChangeView)
        .method("PickPassengerView", &CameraControl::PickPassengerView)
        .method("ResetCamera", &CameraControl::ResetCamera)
        .method("EnableCameraView", &CameraControl::EnableCameraView);
}

} // namespace game
