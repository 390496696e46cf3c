#pragma once
// Spinning scenery: turns about its own Y axis, `var` turns per second, once per physics step.
#include "game/device/physics_step_behaviour.hpp"

namespace game {

class Rotation2 : public PhysicsStepBehaviour {
public:
    float var = 1;

    void DoPhysicsStep() override;
    static void reflect(TypeInfo<Rotation2>& t);
};

} // namespace game
