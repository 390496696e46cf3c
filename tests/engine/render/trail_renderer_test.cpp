// Trails keep the recent positions of their object for `time` seconds.
#include "engine/render/trail_renderer.hpp"

#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::steps;

namespace {

constexpr float kDt = 0.1f;

// Moves its object 1 m along +Z in lateUpdate, the latest a game behaviour can move it in a frame.
class Mover : public Behaviour {
public:
    void lateUpdate() override { transform().translate(Vec3(0, 0, 1), true); }
};

TrailRenderer* trailOnMover(float time) {
    auto* go = GameObject::create("Trail");
    go->addComponent<Mover>();
    auto* t = go->addComponent<TrailRenderer>();
    t->time = time;
    return t;
}

TEST(TrailRenderer, KeepsThePositionsOfTheLastTimeSecondsOldestFirst) {
    Engine eng;
    TrailRenderer* t = trailOnMover(0.5f);
    steps(eng, 10, kDt);   // at z = 1 .. 10
    ASSERT_EQ(t->positionCount(), 6);   // ages 0.5, 0.4, ... 0
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(t->points()[size_t(i)].position.z, float(5 + i), 1e-5) << i;
        EXPECT_NEAR(t->points()[size_t(i)].age, 0.5f - 0.1f * float(i), 1e-5) << i;
    }
    // The newest point is where the object ended this frame, after every lateUpdate.
    EXPECT_EQ(t->points().back().position, t->transform().position());

    t->time = 0.2f;   // a shorter trail drops the old points on the next frame
    steps(eng, 1, kDt);
    EXPECT_EQ(t->positionCount(), 3);
    EXPECT_NEAR(t->points().front().position.z, 9, 1e-5);
}

TEST(TrailRenderer, AStillObjectAddsNoPointsAndAStoppedTrailRunsOut) {
    Engine eng;
    auto* go = GameObject::create("Still");
    auto* t = go->addComponent<TrailRenderer>();
    t->time = 1;
    t->minVertexDistance = 0.5f;
    steps(eng, 3, kDt);
    EXPECT_EQ(t->positionCount(), 1);
    go->transform().setPosition(Vec3(0.3f, 0, 0));   // less than minVertexDistance
    steps(eng, 1, kDt);
    EXPECT_EQ(t->positionCount(), 1);
    go->transform().setPosition(Vec3(0.6f, 0, 0));
    steps(eng, 1, kDt);
    EXPECT_EQ(t->positionCount(), 2);

    t->emitting = false;
    go->transform().setPosition(Vec3(5, 0, 0));
    steps(eng, 5, kDt);
    EXPECT_EQ(t->positionCount(), 2);
    steps(eng, 6, kDt);
    EXPECT_EQ(t->positionCount(), 0);
}

TEST(TrailRenderer, HidingClearsItAndAFrozenGameFreezesIt) {
    Engine eng;
    TrailRenderer* t = trailOnMover(0.75f);
    steps(eng, 5, kDt);
    ASSERT_GT(t->positionCount(), 1);
    t->gameObject().setActive(false);
    EXPECT_EQ(t->positionCount(), 0);
    t->gameObject().setActive(true);
    steps(eng, 1, kDt);
    EXPECT_EQ(t->positionCount(), 1);

    Time::setTimeScale(0);
    const int n = t->positionCount();
    const float age = t->points()[0].age;
    steps(eng, 20, kDt);
    EXPECT_EQ(t->points()[0].age, age);
    EXPECT_GE(t->positionCount(), n);   // the mover still moves it; its points do not age out
}

TEST(TrailRenderer, WidthAndColourBlendFromTheHeadToTheTail) {
    Engine eng;
    auto* t = GameObject::create("T")->addComponent<TrailRenderer>();
    t->time = 2;
    t->startWidth = 1;
    t->endWidth = 0;
    t->startColor = Color(1, 1, 1, 1);
    t->endColor = Color(1, 0, 0, 0);
    EXPECT_EQ(t->widthAt(0), 1.0f);
    EXPECT_EQ(t->widthAt(1), 0.5f);
    EXPECT_EQ(t->widthAt(5), 0.0f);
    EXPECT_EQ(t->colorAt(1), Color(1, 0.5f, 0.5f, 0.5f));
}

} // namespace
