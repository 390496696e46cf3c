// The particles of the run's vehicle as the level generator builds it: dust behind the driven
// wheels on the road and none in the air, sparks from a hard hit and none from a soft touch, the gold
// sparkle of a coin driven through.
#include <glm/geometric.hpp>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/pickups.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

namespace {

class VehicleParticles : public GameplayTest {
protected:
    // Jungle level 20 (a dirt road), the run's own vehicle on it, the run under way.
    void startDriving() {
        startRun(2, 20, 0);
        ASSERT_NE(ms(), nullptr);
        car = ms()->Player.get();
        ASSERT_NE(car, nullptr);
        vc = car->getComponent<VehicleController>();
        body = car->getComponent<Rigidbody>();
        ASSERT_NE(vc, nullptr);
        ASSERT_NE(body, nullptr);
        // As the player starts it: the objective panel's play, then skipping the introduction.
        ms()->StartGameNow();
        ms()->skipBtnFun();
        for (int i = 0; i < 600 && !vc->engineRunning(); ++i) frames(1);   // the start sequence
        ASSERT_TRUE(vc->engineRunning()) << "the run is under way";
    }
    ParticleSystem* effect(const char* name) {
        Transform* t = car->transform().find(name);
        return t ? t->gameObject().getComponent<ParticleSystem>() : nullptr;
    }
    // Moves the vehicle `ahead` metres along its nose (and `up` metres up), still, sheds its effects.
    void placeAhead(float ahead, float up = 0) {
        const Vec3 at = car->transform().position() + car->transform().forward() * ahead + Vec3(0, up, 0);
        vc->resetTo(at, car->transform().rotation());
        for (const char* n : {"WheelDust", "ImpactSparks", "CoinSparkle"})
            if (ParticleSystem* ps = effect(n)) ps->clear();
    }
    int groundedWheels() const {
        int n = 0;
        for (int i = 0; i < vc->wheelCount(); ++i) n += vc->wheelState(i).grounded ? 1 : 0;
        return n;
    }

    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    Rigidbody* body = nullptr;
};

// Flat out on the road the driven wheels throw dust; the same car thrown into the air at the same
// speed throws none however hard it is driven.
TEST_F(VehicleParticles, ADrivenCarOnTheRoadRaisesDustAndAnAirborneOneDoesNot) {
    startDriving();
    ParticleSystem* dust = effect("WheelDust");
    ASSERT_NE(dust, nullptr) << "every generated vehicle carries its wheel dust";
    vc->holdInputs(1, 0, 0, 0);
    gameSeconds(2.5f);
    ASSERT_GE(groundedWheels(), 2) << "the car is on the road";
    ASSERT_GT(vc->speed(), 40.0f);
    EXPECT_GT(dust->particleCount(), 10);
    for (const Particle& p : dust->particles())
        EXPECT_LT(glm::length(dust->worldPosition(p) - car->transform().position()), 30.0f) << "dust stays near the wheels";

    // Up in the air at speed, throttle still held.
    const Vec3 v = body->velocity();
    placeAhead(0, 60);
    body->setVelocity(v + Vec3(0, 3, 0));
    frames(3);   // a physics step or two: the wheels have cast their rays from up there
    ASSERT_EQ(groundedWheels(), 0);
    dust->clear();
    gameSeconds(0.6f);
    ASSERT_EQ(groundedWheels(), 0);
    EXPECT_EQ(dust->particleCount(), 0);
    vc->releaseHeldInputs();
}

// A wall across the road: driven into hard it throws a burst of sparks where it was hit, a gentle
// nudge throws none.
TEST_F(VehicleParticles, AHardHitMakesSparksAndASoftTouchDoesNot) {
    startDriving();
    ParticleSystem* sparks = effect("ImpactSparks");
    ASSERT_NE(sparks, nullptr);
    struct Case {
        float speed;   // m/s into the wall
        bool sparks;
    } cases[] = {{1.0f, false}, {2.5f, false}, {12.0f, true}, {25.0f, true}};
    int last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("into the wall at " + std::to_string(c.speed) + " m/s");
        placeAhead(15);
        frames(10);   // settled on its wheels
        const Vec3 fwd = car->transform().forward();
        GameObject* wall = GameObject::create("Wall");
        wall->transform().setPosition(car->transform().position() + fwd * 4.5f + Vec3(0, 1, 0));
        wall->transform().setRotation(car->transform().rotation());
        wall->addComponent<BoxCollider>()->setSize(Vec3(12, 3, 0.5f));
        sparks->clear();
        body->setVelocity(fwd * c.speed);
        int most = 0;
        Vec3 near(1e9f);
        for (int i = 0; i < 90; ++i) {
            frames(1);
            most = std::max(most, sparks->particleCount());
            for (const Particle& p : sparks->particles())
                if (glm::length(p.position - wall->transform().position()) < glm::length(near - wall->transform().position())) near = p.position;
        }
        if (c.sparks) {
            EXPECT_GT(most, 0);
            EXPECT_GE(most, last) << "a harder hit throws at least as many";
            EXPECT_LT(glm::length(near - wall->transform().position()), 8.0f) << "sparks fly from the wall";
            last = most;
        } else {
            EXPECT_EQ(most, 0);
        }
        destroy(wall);
        frames(1);
    }
}

// A coin on the road, driven through: the coin counts and its gold sparkle plays where it was.
TEST_F(VehicleParticles, DrivingThroughACoinPlaysItsSparkle) {
    startDriving();
    ParticleSystem* sparkle = effect("CoinSparkle");
    ASSERT_NE(sparkle, nullptr) << "the player's vehicle carries the coin sparkle";
    placeAhead(15);
    frames(10);
    GameObject* holder = GameObject::create("Coin");
    GameObject* coin = GameObject::create("coin", &holder->transform());
    coin->transform().setPosition(car->transform().position() + car->transform().forward() * 8.0f + Vec3(0, 0.8f, 0));
    coin->setTag("coin");
    auto* sc = coin->addComponent<SphereCollider>();
    sc->setIsTrigger(true);
    sc->setRadius(0.9f);
    const int before = ms()->Player->getComponent<game::DamageControl>()->CoinsCount;
    EXPECT_EQ(sparkle->particleCount(), 0);
    vc->holdInputs(1, 0, 0, 0);
    int most = 0;
    for (int i = 0; i < 120 && most == 0; ++i) {
        frames(1);
        most = sparkle->particleCount();
    }
    vc->releaseHeldInputs();
    EXPECT_EQ(ms()->Player->getComponent<game::DamageControl>()->CoinsCount, before + 1);
    EXPECT_EQ(most, game::kCoinSparkles) << "the whole burst at once";
    gameSeconds(1.0f);
    EXPECT_EQ(sparkle->particleCount(), 0) << "a short burst";
}

} // namespace

} // namespace gptest
