// Particle emission, lifetimes, cycles, motion and repeatability.
#include "engine/render/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/register.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::steps;

namespace {

// Ten steps make a second. The counts and ages expected below are worked out from this length, so
// changing it changes nearly all of them.
constexpr float kDt = 0.1f;

// A system on an object made inactive, configured, then shown (as a scene loader builds it).
ParticleSystem* effect(const char* name, const std::function<void(ParticleSystem&)>& configure) {
    // The object is hidden before the component is added, so all fields have their values by the
    // time it is shown. playOnAwake is turned off before `configure` runs and not after, which
    // lets a test turn it back on there.
    auto* go = GameObject::create(name);
    go->setActive(false);
    auto* p = go->addComponent<ParticleSystem>();
    p->playOnAwake = false;
    configure(*p);
    go->setActive(true);
    return p;
}

// World positions in the order of the particle list. Comparing two results is therefore exact and
// also fails when the same particles come in another order.
std::vector<Vec3> positions(const ParticleSystem& p) {
    std::vector<Vec3> out;
    for (const Particle& q : p.particles()) out.push_back(p.worldPosition(q));
    return out;
}

TEST(ParticleSystem, TheSameSeedAndFramesGiveTheSameParticlesAndPlayRestartsThem) {
    Engine eng;
    auto setup = [](ParticleSystem& p) {
        p.emissionRate = 30;
        p.burstCount = 5;
        p.shapeRadius = 0.5f;
        p.shapeAngle = 40;
        p.gravityModifier = 1;
        p.randomSeed = 42;
    };
    ParticleSystem* a = effect("A", setup);
    ParticleSystem* b = effect("B", setup);
    // Only the seed differs from the other two, so a difference in positions can come from nothing
    // else.
    ParticleSystem* other = effect("C", [&](ParticleSystem& p) {
        setup(p);
        p.randomSeed = 43;
    });
    for (ParticleSystem* p : {a, b, other}) p->play();
    steps(eng, 10, kDt);
    // An assertion, because two empty lists would also compare equal below.
    ASSERT_GT(a->particleCount(), 20);
    EXPECT_EQ(positions(*a), positions(*b));
    // The seed decides where particles go, not how many there are.
    EXPECT_EQ(a->particleCount(), other->particleCount());
    EXPECT_NE(positions(*a), positions(*other));

    const auto first = positions(*a);
    // With true the particles go at once as well. The following play has to start the random
    // sequence again from the seed; if it carried on where the first run ended, the same ten
    // frames would give other positions.
    a->stop(true);
    EXPECT_EQ(a->particleCount(), 0);
    a->play();
    steps(eng, 10, kDt);
    EXPECT_EQ(positions(*a), first);
}

TEST(ParticleSystem, EmissionFollowsBurstRateCycleAndCap) {
    Engine eng;
    ParticleSystem* p = effect("Coins", [](ParticleSystem& s) {
        s.emissionRate = 10;
        s.burstCount = 4;
        s.duration = 1;
        // Far longer than the test runs, so nothing dies and the count equals the number emitted
        // so far.
        s.startLifetime = 100;
    });
    p->play();
    steps(eng, 1, kDt);
    EXPECT_EQ(p->particleCount(), 4 + 1);   // the burst and 10/s × 0.1 s
    // Nine more steps fill the one-second cycle: ten particles from the rate, and still only one
    // burst.
    steps(eng, 9, kDt);                     // one cycle
    EXPECT_EQ(p->particleCount(), 4 + 10);
    steps(eng, 1, kDt);                     // the next cycle starts with its burst
    EXPECT_EQ(p->particleCount(), 4 + 10 + 4 + 1);

    // The rate asks for 100 particles a step, so the cap of 50 already cuts the first step short.
    // A direct emit obeys the same cap.
    ParticleSystem* capped = effect("Capped", [](ParticleSystem& s) {
        s.emissionRate = 1000;
        s.maxParticles = 50;
        s.startLifetime = 100;
    });
    capped->play();
    steps(eng, 5, kDt);
    EXPECT_EQ(capped->particleCount(), 50);
    capped->emit(10);
    EXPECT_EQ(capped->particleCount(), 50);
}

TEST(ParticleSystem, AOneCycleEffectStopsEmittingThenStopsPlayingWhenItsParticlesDie) {
    Engine eng;
    ParticleSystem* blast = effect("Explosion", [](ParticleSystem& s) {
        s.loop = false;
        s.duration = 0.5f;
        s.burstCount = 20;
        s.emissionRate = 0;
        s.startLifetime = 1;
    });
    blast->play();
    EXPECT_TRUE(blast->isPlaying());
    // Five steps use up the 0.5 s cycle. Emission is over, but the system counts as playing while
    // the burst's particles live.
    steps(eng, 5, kDt);
    EXPECT_FALSE(blast->isEmitting());
    EXPECT_TRUE(blast->isPlaying());
    EXPECT_EQ(blast->particleCount(), 20);
    steps(eng, 4, kDt);   // the burst is 0.9 s old
    EXPECT_EQ(blast->particleCount(), 20);
    EXPECT_TRUE(blast->isPlaying());
    // The age is now 1.1 s. That is past the lifetime of 1 whatever rounding the repeated
    // additions of 0.1 leave, and the system stops playing by itself.
    steps(eng, 2, kDt);
    EXPECT_EQ(blast->particleCount(), 0);
    EXPECT_FALSE(blast->isPlaying());
    EXPECT_FALSE(blast->isAlive());
}

TEST(ParticleSystem, StopLetsParticlesRunOutAndClearRemovesThem) {
    Engine eng;
    ParticleSystem* nos = effect("NOSParticles", [](ParticleSystem& s) {
        s.emissionRate = 20;
        s.startLifetime = 0.5f;
    });
    nos->play();
    nos->play();   // "play unless already playing" is harmless either way
    steps(eng, 5, kDt);
    const int alive = nos->particleCount();
    EXPECT_GT(alive, 0);
    // Without an argument only the emission ends: isPlaying turns false at once, while isAlive
    // stays true until the last particle is gone.
    nos->stop();
    EXPECT_FALSE(nos->isPlaying());
    EXPECT_TRUE(nos->isAlive());
    steps(eng, 1, kDt);
    EXPECT_LE(nos->particleCount(), alive);
    EXPECT_GT(nos->particleCount(), 0);
    // The youngest particle was emitted in the last step before the stop, so six steps later it is
    // at least 0.6 s old, past its 0.5 s.
    steps(eng, 5, kDt);
    EXPECT_EQ(nos->particleCount(), 0);

    nos->play();
    steps(eng, 2, kDt);
    // The opposite of a plain stop: the particles vanish and playing goes on.
    nos->clear();
    EXPECT_EQ(nos->particleCount(), 0);
    EXPECT_TRUE(nos->isPlaying());
}

TEST(ParticleSystem, ParticlesFlyAlongTheEmittersForwardAndFallWithGravity) {
    Engine eng;
    ParticleSystem* p = effect("Jet", [](ParticleSystem& s) {
        s.shapeAngle = 0;
        s.startSpeed = 2;
        s.emissionRate = 0;
        s.startLifetime = 10;
    });
    p->transform().setPosition(Vec3(1, 2, 3));
    p->transform().setEulerAngles(Vec3(0, 90, 0));   // forward is +X
    p->play();
    // A particle takes its place and direction from the emitter at the moment of the call, so the
    // transform has to be set before it.
    p->emit(1);
    // 2 units per second for 0.5 s is one unit along +X, from (1, 2, 3) to (2, 2, 3).
    steps(eng, 5, kDt);
    ASSERT_EQ(p->particleCount(), 1);
    EXPECT_NEAR(glm::distance(p->worldPosition(p->particles()[0]), Vec3(2, 2, 3)), 0, 1e-4);
    EXPECT_NEAR(p->particles()[0].age, 0.5f, 1e-5);

    // The first particle must go, so that index 0 below is the new one. That one starts at rest,
    // and gravity alone moves it.
    p->clear();
    p->gravityModifier = 1;
    p->startSpeed = 0;
    p->emit(1);
    steps(eng, 10, kDt);   // semi-implicit steps: v = g t, y = g Σ(i Δt) Δt
    EXPECT_NEAR(p->particles()[0].velocity.y, -9.81f, 1e-3);
    // Velocity is updated before position, so the steps add up 1 + 2 + … + 10 = 55 and y ends near
    // -3.396. Moving first would add up 45 and end near -2.415, well outside the tolerance.
    EXPECT_NEAR(p->particles()[0].position.y, 2 - 9.81f * 0.1f * 0.1f * 55, 1e-3);
}

TEST(ParticleSystem, WorldParticlesStayBehindAMovingEmitterAndLocalOnesMoveWithIt) {
    Engine eng;
    // No speed and no emission of its own, so only the emitter's move can change where the single
    // particle is seen.
    auto still = [](ParticleSystem& s) {
        s.startSpeed = 0;
        s.emissionRate = 0;
        s.startLifetime = 10;
    };
    ParticleSystem* world = effect("Exhaust", still);
    ParticleSystem* local = effect("Halo", [&](ParticleSystem& s) {
        still(s);
        s.simulationSpace = SimulationSpace::Local;
    });
    for (ParticleSystem* p : {world, local}) {
        p->play();
        p->emit(1);
        // Moved after the emit. A local particle is kept relative to the emitter, and
        // worldPosition applies the transform as it is when asked; a world particle keeps the
        // place where it was born.
        p->transform().setPosition(Vec3(0, 0, 50));
    }
    steps(eng, 1, kDt);
    EXPECT_EQ(world->worldPosition(world->particles()[0]), Vec3(0));
    EXPECT_EQ(local->worldPosition(local->particles()[0]), Vec3(0, 0, 50));
}

TEST(ParticleSystem, GameTimeFreezesItUnlessItRunsOnUnscaledTime) {
    Engine eng;
    auto rate = [](ParticleSystem& s) {
        s.emissionRate = 10;
        s.startLifetime = 100;
    };
    ParticleSystem* game = effect("Game", rate);
    ParticleSystem* ui = effect("Panel", [&](ParticleSystem& s) {
        rate(s);
        s.useUnscaledTime = true;
    });
    game->play();
    ui->play();
    // Scaled time stands still from here on. The system on unscaled time still sees 1 s pass and
    // emits 10/s × 1 s = 10 particles.
    Time::setTimeScale(0);
    steps(eng, 10, kDt);
    EXPECT_EQ(game->particleCount(), 0);
    EXPECT_EQ(ui->particleCount(), 10);
}

TEST(ParticleSystem, HidingStopsAndClearsAndPlayOnAwakeStartsOnEveryShow) {
    Engine eng;
    ParticleSystem* p = effect("Sparks", [](ParticleSystem& s) {
        s.playOnAwake = true;
        s.emissionRate = 10;
    });
    // Nobody called play: showing the object at the end of `effect` started it.
    EXPECT_TRUE(p->isPlaying());
    steps(eng, 5, kDt);
    EXPECT_GT(p->particleCount(), 0);
    p->gameObject().setActive(false);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->particleCount(), 0);
    p->play();   // hidden: nothing starts
    EXPECT_FALSE(p->isPlaying());
    p->gameObject().setActive(true);
    EXPECT_TRUE(p->isPlaying());
    // Showing it again starts a new cycle from 0 and does not resume at the 0.5 s reached before.
    EXPECT_EQ(p->time(), 0.0f);
}

