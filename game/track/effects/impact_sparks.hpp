#pragma once
// Sparks where the vehicle's body hits something hard: a wall, a rail, another vehicle, the ground
// under a hard landing on the chassis. A hit at least minImpactSpeed into the surface (the relative
// velocity along the contact normal) throws a burst at the contact, more sparks the harder it was;
// grinding along a surface faster than scrapeSpeed keeps throwing a few. Softer touches throw none.
#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
struct Collision;
} // namespace engine

namespace game {

using namespace engine;

class ImpactSparks : public Behaviour {
public:
    Ref<ParticleSystem> Sparks;       // world space, additive; one system per vehicle
    float minImpactSpeed = 5;         // m/s into the surface for the smallest burst
    float fullImpactSpeed = 20;       // m/s for the largest
    int minBurst = 10;
    int maxBurst = 70;
    float scrapeSpeed = 8;            // m/s along the surface while pressed against it
    float scrapesPerSecond = 60;

    // Sparks a hit of this speed into the surface throws (0 below minImpactSpeed).
    int burstFor(float impactSpeed) const;

    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;
    static void reflect(TypeInfo<ImpactSparks>& t);

private:
    void spray(const Collision& c, bool entering);
    float sinceBurst_ = 1e9f;         // seconds since the last burst (one hit touches several colliders)
    float scrapeOwed_ = 0;
};

} // namespace game
