#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/anim/parabola_mover.hpp"
#include "tests/engine/anim/anim_test_support.hpp"

using namespace engine;
using anim_test::AnimTest;
using anim_test::expectVec;

namespace {

// A jump ramp: the mover with a take-off marker and a landing marker, and the vehicle it throws.
class ParabolaTest : public AnimTest {
protected:
    ParabolaTest() {
        ramp = GameObject::create("Ramp");
        mover = ramp->addComponent<ParabolaMover>();
        takeOff = GameObject::create("JumpStartpos", &ramp->transform());
        landing = GameObject::create("Landing", &ramp->transform());
        takeOff->transform().setPosition(Vec3(0, 2, 0));
        landing->transform().setPosition(Vec3(0.3f, 1.7f, 40.1f));
        mover->startPoint = &takeOff->transform();
        mover->endPoint = &landing->transform();
        mover->height = 6;
        mover->duration = 2;
        car = GameObject::create("Car");
        mover->onStart.addListener([this] { ++starts; });
        mover->onEnd.addListener([this] { ++ends; });
    }
    GameObject* ramp;
    GameObject* takeOff;
    GameObject* landing;
    GameObject* car;
    ParabolaMover* mover;
    int starts = 0, ends = 0;
};

TEST_F(ParabolaTest, TheTargetLandsExactlyOnTheEndPointAndEachEventFiresOnce) {
    mover->setTarget(car);
    mover->play();
    EXPECT_TRUE(mover->isMoving());
    EXPECT_EQ(starts, 1);
    expectVec(car->transform().position(), Vec3(0, 2, 0), 0.0f);   // placed on the start at once
    run(1);
    EXPECT_TRUE(mover->isMoving());
    EXPECT_EQ(ends, 0);
    run(1);
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(car->transform().position(), landing->transform().position());
    EXPECT_EQ(ends, 1);
    run(1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(ParabolaTest, ThePeakIsTheHeightAboveTheHigherEndAndTheHorizontalPaceIsEven) {
    landing->transform().setPosition(Vec3(0, 5, 40));
    mover->height = 3;
    mover->setTarget(car);
    mover->play();
    float top = -1e9f;
    for (int i = 0; i < 128; ++i) {
        frame();
        top = std::max(top, car->transform().position().y);
        if (i == 63) {
            EXPECT_NEAR(car->transform().position().z, 20.0f, 1e-3f);   // half the time, half the way
        }
    }
    EXPECT_NEAR(top, 8.0f, 0.01f);

    // Level ends: the peak is in the middle; a higher landing moves the peak towards it.
    EXPECT_NEAR(ParabolaMover::arcPoint(Vec3(0), Vec3(0, 0, 10), 4, 0.5f).y, 4.0f, 1e-5f);
    const float y40 = ParabolaMover::arcPoint(Vec3(0), Vec3(0, 5, 10), 3, 0.4f).y;
    const float y70 = ParabolaMover::arcPoint(Vec3(0), Vec3(0, 5, 10), 3, 0.7f).y;
    EXPECT_GT(y70, y40);
    // No height between level ends is a straight line; a negative height counts as none.
    expectVec(ParabolaMover::arcPoint(Vec3(0), Vec3(10, 0, 0), -2, 0.5f), Vec3(5, 0, 0));
}

TEST_F(ParabolaTest, TheStartIsReadWhenTheFlightBegins) {
    // The jump ramp moves its take-off marker to the vehicle, then starts the mover.
    takeOff->transform().setPosition(Vec3(1, 3, 2));
    mover->setTarget(car);
    mover->play();
    takeOff->transform().setPosition(Vec3(50, 50, 50));   // later moves do not bend the flight
    frame();
    const Vec3 p = car->transform().position();
    EXPECT_LT(glm::length(p - Vec3(1, 3, 2)), 1.0f);
}

TEST_F(ParabolaTest, WithoutTransformsTheFixedPositionsAreUsed) {
    mover->startPoint = nullptr;
    mover->endPoint = nullptr;
    mover->startPosition = Vec3(0, 0, 0);
    mover->endPosition = Vec3(0, 0, 10);
    mover->setTarget(car);
    mover->play();
    run(2);
    EXPECT_EQ(car->transform().position(), Vec3(0, 0, 10));
}

TEST_F(ParabolaTest, StopEndsTheFlightWithoutTheEndEvent) {
    mover->setTarget(car);
    mover->play();
    run(0.5f);
    mover->stop();
    const Vec3 where = car->transform().position();
    run(2);
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(car->transform().position(), where);
    EXPECT_EQ(ends, 0);
}

TEST_F(ParabolaTest, AFrozenGameFreezesTheFlight) {
    mover->setTarget(car);
    mover->play();
    run(0.5f);
    const float progress = mover->progress();
    Time::setTimeScale(0);
    run(1);
    EXPECT_EQ(mover->progress(), progress);
    Time::setTimeScale(1);
    run(1.5f);
    EXPECT_EQ(ends, 1);
}

TEST_F(ParabolaTest, EdgeCasesOfTargetAndDuration) {
    mover->play();   // no target: nothing starts
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(starts, 0);

    mover->duration = 0;   // lands at once
    mover->setTarget(car);
    mover->play();
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(car->transform().position(), landing->transform().position());

    mover->duration = 2;   // the target is destroyed in flight: no end event, no crash
    mover->play();
    run(0.5f);
    destroyImmediate(car);
    run(2);
    EXPECT_FALSE(mover->isMoving());
    EXPECT_EQ(ends, 1);
}

} // namespace