// Colour and size follow the particle's age from start to end values; without the switches they
// keep their start values.
TEST(ParticleSystem, ColourAndSizeFollowTheParticlesAgeFromStartToEnd) {
    Engine eng;
    // Returns a configure function for `effect`. The flag is captured by value because this outer
    // call has already returned when that function runs.
    auto setup = [](bool overLife) {
        return [overLife](ParticleSystem& p) {
            p.startLifetime = 1;
            p.startSpeed = 0;
            p.emissionRate = 0;
            p.startColor = Color(1, 1, 1, 1);
            p.endColor = Color(1, 0.2f, 0, 0);
            p.startSize = 2;
            p.endSize = 0.5f;
            p.colorOverLifetime = overLife;
            p.sizeOverLifetime = overLife;
        };
    };
    ParticleSystem* fading = effect("fading", setup(true));
    ParticleSystem* plain = effect("plain", setup(false));
    // Neither system was told to play. Particles from a direct emit age and change all the same.
    fading->emit(1);
    plain->emit(1);
    // The rows are reached at ages 0.2, 0.5 and 0.9. Green is 1 - 0.8 × age, alpha 1 - age and
    // size 2 - 1.5 × age, so at 0.5 they are 0.6, 0.5 and 1.25.
    const struct {
        int steps;      // of 0.1 s since the last row
        float g, a, size;
    } rows[] = {{2, 0.84f, 0.8f, 1.7f}, {3, 0.6f, 0.5f, 1.25f}, {4, 0.28f, 0.1f, 0.65f}};
    for (const auto& r : rows) {
        steps(eng, r.steps, kDt);
        ASSERT_EQ(fading->particleCount(), 1);
        const Particle& p = fading->particles()[0];
        SCOPED_TRACE("age " + std::to_string(p.age));
        EXPECT_NEAR(p.color.r, 1, 1e-4f);
        EXPECT_NEAR(p.color.g, r.g, 1e-3f);
        EXPECT_NEAR(p.color.b, 1 - p.age, 1e-3f);
        EXPECT_NEAR(p.color.a, r.a, 1e-3f);
        EXPECT_NEAR(p.size, r.size, 1e-3f);
        const Particle& q = plain->particles()[0];
        EXPECT_EQ(q.color, Color(1, 1, 1, 1));
        EXPECT_EQ(q.size, 2);
    }
    steps(eng, 1, kDt);
    EXPECT_EQ(fading->particleCount(), 0) << "gone at the end of its life";
}

