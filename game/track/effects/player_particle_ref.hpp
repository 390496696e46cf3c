#pragma once
// Hands the derby shield its effect object on the vehicle.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class PlayerParticleRef : public Behaviour {
public:
    static Ref<PlayerParticleRef> Instance;   // the last started vehicle's
    Ref<GameObject> SheildParticle;

    void start() override;
    void onDestroy() override;
    static void reflect(TypeInfo<PlayerParticleRef>& t);
};

} // namespace game
