// The CPU side of particles in a run: one vehicle's effects full (wheel dust, impact sparks, the
// nitro flame and a coin's sparkle at their caps), stepped and sprayed as a frame of a run does.
// Counter: particles (alive at the end of each frame).
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/register.hpp"

namespace {

using namespace engine;

ParticleSystem* system(const char* name, int cap, float life, bool overLife) {
    auto* go = GameObject::create(name);
    go->setActive(false);
    auto* p = go->addComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->emissionRate = 0;
    p->maxParticles = cap;
    p->startLifetime = life;
    p->lifetimeSpread = 0.5f;
    p->speedSpread = 0.5f;
    p->colorOverLifetime = overLife;
    p->sizeOverLifetime = overLife;
    p->gravityModifier = 1;
    go->setActive(true);
    return p;
}

void BM_VehicleEffectsFrame(benchmark::State& state) {
    Engine eng;
    registerRenderTypes();
    ParticleSystem* dust = system("dust", 120, 0.9f, true);
    ParticleSystem* sparks = system("sparks", 160, 0.5f, true);
    ParticleSystem* flame = system("flame", 60, 0.28f, true);
    ParticleSystem* coin = system("coin", 96, 0.55f, true);
    flame->emissionRate = 110;
    flame->play();
    int frame = 0;
    for (auto _ : state) {
        // Two driven wheels throwing dust every frame, a hit every half second, a coin every second.
        dust->emitAt(Vec3(1, 0, float(frame)), Vec3(0, 1, -1), 1);
        dust->emitAt(Vec3(-1, 0, float(frame)), Vec3(0, 1, -1), 1);
        if (frame % 30 == 0) sparks->emitAt(Vec3(0, 1, float(frame)), Vec3(0, 1, 1), 70);
        if (frame % 60 == 0) coin->emitAt(Vec3(0, 1, float(frame)), Vec3(0, 1, 0), 28);
        eng.step(1.0f / 60);
        ++frame;
        benchmark::DoNotOptimize(dust->particleCount());
    }
    state.counters["particles"] = double(dust->particleCount() + sparks->particleCount() + flame->particleCount() + coin->particleCount());
}
BENCHMARK(BM_VehicleEffectsFrame);

} // namespace

BENCHMARK_MAIN();