// A burst is its count at once; emitAt sprays from a given point along a given direction (the
// emitter's own place and facing do not matter, in either space), up to the cap.
TEST(ParticleSystem, BurstsAndSpraysFromAPointKeepTheirCountPlaceAndDirection) {
    Engine eng;
    ParticleSystem* burst = effect("burst", [](ParticleSystem& p) {
        p.burstCount = 12;
        p.emissionRate = 0;
        p.loop = false;
        p.duration = 1;
    });
    burst->play();
    steps(eng, 1, kDt);
    EXPECT_EQ(burst->particleCount(), 12);
    steps(eng, 3, kDt);
    EXPECT_EQ(burst->particleCount(), 12) << "no more until the next cycle";

    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        SCOPED_TRACE(space == SimulationSpace::World ? "world" : "local");
        ParticleSystem* spray = effect("spray", [&](ParticleSystem& p) {
            p.simulationSpace = space;
            p.emissionRate = 0;
            p.startSpeed = 4;
            p.shapeAngle = 30;
            p.shapeRadius = 0.25f;
            p.maxParticles = 40;
        });
        // Far from the spray point and turned another way, so any use of the emitter's own place
        // or facing would show in the checks.
        spray->transform().setPosition(Vec3(100, 0, 0));
        spray->transform().setRotation(quatFromEuler(Vec3(0, 90, 0)));
        const Vec3 at(3, 2, 1), dir = glm::normalize(Vec3(0, 1, 1));
        // The direction is passed five times too long on purpose of the check below: the speed
        // must still be startSpeed, 4, so only the direction of the vector counts.
        spray->emitAt(at, dir * 5.0f, 25);
        ASSERT_EQ(spray->particleCount(), 25);
        // Local particles keep their velocity in the emitter's space, so it is rotated before it
        // is compared with the world direction. Quat takes w first, which makes (1, 0, 0, 0) the
        // identity.
        const Quat toWorld = space == SimulationSpace::Local ? spray->transform().rotation() : Quat(1, 0, 0, 0);
        for (const Particle& p : spray->particles()) {
            EXPECT_LE(glm::length(spray->worldPosition(p) - at), 0.25f + 1e-3f);
            const Vec3 v = toWorld * p.velocity;
            EXPECT_NEAR(glm::length(v), 4, 1e-3f);
            // v / 4 has unit length, so the dot product is the cosine of the angle to `dir`.
            // Within 30° means at least about 0.866.
            EXPECT_GE(glm::dot(v / 4.0f, dir), std::cos(30 * kDeg2Rad) - 1e-3f) << "within the cone around the direction";
        }
        spray->emitAt(at, dir, 100);
        EXPECT_EQ(spray->particleCount(), 40) << "up to maxParticles";
    }
}

