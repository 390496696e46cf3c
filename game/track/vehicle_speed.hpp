#pragma once
// The speed-lines effect of a vehicle, hidden while a jump carries it along its parabola.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class ParabolaMover;
class ParticleSystem;
class VehicleController;
} // namespace engine

namespace game {

using namespace engine;

class VehicleSpeed : public Behaviour {
public:
    static Ref<VehicleSpeed> instance;   // the last created vehicle's
    Ref<GameObject> speedLines;
    Ref<ParticleSystem> speedEffectParticles;
    Ref<VehicleController> vehicle;

    void DisableParticels();
    void EnableParticles();
    // The speed-lines particles (on speedLines or its children, else speedEffectParticles), or null.
    ParticleSystem* speedLinesParticles() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeInfo<VehicleSpeed>& t);

private:
    // The jump movers listened to while enabled; only flights that carry this vehicle count.
    struct Subscription {
        Ref<ParabolaMover> mover;
        int startId = 0, endId = 0;
    };
    std::vector<Subscription> subscriptions_;
    bool carries(const ParabolaMover& mover) const;
};

} // namespace game
