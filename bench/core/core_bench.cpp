// Frame-loop costs: many behaviours updated, many routines waiting and resuming.
#include <benchmark/benchmark.h>

#include "engine/core/behaviour.hpp"

using namespace engine;

namespace {

// The cheapest useful update: at 1/60 s a step it adds 1.5 to angle, so the figure is mostly the
// engine's cost per behaviour.
class Spinner : public Behaviour {
public:
    float angle = 0;
    void update() override { angle += Time::deltaTime() * 90.0f; }
};

class Sleeper : public Behaviour {
public:
    int wakes = 0;
    // Never finishes, so each object keeps one live routine for the whole benchmark.
    Routine loop() {
        for (;;) {
            co_await WaitForSeconds(0.0f);   // resumes every frame
            ++wakes;
        }
    }
};

void BM_FrameStep10kBehaviours(benchmark::State& state) {
    Engine eng;
    for (int i = 0; i < 10000; ++i) GameObject::create("o")->addComponent<Spinner>();
    // An untimed first step keeps one-off first-frame work out of the measured loop.
    eng.step(1.0f / 60);
    for (auto _ : state) eng.step(1.0f / 60);
    state.counters["objects"] = double(eng.objectCount());
}
BENCHMARK(BM_FrameStep10kBehaviours)->Unit(benchmark::kMicrosecond);

void BM_Resume10kRoutines(benchmark::State& state) {
    Engine eng;
    for (int i = 0; i < 10000; ++i) {
        auto* s = GameObject::create("s")->addComponent<Sleeper>();
        s->startRoutine(s->loop());
    }
    // Also untimed, so the loop measures routines already under way.
    eng.step(1.0f / 60);
    for (auto _ : state) eng.step(1.0f / 60);
    state.counters["routines"] = double(eng.routineCount());
}
BENCHMARK(BM_Resume10kRoutines)->Unit(benchmark::kMicrosecond);

void BM_Waiting10kRoutines(benchmark::State& state) {
    // Routines that wait far in the future cost only the readiness check.
    Engine eng;
    for (int i = 0; i < 10000; ++i) {
        auto* s = GameObject::create("s")->addComponent<Sleeper>();
        // The lambda captures nothing, so the coroutine doesn't depend on the temporary closure,
        // which is gone after this statement. At 1/60 s a step, 1e6 seconds is about 60 million
        // steps away.
        s->startRoutine([](Sleeper*) -> Routine { co_await WaitForSeconds(1e6f); }(s));
    }
    for (auto _ : state) eng.step(1.0f / 60);
}
BENCHMARK(BM_Waiting10kRoutines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
