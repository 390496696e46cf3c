// (being written) speed lines
#include "game/track/vehicle_speed.hpp"

namespace game {
Ref<VehicleSpeed> VehicleSpeed::instance;
void VehicleSpeed::DisableParticels() {}
void VehicleSpeed::EnableParticles() {}
ParticleSystem* VehicleSpeed::speedLinesParticles() const { return nullptr; }
void VehicleSpeed::awake() {}
void VehicleSpeed::onEnable() {}
void VehicleSpeed::onDisable() {}
void VehicleSpeed::reflect(TypeInfo<VehicleSpeed>&) {}
} // namespace game
