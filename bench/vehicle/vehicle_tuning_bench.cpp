// Tuning figures of the default vehicle data on flat ground: top speed, 0-100 km/h time and the
// stopping distance from 100 km/h (printed once, also reported as counters), and the cost of one
// fixed step of a single car.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "engine/core/behaviour.hpp"
#include "engine/physics/collider.hpp"
#include "engine/vehicle/register.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

using namespace engine;

namespace {

// A zeroTo100 of -1 means the car has not reached 100; measure() also tests for it so that only
// the first crossing is recorded.
struct Figures {
    float topSpeed = 0, zeroTo100 = -1, stopFrom100 = -1;
};

// The ground is 4000 long and centred on the origin, so it runs from z = -2000 to 2000. Starting
// at -1900 leaves the car 3900 units ahead of it. Callers create the Engine first.
VehicleController* flatTrack() {
    GameObject* g = GameObject::create("Ground");
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxCollider>()->setSize(Vec3(200, 1, 4000));
    GameObject* c = GameObject::create("Car");
    c->transform().setPosition(Vec3(0, 1, -1900));
    return c->addComponent<VehicleController>();
}

Figures measure() {
    Engine eng;
    registerVehicleTypes();
    VehicleController* v = flatTrack();
    const float dt = 0.02f;
    for (int i = 0; i < 50; ++i) eng.step(dt);
    Figures f;
    v->holdInputs(1, 0, 0, 0);
    for (int i = 0; i < 1500; ++i) {   // 30 s flat out
        eng.step(dt);
        // i counts from zero, so i + 1 steps have passed: crossing at i = 249 gives 250 * 0.02 = 5
        // s.
        if (f.zeroTo100 < 0 && v->speed() >= 100) f.zeroTo100 = float(i + 1) * dt;
        f.topSpeed = std::max(f.topSpeed, v->speed());
    }
    // Back to the start, so that the braking run has the length of the track ahead again.
    v->resetTo(Vec3(0, 0.7f, -1900), Quat(1, 0, 0, 0));
    v->holdInputs(1, 0, 0, 0);
    while (v->speed() < 100) eng.step(dt);
    v->reverseOnBrake = false;
    v->holdInputs(0, 1, 0, 0);
    const float z0 = v->transform().position().z;
    // Ends at 0.5 rather than at an exact zero, and after 1000 steps (20 s) at the latest.
    for (int i = 0; i < 1000 && v->speed() > 0.5f; ++i) eng.step(dt);
    f.stopFrom100 = v->transform().position().z - z0;
    return f;
}

void BM_DefaultVehicleFigures(benchmark::State& state) {
    Figures f;
    for (auto _ : state) f = measure();
    state.counters["top_speed_kmh"] = f.topSpeed;
    state.counters["zero_to_100_s"] = f.zeroTo100;
    state.counters["stop_from_100_m"] = f.stopFrom100;
    // Static, so the line is printed once per process even if the library calls this function
    // again.
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("default vehicle: top speed %.1f km/h, 0-100 km/h %.2f s, stopping from 100 km/h %.1f m\n",
                    f.topSpeed, f.zeroTo100, f.stopFrom100);
    }
}
BENCHMARK(BM_DefaultVehicleFigures)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneCarStep(benchmark::State& state) {
    Engine eng;
    registerVehicleTypes();
    VehicleController* v = flatTrack();
    v->holdInputs(0.6f, 0, 0.2f, 0);
    // One second of simulated time passes before the timed loop, so the drop from y = 1 is not
    // measured.
    for (int i = 0; i < 50; ++i) eng.step(0.02f);
    for (auto _ : state) eng.step(0.02f);
}
BENCHMARK(BM_OneCarStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
