#pragma once
// Scenery that turns by a fixed angle about its own axes on every physics step.
#include "engine/core/math.hpp"
#include "game/device/physics_step_behaviour.hpp"

namespace game {

class ObjectRotator : public PhysicsStepBehaviour {
public:
    Vec3 RotationAxis{0, 1, 0};   // degrees per physics step about X, Y, Z

    void DoPhysicsStep() override;
    static void reflect(TypeInfo<ObjectRotator>& t);
};

} // namespace game
