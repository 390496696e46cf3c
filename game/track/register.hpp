#pragma once
namespace game {

// The track's behaviours: pickups, hazards, triggers, the arrow, nitro, the spline rides' statics.
void registerTrackTypes();
// What rides on the vehicle and the gameplay camera.
void registerVehicleEffectTypes();

} // namespace game
