#pragma once
// A chase-camera configuration that a vehicle can carry and the camera can take over.
#include "engine/core/reflection.hpp"

namespace engine {

struct ChaseCameraSettings {
    static constexpr const char* recordName = "ChaseCameraSettings";
    float distance = 6.0f;           // behind the target, metres
    float height = 2.2f;             // above the target, metres
    float heightDamping = 2.0f;      // per second; higher follows height changes faster
    float rotationDamping = 3.0f;    // per second; higher swings round faster
    float lookHeight = 1.0f;         // aims this far above the target's origin
    float minimumFieldOfView = 60.0f;
    float maximumFieldOfView = 80.0f;
    float fieldOfViewSpeed = 180.0f; // km/h at which the view is widest

    static void reflect(TypeInfo<ChaseCameraSettings>& t) {
        t.field("distance", &ChaseCameraSettings::distance)
            .field("height", &ChaseCameraSettings::height)
            .field("heightDamping", &ChaseCameraSettings::heightDamping)
            .field("rotationDamping", &ChaseCameraSettings::rotationDamping)
            .field("lookHeight", &ChaseCameraSettings::lookHeight)
            .field("minimumFieldOfView", &ChaseCameraSettings::minimumFieldOfView)
            .field("maximumFieldOfView", &ChaseCameraSettings::maximumFieldOfView)
            .field("fieldOfViewSpeed", &ChaseCameraSettings::fieldOfViewSpeed);
    }
};

} // namespace engine
