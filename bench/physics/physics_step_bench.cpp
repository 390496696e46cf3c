// One fixed step of a level-sized scene: the player's car, one AI car on a route and 300 static
// colliders (boxes, ramps, a few trigger volumes), with the whole frame loop around it.
#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/behaviour.hpp"
#include "engine/physics/collider.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/register.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

using namespace engine;

namespace {

void buildLevel() {
    GameObject* g = GameObject::create("Ground");
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxCollider>()->setSize(Vec3(1000, 1, 1000));
    // 299 more static pieces around the track: props, ramps and some trigger volumes.
    for (int i = 0; i < 299; ++i) {
        GameObject* p = GameObject::create("Piece");
        const float a = float(i) * 0.21f, r = 45.0f + float(i % 7) * 6.0f;
        p->transform().setPosition(Vec3(std::cos(a) * r, 0.5f + float(i % 3), std::sin(a) * r));
        p->transform().setEulerAngles(Vec3(float(i % 4) * 5.0f, float(i * 37 % 360), 0));
        auto* b = p->addComponent<BoxCollider>();
        b->setSize(Vec3(1 + float(i % 5), 1, 2));
        if (i % 10 == 0) b->setIsTrigger(true);
    }
    GameObject* route = GameObject::create("Route");
    auto* wc = route->addComponent<WaypointContainer>();
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12 * 6.2831853f;
        GameObject::create("WP", &route->transform())->transform().setPosition(Vec3(std::sin(a) * 25, 0, std::cos(a) * 25));
    }
    GameObject* player = GameObject::create("Player");
    player->transform().setPosition(Vec3(0, 1, 0));
    player->addComponent<VehicleController>()->holdInputs(0.8f, 0, 0.5f, 0);
    GameObject* ai = GameObject::create("Ai");
    ai->transform().setPosition(Vec3(0, 1, 25));
    ai->addComponent<AIDriver>()->setRoute(wc);
    ai->addComponent<VehicleController>();
}

void BM_PhysicsStep(benchmark::State& state) {
    Engine eng;
    registerVehicleTypes();
    buildLevel();
    for (int i = 0; i < 100; ++i) eng.step(0.02f);   // settle and get moving
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        eng.step(0.02f);   // exactly one fixed step per frame
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
