#pragma once
// A particle effect simulated on the CPU; the backend draws each particle as a billboard of its size and
// colour. Particles leave the emitter (the transform's position, or a random point within shapeRadius of
// it) in random directions within shapeAngle degrees of its forward (+Z), at startSpeed, and live
// startLifetime seconds, falling with gravityModifier × 9.81 m/s².
//
// A cycle lasts `duration` seconds: burstCount particles at its start, emissionRate per second through
// it; a looping system starts the next cycle, another one stops emitting at its end. The simulation runs
// once a frame after lateUpdate, in game time (frozen at time scale 0) unless useUnscaledTime. Randomness
// comes from randomSeed, restarted by every play(), so the same seed and frames give the same particles.
// Deactivating the object stops and clears it; playOnAwake plays it each time it is enabled.
//
// Over its life a particle may fade from startColor to endColor and grow or shrink from startSize to
// endSize (colorOverLifetime, sizeOverLifetime); speedSpread and lifetimeSpread take up to that share
// off each particle's start speed and lifetime at random, so a burst does not fly out as one shell.
// The backend blends Alpha systems over the picture (dust, smoke) and adds Additive ones to it (flames,
// sparks); a stretch above 0 draws each particle as a streak along its velocity, as long as the
// distance it covers in that many seconds.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class SimulationSpace { Local, World };
enum class ParticleBlend { Alpha, Additive };

struct Particle {
    Vec3 position{0};   // in the system's simulation space
    Vec3 velocity{0};
    float age = 0;       // seconds since it was emitted
    float lifetime = 1;
    float size = 1;
    Color color;
};

class ParticleSystem : public Behaviour {
public:
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    float gravityModifier = 0;
    float emissionRate = 10;      // per second
    int burstCount = 0;           // at the start of every cycle
    int maxParticles = 1000;
    static constexpr int kMaxParticles = 100000;   // the most maxParticles and burstCount may be
    float shapeRadius = 0;
    float shapeAngle = 25;        // degrees around forward
    // World: particles stay where they were emitted when the emitter moves (exhaust, sparks);
    // Local: they move with it.
    SimulationSpace simulationSpace = SimulationSpace::World;
    bool useUnscaledTime = false;
    int randomSeed = 1;
    bool colorOverLifetime = false;
    Color endColor = Color::white();
    bool sizeOverLifetime = false;
    float endSize = 1;
    float speedSpread = 0;        // 0..1
    float lifetimeSpread = 0;     // 0..1
    ParticleBlend blendMode = ParticleBlend::Alpha;
    float stretch = 0;            // seconds of motion a particle is drawn along (0: a round billboard)
    float brightness = 1;         // colour multiplier; above 1 makes added light glow (sparks, flames)

    void play();                       // starts emitting; from the start of a cycle unless already playing
    void stop() { stop(false); }       // stops emitting; the living particles run out
    void stop(bool clearParticles);
    void clear();                      // removes every particle
    void emit(int count);              // now, whether playing or not
    // Now, from a world point with the cone around a world direction instead of the transform's
    // (a spray where a wheel touches the road, a burst where something hit).
    void emitAt(const Vec3& worldPosition, const Vec3& worldDirection, int count);
    // From play() until stop(), or for a non-looping system until its cycle ended and its last
    // particle died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    float time() const { return cycleTime_; }   // seconds into the current cycle

    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return int(particles_.size()); }
    Vec3 worldPosition(const Particle& p) const;

    // One step of the simulation (the render world calls it every frame).
    void simulate(float dt);

    static void reflect(TypeInfo<ParticleSystem>& t);
    void onEnable() override;
    void onDisable() override;

private:
    float random01();
    void emitOne(const Vec3& origin, const Quat& rotation);
    void emitFrom(const Vec3& origin, const Quat& rotation, int count);
    bool playing_ = false;
    bool emitting_ = false;
    bool burstDue_ = false;
    float cycleTime_ = 0;
    double emitDebt_ = 0;   // fractional particles owed by the rate
    uint64_t rng_ = 0;
    std::vector<Particle> particles_;
};

} // namespace engine
