#pragma once
namespace game {

// Adaptation to the device: screen resolution, low memory, the physics-step base behaviour.
void registerDeviceTypes();

} // namespace game
