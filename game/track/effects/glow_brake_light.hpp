#pragma once
// Brake lights that glow while the driver brakes (foot brake or hand brake).
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class Material;
class VehicleController;
} // namespace engine

namespace game {

using namespace engine;

class GlowBrakeLight : public Behaviour {
public:
    std::shared_ptr<Material> BrakeLightMat;   // its "_EMISSION" keyword is switched
    Ref<VehicleController> Vehicle;            // the controller on this object, found at start

    // Braking counts from half the pedal (or lever) on.
    static constexpr float kBrakeThreshold = 0.5f;

    void start() override;
    void update() override;
    static void reflect(TypeInfo<GlowBrakeLight>& t);
};

} // namespace game
