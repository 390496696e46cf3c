#include "game/track/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

void registerVehicleEffectTypes() {
    Reflection::registerClass<VehicleSpeed, Behaviour>("VehicleSpeed");
}

} // namespace game
