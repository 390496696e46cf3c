#pragma once

namespace engine {
// Registers the vehicle kit's components and records with reflection (and the physics types
// they build on). Safe to call more than once.
void registerVehicleTypes();
}