// Spreads take up to their share off each start speed and lifetime, and no more.
TEST(ParticleSystem, SpreadsVaryStartSpeedAndLifetimeWithinTheirShare) {
    Engine eng;
    ParticleSystem* p = effect("spread", [](ParticleSystem& s) {
        s.emissionRate = 0;
        s.startSpeed = 10;
        s.startLifetime = 2;
        s.speedSpread = 0.4f;
        s.lifetimeSpread = 0.5f;
        s.maxParticles = 200;
    });
    // Many samples, so that the lowest and highest values come close to the ends of their ranges:
    // speed from 10 × (1 - 0.4) = 6 to 10, lifetime from 2 × (1 - 0.5) = 1 to 2.
    p->emit(200);
    float loSpeed = 1e9f, hiSpeed = 0, loLife = 1e9f, hiLife = 0;
    for (const Particle& q : p->particles()) {
        const float v = glm::length(q.velocity);
        loSpeed = std::min(loSpeed, v), hiSpeed = std::max(hiSpeed, v);
        loLife = std::min(loLife, q.lifetime), hiLife = std::max(hiLife, q.lifetime);
    }
    EXPECT_GE(loSpeed, 6 - 1e-3f);
    EXPECT_LE(hiSpeed, 10 + 1e-3f);
    EXPECT_GT(hiSpeed - loSpeed, 2) << "they do vary";
    EXPECT_GE(loLife, 1 - 1e-3f);
    EXPECT_LE(hiLife, 2 + 1e-3f);
    EXPECT_GT(hiLife - loLife, 0.5f);

    // A share outside 0..1 written by name is refused and the old value stays.
    registerRenderTypes();
    const auto* cls = Reflection::classOf(*p);
    ASSERT_NE(cls, nullptr);
    for (const char* field : {"speedSpread", "lifetimeSpread"}) {
        for (double v : {1.5, -0.1}) {
            std::string err;
            EXPECT_FALSE(setFieldPath(*cls, static_cast<Object*>(p), field, Value(v), err)) << field << " = " << v;
            EXPECT_NE(err.find("must be from 0 to 1"), std::string::npos) << err;
        }
    }
    EXPECT_EQ(p->speedSpread, 0.4f);
    EXPECT_EQ(p->lifetimeSpread, 0.5f);
}

