/*
 * Switches a material's emission each frame from the brake inputs the vehicle controller reports
 * as applied.
 */
#include "game/track/effects/glow_brake_light.hpp"

#include "engine/render/material.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

void GlowBrakeLight::start() { Vehicle = getComponent<VehicleController>(); }

void GlowBrakeLight::update() {
    if (!Vehicle || !BrakeLightMat) return;
    const DriveInputs& in = Vehicle->appliedInputs();
    // Either input is enough, and the limit itself counts: 0.5 glows, 0.49 on both does not.
    if (in.handBrake >= kBrakeThreshold || in.brake >= kBrakeThreshold) BrakeLightMat->enableKeyword("_EMISSION");
    else BrakeLightMat->disableKeyword("_EMISSION");
}

void GlowBrakeLight::reflect(TypeInfo<GlowBrakeLight>& t) {
    t.field("BrakeLightMat", &GlowBrakeLight::BrakeLightMat).field("Vehicle", &GlowBrakeLight::Vehicle);
}

} // namespace game
