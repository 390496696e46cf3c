#pragma once
// Base of track objects that act once per physics step: derived behaviours override DoPhysicsStep()
// instead of fixedUpdate, so the hook runs exactly once per fixed step and at no other time.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class PhysicsStepBehaviour : public Behaviour {
public:
    virtual void DoPhysicsStep() {}

    void fixedUpdate() final { DoPhysicsStep(); }

    static void reflect(TypeInfo<PhysicsStepBehaviour>&) {}
};

} // namespace game
