#pragma once
// The dragon's fire, switched on and off by the events of the dragon's animation.
#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

using namespace engine;

class manageDragonParticles : public Behaviour {
public:
    Ref<ParticleSystem> fireParticles;

    void startParticles();
    void stopParticles();
    static void reflect(TypeInfo<manageDragonParticles>& t);
};

} // namespace game