// One automation write and one call once allocated ~14 GB: the counts that size memory are bounded.
TEST(ParticleSystem, CountsThatSizeMemoryAreBounded) {
    Engine eng;
    registerRenderTypes();
    auto* p = effect("bounded", [](ParticleSystem&) {});
    const auto* cls = Reflection::classOf(*p);
    ASSERT_NE(cls, nullptr);
    // A void pointer carries no type, so the conversion goes through Object first. A pointer made
    // straight from ParticleSystem could hold another address if the Object part is not at its
    // start.
    void* self = static_cast<Object*>(p);
    // The bound itself and zero are accepted, so the range includes both ends. The refused values
    // come as an integer, a negative number and a floating-point number.
    const struct {
        const char* field;
        Value value;
        bool ok;
    } writes[] = {
        {"maxParticles", Value(int64_t(2147483647)), false},
        {"maxParticles", Value(-1), false},
        {"burstCount", Value(1e9), false},
        {"maxParticles", Value(ParticleSystem::kMaxParticles), true},
        {"burstCount", Value(0), true},
    };
    for (const auto& w : writes) {
        std::string err;
        // Taken anew for each row, since the accepted writes change the fields.
        const int maxBefore = p->maxParticles, burstBefore = p->burstCount;
        EXPECT_EQ(setFieldPath(*cls, self, w.field, w.value, err), w.ok) << w.field << " = " << w.value.toString();
        if (!w.ok) {
            EXPECT_EQ(err, std::string(w.field) + " must be from 0 to 100000, not " + w.value.toString());
            EXPECT_EQ(p->maxParticles, maxBefore);
            EXPECT_EQ(p->burstCount, burstBefore);
        }
    }
    // A count set past the bound in code, and a huge emit: the system stops at the bound, at once.
    p->maxParticles = 2147483647;
    p->emit(2147483647);
    EXPECT_EQ(p->particleCount(), ParticleSystem::kMaxParticles);
    // The system is full now. Adding this request to the current count before limiting it would
    // overflow an int.
    p->emit(2147483647);
    EXPECT_EQ(p->particleCount(), ParticleSystem::kMaxParticles);
}

} // namespace
