#pragma once
// Dust thrown up behind the driven wheels: while a wheel touches the ground and the vehicle goes
// fast, slides sideways or has the hand brake on, puffs leave the wheel's contact point at a rate
// that grows with how hard it is driven. A wheel in the air throws nothing. The puffs take the
// colour of the surface: a brownish grey, tinted by the colour the world's look gives its ground.
#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
class VehicleController;
} // namespace engine

namespace game {

using namespace engine;

class WheelDust : public Behaviour {
public:
    Ref<ParticleSystem> Dust;         // the puffs (world space, alpha-blended); one system per vehicle
    float minSpeed = 40;              // km/h from which speed alone raises dust
    float fullSpeed = 110;            // km/h at which it is thickest
    float slideSpeed = 2.5f;          // m/s sideways from which a slide raises dust
    float handBrakeSpeed = 8;         // km/h from which the hand brake raises dust
    float puffsPerSecond = 36;        // per wheel, at the thickest
    Color surfaceColor{0.70f, 0.64f, 0.54f, 0.6f};

    static constexpr int kMaxWheels = 8;

    // 0 (no dust) .. 1 (thickest) for the vehicle as it is driven now, grounded or not.
    float intensity() const;
    // The puffs' colour under the current world look (surfaceColor without one).
    Color dustColor() const;

    void start() override;
    void update() override;
    static void reflect(TypeInfo<WheelDust>& t);

private:
    Ref<VehicleController> vehicle_;
    float owed_[kMaxWheels] = {};     // fractional puffs per wheel
    const void* look_ = nullptr;      // the look the colour was taken from
    bool coloured_ = false;
};

} // namespace game
