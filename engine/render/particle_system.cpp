/*
 * Runs a particle emitter: play() arms an emission cycle, simulate() ages and moves the live
 * particles and then spawns new ones, and emit() or emitAt() add some outside that cycle. Spawning
 * ends in emitOne, which draws from a single generator that play() reseeds. Particles are stored
 * in the space simulationSpace names, so conversion happens at spawning and again in
 * worldPosition. After a one-shot cycle ends, the system counts as playing until its last particle
 * has died.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_world.hpp"

namespace engine {
namespace {

constexpr float kMinDuration = 0.01f;
constexpr float kGravity = 9.81f;

// Advances the caller's state by a fixed step and returns a scrambled copy of it, so a state of
// zero works like the others.
uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Needed before clamping, because std::clamp and std::max hand back a NaN given as their first
// argument.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

} // namespace

// Keeps the top 24 bits, which a float holds exactly; dividing by 2^24 - 1 makes both 0 and 1
// possible results.
float ParticleSystem::random01() { return float(splitmix(rng_) >> 40) / 16777215.0f; }

void ParticleSystem::play() {
    if (!isActiveAndEnabled()) {
        Log::debug("ParticleSystem " + gameObject().path() + ": play() on an inactive system does nothing");
        return;
    }
    // Only a system still emitting is left alone. One whose emission has ended while particles
    // remain starts a new cycle, and those particles live on.
    if (playing_ && emitting_) return;
    playing_ = emitting_ = true;
    burstDue_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    // Reseeding on each start makes the same randomSeed repeat the same sequence of draws.
    rng_ = uint64_t(uint32_t(randomSeed)) * 0x2545F4914F6CDD1Dull + 1;
}

void ParticleSystem::stop(bool clearParticles) {
    // simulate() does not look at playing_ before moving particles, so those left uncleared still
    // age and die there.
    playing_ = emitting_ = false;
    burstDue_ = false;
    emitDebt_ = 0;
    if (clearParticles) clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    if (simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        emitFrom(t.position(), t.rotation(), count);
    } else {
        // Local particles are kept relative to the transform, so the emitter itself sits unrotated
        // at the origin.
        emitFrom(Vec3(0), Quat(1, 0, 0, 0), count);
    }
}

void ParticleSystem::emitAt(const Vec3& worldPosition, const Vec3& worldDirection, int count) {
    // A direction of almost no length cannot give a rotation, so the object's forward stands in.
    const Vec3 dir = glm::length(worldDirection) > 1e-6f ? worldDirection : transform().forward();
    if (simulationSpace == SimulationSpace::World) {
        emitFrom(worldPosition, quatLookRotation(dir), count);
    } else {
        const Transform& t = transform();
        emitFrom(t.inverseTransformPoint(worldPosition), quatLookRotation(t.inverseTransformDirection(dir)), count);
    }
}

void ParticleSystem::emitFrom(const Vec3& origin, const Quat& rotation, int count) {
    // No more tries than there is room for: a huge count costs nothing once the system is full.
    const int room = std::clamp(maxParticles, 0, kMaxParticles) - int(particles_.size());
    // Room turns negative when maxParticles is lowered below the live count: 80 alive with a limit
    // of 50 gives -30, and nothing spawns. A negative count does the same.
    for (int i = 0; i < std::min(count, room); ++i) emitOne(origin, rotation);
}

// Takes five draws, plus one for each spread that is set. Their order is part of the result:
// adding or moving one changes what a given seed produces.
void ParticleSystem::emitOne(const Vec3& origin, const Quat& rot) {
    if (int(particles_.size()) >= std::max(maxParticles, 0)) return;
    // A direction in the cone around +Z, even over its solid angle.
    const float angle = std::clamp(finiteOr(shapeAngle, 0), 0.0f, 180.0f) * kDeg2Rad;
    // The area of a spherical cap grows linearly with the cosine, so the cosine is drawn evenly,
    // not the angle. At 90 degrees it spans 0 to 1, at 180 the whole sphere from -1 to 1.
    const float cz = lerp(std::cos(angle), 1.0f, random01());
    const float phi = 2 * kPi * random01();
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    const Vec3 dir(sz * std::cos(phi), sz * std::sin(phi), cz);
    // A start point in the sphere of shapeRadius, even over its volume.
    const float oz = 2 * random01() - 1, ophi = 2 * kPi * random01();
    // Volume grows with the cube of the radius, hence the cube root: a draw of 0.125 lands at half
    // of shapeRadius.
    const float radius = std::max(finiteOr(shapeRadius, 0), 0.0f) * std::cbrt(random01());
    const float os = std::sqrt(std::max(0.0f, 1 - oz * oz));
    const Vec3 offset = Vec3(os * std::cos(ophi), os * std::sin(ophi), oz) * radius;

    Particle p;
    float speed = finiteOr(startSpeed, 0);
    float life = finiteOr(startLifetime, 0);
    // Spreads draw only when set, so systems without them keep their sequence of random numbers.
    if (speedSpread > 0) speed *= 1 - std::clamp(speedSpread, 0.0f, 1.0f) * random01();
    // A spread only shortens: a lifetime of 2 with a spread of 0.25 falls between 1.5 and 2.
    if (lifetimeSpread > 0) life *= 1 - std::clamp(lifetimeSpread, 0.0f, 1.0f) * random01();
    p.position = origin + rot * offset;
    p.velocity = rot * dir * speed;
    // The floor keeps age / lifetime in simulate() from dividing by zero.
    p.lifetime = std::max(life, 1e-3f);
    p.size = std::max(finiteOr(startSize, 0), 0.0f);
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    // Written as a negation so that a NaN step is turned away too.
    if (!(dt > 0)) return;
    Vec3 gravity(0, -kGravity * finiteOr(gravityModifier, 0), 0);
    // Turned into the object's frame anew each step, so gravity keeps pointing down in the world
    // while the object rotates.
    if (simulationSpace == SimulationSpace::Local) gravity = transform().inverseTransformDirection(gravity);
    const float size0 = std::max(finiteOr(startSize, 0), 0.0f), size1 = std::max(finiteOr(endSize, 0), 0.0f);
    std::erase_if(particles_, [&](Particle& p) {
        p.age += dt;
        // Tested before the fades, so t stays below 1 for the survivors.
        if (p.age >= p.lifetime) return true;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        // The fades read the system's present settings, not those at spawning, so editing them
        // also changes particles already alive.
        if (colorOverLifetime) p.color = Color::lerp(startColor, endColor, t);
        if (sizeOverLifetime) p.size = lerp(size0, size1, t);
        return false;
    });

    // Spawning comes after the ageing pass, so new particles keep age 0 and first move on the next
    // step.
    if (emitting_) {
        // The lower bound also keeps fmod below from a zero divisor.
        const float cycle = std::max(finiteOr(duration, kMinDuration), kMinDuration);
        if (burstDue_) {
            burstDue_ = false;
            emit(burstCount);
        }
        cycleTime_ += dt;
        // Carries the fraction of a particle between steps: a rate of 30 at 1/60 s adds 0.5, so
        // one spawns every second step. The cap keeps the conversion to int in range.
        emitDebt_ = std::min(emitDebt_ + double(std::max(finiteOr(emissionRate, 0), 0.0f)) * dt, double(kMaxParticles));
        const int n = int(emitDebt_);
        // Paid off even if the system is full, so particles that found no room are not made up
        // later.
        emitDebt_ -= n;
        emit(n);
        if (cycleTime_ >= cycle) {
            if (loop) {
                // Keeps the overshoot, so a cycle of 1 s reached at 1.1 goes on from 0.1. The next
                // burst comes with the following step, and a step spanning several cycles still
                // yields one burst.
                cycleTime_ = std::fmod(cycleTime_, cycle);
                burstDue_ = true;
            } else {
                cycleTime_ = cycle;
                emitting_ = false;
            }
        }
    }
    // Stands outside the emission block because the last particles usually die on steps after
    // emission has ended.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : transform().transformPoint(p.position);
}

void ParticleSystem::onEnable() {
    // Room for the most there may be at once (within reason), so a running effect never allocates.
    particles_.reserve(size_t(std::clamp(maxParticles, 0, 4096)));
    RenderWorld::current().add(this);
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    // Resetting the flags matters as well as clearing: with both still set, play() would return
    // early on the next enable.
    stop(true);
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void ParticleSystem::reflect(TypeInfo<ParticleSystem>& t) {
    // The casts on stop each pick one overload, as the bare name would be ambiguous.
    t.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burstCount", &ParticleSystem::burstCount)
        .range(0, kMaxParticles)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .range(0, kMaxParticles)
        .field("shapeRadius", &ParticleSystem::shapeRadius)
        .field("shapeAngle", &ParticleSystem::shapeAngle)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .field("endColor", &ParticleSystem::endColor)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("endSize", &ParticleSystem::endSize)
        .field("speedSpread", &ParticleSystem::speedSpread)
        .range(0, 1)
        .field("lifetimeSpread", &ParticleSystem::lifetimeSpread)
        .range(0, 1)
        .field("blendMode", &ParticleSystem::blendMode)
        .field("stretch", &ParticleSystem::stretch)
        .field("brightness", &ParticleSystem::brightness)
        .range(0, 16)
        .property("isPlaying", &ParticleSystem::isPlaying)
        .property("isEmitting", &ParticleSystem::isEmitting)
        .property("particleCount", &ParticleSystem::particleCount)
        .method("play", &ParticleSystem::play)
        .method("stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::stop))
        .method("stop", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::stop))
        .method("clear", &ParticleSystem::clear)
        .method("emit", &ParticleSystem::emit)
        .method("emitAt", &ParticleSystem::emitAt);
}

} // namespace engine
