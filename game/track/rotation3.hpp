#pragma once
// Spinning scenery: turns about its own Y axis the other way than Rotation2, `var` turns per
// second, once per physics step.
#include "game/device/physics_step_behaviour.hpp"

namespace game {

class Rotation3 : public PhysicsStepBehaviour {
public:
    float var = 0.2f;

    void DoPhysicsStep() override;
    static void reflect(TypeInfo<Rotation3>& t);
};

} // namespace game
