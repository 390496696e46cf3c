/*
 * Runs tweens frame by frame and compares the animated values with numbers worked out by hand. The
 * fixture puts a child under a parent at (10, 0, 0), so the child's world and local positions
 * differ. A test starts a tween, chains settings onto the returned handle, moves time on with
 * run() or frame(), then reads the transform or a variable that a callback wrote. Nothing moves at
 * the call itself, so time has to pass before a result can be checked. Midpoints mostly use linear
 * easing, which makes them plain averages of start and target.
 */
#include <functional>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/core/curve.hpp"
#include "tests/engine/anim/anim_test_support.hpp"

using namespace engine;
using anim_test::AnimTest;
using anim_test::expectVec;

namespace {

// Wraps the difference rather than comparing raw angles, so 359.999 matches 0. A plain comparison
// would fail there although both describe the same turn.
void expectAngles(const Vec3& got, const Vec3& want, float tol = 1e-2f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(wrapAngle(got[i] - want[i]), 0.0f, tol) << "axis " << i;
}

// A child under a moved, turned parent, so world and local tweens land in different places.
class TweenTest : public AnimTest {
protected:
    // The child ends up at world (11, 2, 3) and local (1, 2, 3). Expected values in the tests
    // build on these numbers, so changing either position means working them out again.
    TweenTest() {
        parent = GameObject::create("Parent");
        parent->transform().setPosition(Vec3(10, 0, 0));
        child = GameObject::create("Child", &parent->transform());
        child->transform().setLocalPosition(Vec3(1, 2, 3));
    }
    Transform& tr() { return child->transform(); }
    GameObject* parent;
    GameObject* child;
};

// One row of the table below: make starts the tween, read picks the property it should change, and
// half and end are the full vectors after 0.5 s and 1 s.
struct KindCase {
    const char* name;
    std::function<Tween(GameObject*)> make;   // over 1 s
    std::function<Vec3(Transform&)> read;
    Vec3 half;   // with linear easing
    Vec3 end;
};

// Each row checks a whole vector, so a single-axis kind that disturbed another axis would fail
// too. For example moveX goes from world x 11 to 21, giving (16, 2, 3) half-way with y and z
// unchanged.
TEST_F(TweenTest, EachTransformKindMovesItsOwnPropertyAndOnlyThat) {
    auto world = [](Transform& t) { return t.position(); };
    auto local = [](Transform& t) { return t.localPosition(); };
    auto scale = [](Transform& t) { return t.localScale(); };
    // World rows start from (11, 2, 3), local rows from (1, 2, 3) and scale rows from 1. The scale
    // row takes z down to 0, so its midpoint is 0.5 on that axis.
    const std::vector<KindCase> cases = {
        {"move", [](GameObject* g) { return Tween::move(g, Vec3(21, 12, 13), 1); }, world, {16, 7, 8}, {21, 12, 13}},
        {"moveLocal", [](GameObject* g) { return Tween::moveLocal(g, Vec3(3, 4, 5), 1); }, local, {2, 3, 4}, {3, 4, 5}},
        {"moveX", [](GameObject* g) { return Tween::moveX(g, 21, 1); }, world, {16, 2, 3}, {21, 2, 3}},
        {"moveY", [](GameObject* g) { return Tween::moveY(g, 12, 1); }, world, {11, 7, 3}, {11, 12, 3}},
        {"moveZ", [](GameObject* g) { return Tween::moveZ(g, 13, 1); }, world, {11, 2, 8}, {11, 2, 13}},
        {"moveLocalX", [](GameObject* g) { return Tween::moveLocalX(g, 3, 1); }, local, {2, 2, 3}, {3, 2, 3}},
        {"moveLocalY", [](GameObject* g) { return Tween::moveLocalY(g, 4, 1); }, local, {1, 3, 3}, {1, 4, 3}},
        {"moveLocalZ", [](GameObject* g) { return Tween::moveLocalZ(g, 5, 1); }, local, {1, 2, 4}, {1, 2, 5}},
        {"scale", [](GameObject* g) { return Tween::scale(g, Vec3(3, 5, 0), 1); }, scale, {2, 3, 0.5f}, {3, 5, 0}},
        {"scaleX", [](GameObject* g) { return Tween::scaleX(g, 3, 1); }, scale, {2, 1, 1}, {3, 1, 1}},
        {"scaleY", [](GameObject* g) { return Tween::scaleY(g, 3, 1); }, scale, {1, 2, 1}, {1, 3, 1}},
        {"scaleZ", [](GameObject* g) { return Tween::scaleZ(g, 3, 1); }, scale, {1, 1, 2}, {1, 1, 3}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one child, so both properties go back to their start values; otherwise a
        // row would begin where the previous one ended.
        tr().setLocalPosition(Vec3(1, 2, 3));
        tr().setLocalScale(Vec3(1));
        c.make(child).setEase(Ease::Linear);
        run(0.5f);
        expectVec(c.read(tr()), c.half);
        run(0.5f);
        expectVec(c.read(tr()), c.end, 0.0f);   // the last frame writes the target exactly
        EXPECT_FALSE(Tween::isTweening(child));
    }
}

TEST_F(TweenTest, RotationsGoToEulerAnglesInLocalOrWorldSpace) {
    // Turning the parent by 30 degrees makes the world and local angles of the child differ, so a
    // tween working in the wrong space gives the wrong numbers.
    parent->transform().setEulerAngles(Vec3(0, 30, 0));
    tr().setLocalEulerAngles(Vec3(0, 0, 0));   // world yaw 30

    // World yaw goes from 30 to 90, so it is 60 half-way. At the end the local yaw is 90 - 30 =
    // 60, which is also where the next tween starts.
    Tween::rotate(child, Vec3(0, 90, 0), 1).setEase(Ease::Linear);
    run(0.5f);
    expectAngles(tr().eulerAngles(), Vec3(0, 60, 0));
    run(0.5f);
    expectAngles(tr().eulerAngles(), Vec3(0, 90, 0));
    expectAngles(tr().localEulerAngles(), Vec3(0, 60, 0));

    // Local yaw goes from 60 to 90 and roll from 0 to 40, so the midpoint is (0, 75, 20).
    Tween::rotateLocal(child, Vec3(0, 90, 40), 1).setEase(Ease::Linear);
    run(0.5f);
    expectAngles(tr().localEulerAngles(), Vec3(0, 75, 20));
    run(0.5f);
    expectAngles(tr().localEulerAngles(), Vec3(0, 90, 40));
}

// From 350 to 10 the short way is 20 degrees up through 360, which puts the midpoint at 0. With
// the short way turned off, the angle runs down the plain number line and passes 180 instead.
TEST_F(TweenTest, RotationTakesTheShortWayRoundUnlessToldOtherwise) {
    tr().setLocalEulerAngles(Vec3(0, 350, 0));
    Tween::rotateLocal(child, Vec3(0, 10, 0), 1).setEase(Ease::Linear);
    run(0.5f);
    expectAngles(tr().localEulerAngles(), Vec3(0, 0, 0));
    // Lets the first tween finish, so it no longer writes the rotation when the second one starts.
    run(0.5f);

    tr().setLocalEulerAngles(Vec3(0, 350, 0));
    Tween::rotateLocal(child, Vec3(0, 10, 0), 1).setEase(Ease::Linear).setShortestRotation(false);
    run(0.5f);
    expectAngles(tr().localEulerAngles(), Vec3(0, 180, 0));
}

TEST_F(TweenTest, EasingShapesTheProgressAndTheDefaultIsQuadInOut) {
    tr().setLocalScale(Vec3(1));
    Tween::scale(child, Vec3(1.1f, 1.1f, 1), 1).setEase(Ease::OutElastic);
    run(0.5f);
    // Elastic-out overshoots: 1.015625 of the way at half time.
    EXPECT_NEAR(tr().localScale().x, 1.0f + 0.1f * 1.015625f, 1e-5f);
    // Start and target are both 1 on z, so the overshoot has nothing to scale and the axis must
    // not drift.
    EXPECT_FLOAT_EQ(tr().localScale().z, 1.0f);
    run(0.5f);

    // Quad in-out gives 2 * 0.25 * 0.25 = 0.125 at a quarter of the time, so x is 1 + 8 * 0.125 =
    // 2.
    Tween::moveLocalX(child, 9, 1);   // no easing set
    run(0.25f);
    EXPECT_NEAR(tr().localPosition().x, 1 + 8 * 0.125f, 1e-4f);
    // Without this the unfinished slide would go on writing local x next to the curve tween below.
    Tween::cancel(child);

    AnimationCurve late{{{0, 0, 0, 0}, {0.75f, 0, 0, 0}, {1, 1, 0, 0}}};   // holds still, then jumps
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(late);
    run(0.5f);
    EXPECT_FLOAT_EQ(tr().localPosition().x, 0.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(tr().localPosition().x, 10.0f);
}

// The start value is read when the delay runs out, not when the tween is created. The last 0.25 s
// of delay leave 0.5 s of movement from 4 towards 10, which gives 7; a start read at creation
// would give 5.
TEST_F(TweenTest, ADelayedTweenStartsFromWhereTheTargetIsWhenTheDelayEnds) {
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear).setDelay(0.5f);
    run(0.25f);
    EXPECT_EQ(tr().localPosition().x, 0.0f);
    tr().setLocalPosition(Vec3(4, 0, 0));   // moved by someone else during the delay
    run(0.25f + 0.5f);
    EXPECT_NEAR(tr().localPosition().x, 7.0f, 1e-4f);
    run(0.5f);
    EXPECT_EQ(tr().localPosition().x, 10.0f);
}

// The loop count is the number of plays, so 2 takes 2 s in total. One ping-pong loop is a full
// trip there and back, also 2 s, and ends on the start value. In both cases completion fires once,
// after the whole run.
TEST_F(TweenTest, RepeatingLoopsRestartAndPingPongLoopsComeBack) {
    int completions = 0;
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear).setLoopCount(2).onComplete([&] { ++completions; });
    run(1.5f);
    EXPECT_NEAR(tr().localPosition().x, 5.0f, 1e-4f);   // half-way through the second play
    run(0.5f);
    EXPECT_EQ(tr().localPosition().x, 10.0f);
    EXPECT_EQ(completions, 1);

    completions = 0;
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear).setLoopPingPong(1).onComplete([&] { ++completions; });
    run(0.25f);
    EXPECT_NEAR(tr().localPosition().x, 2.5f, 1e-4f);
    run(1.25f);
    EXPECT_NEAR(tr().localPosition().x, 5.0f, 1e-4f);   // half-way back
    run(0.5f);
    EXPECT_EQ(tr().localPosition().x, 0.0f);
    EXPECT_EQ(completions, 1);
    // Keeps running past the end to show that the callback does not fire again.
    run(1);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AnEndlessPulseNeverCompletes) {
    bool completed = false;
    tr().setLocalScale(Vec3(1));
    const Tween pulse = Tween::scale(child, Vec3(1.12f, 1.12f, 1), 0.5f)
                            .setEase(Ease::Linear)
                            .setLoopPingPong(-1)
                            .onComplete([&] { completed = true; });
    // After 20 half cycles the scale is back at 1 and rising, so half of the next one gives 1 +
    // 0.12 / 2 = 1.06.
    run(10.25f);   // 20.5 half cycles: half-way up
    EXPECT_TRUE(pulse.isAlive());
    EXPECT_FALSE(completed);
    EXPECT_NEAR(tr().localScale().x, 1.06f, 1e-4f);
}

// Cancelling by object ends both of the child's tweens, while the tween on the other object runs
// on and completes.
TEST_F(TweenTest, CancelByTargetStopsOnlyThatObjectsTweensAndSkipsTheirCallbacks) {
    GameObject* other = GameObject::create("Other");
    bool childDone = false, otherDone = false;
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear).onComplete([&] { childDone = true; });
    Tween::scale(child, Vec3(2), 1);
    Tween::moveLocalX(other, 10, 1).onComplete([&] { otherDone = true; });
    run(0.5f);
    EXPECT_TRUE(Tween::isTweening(child));

    Tween::cancel(child);
    EXPECT_FALSE(Tween::isTweening(child));
    EXPECT_TRUE(Tween::isTweening(other));
    // Read after the cancel, so the exact comparison below catches even one late write.
    const float x = tr().localPosition().x;
    run(1);
    EXPECT_EQ(tr().localPosition().x, x);   // stays where it was stopped
    EXPECT_FALSE(childDone);
    EXPECT_TRUE(otherDone);

    // A component names its object.
    Tween::moveLocalX(child, 0, 1);
    Tween::cancel(&child->transform());
    EXPECT_FALSE(Tween::isTweening(child));
}

// The id picks out one tween, so the scale tween on the same object reaches its target while the
// slide stops short of 10.
TEST_F(TweenTest, CancelByIdStopsOneTweenAndLeavesTheOthers) {
    tr().setLocalPosition(Vec3(0));
    tr().setLocalScale(Vec3(1));
    Tween slide = Tween::moveLocalX(child, 10, 1);
    Tween grow = Tween::scaleX(child, 2, 1);
    run(0.25f);
    Tween::cancel(slide.id());
    EXPECT_FALSE(slide.isAlive());
    EXPECT_TRUE(grow.isAlive());
    EXPECT_TRUE(Tween::isTweening(child));
    run(1);
    EXPECT_LT(tr().localPosition().x, 10.0f);
    EXPECT_EQ(tr().localScale().x, 2.0f);
    grow.cancel();   // a finished tween's handle is harmless
    // Settings on a cancelled tween's handle must not bring it back; the zero count below confirms
    // it.
    slide.setDelay(3).setEase(Ease::OutBack);
    EXPECT_EQ(Tween::activeCount(), 0u);
}

// The order is last value, then end of the tween, then callback: the callback already sees x at 10
// and no tween on the child. That is what lets it start a follow-up on the same object.
TEST_F(TweenTest, CompletionRunsOnceAfterTheLastValueAndMayChainANewTween) {
    int calls = 0;
    // This and the flag below start with values the callback must overwrite, so a callback that
    // never ran cannot pass.
    float seen = -1;
    bool tweeningInside = true;
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 0.5f).onComplete([&] {
        ++calls;
        seen = tr().localPosition().x;
        tweeningInside = Tween::isTweening(child);
        Tween::moveLocalY(child, 4, 0.5f).setEase(Ease::Linear);
    });
    run(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 10.0f);
    EXPECT_FALSE(tweeningInside);
    EXPECT_TRUE(Tween::isTweening(child));
    EXPECT_EQ(tr().localPosition().y, 0.0f);   // the chained tween starts moving the frame after
    run(0.25f);
    EXPECT_NEAR(tr().localPosition().y, 2.0f, 1e-5f);
    run(0.25f);
    EXPECT_EQ(tr().localPosition().y, 4.0f);
    EXPECT_EQ(calls, 1);
}

// The child stands still for the first 0.5 s and only then covers half its way, while the panel
// uses both halves and arrives at 10.
TEST_F(TweenTest, ScaledTweensFreezeAtTimeScaleZeroAndUnscaledOnesKeepGoing) {
    GameObject* panel = GameObject::create("Panel");
    tr().setLocalPosition(Vec3(0));
    Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear);
    Tween::moveLocalX(panel, 10, 1).setEase(Ease::Linear).setIgnoreTimeScale(true);
    Time::setTimeScale(0);
    run(0.5f);
    EXPECT_EQ(tr().localPosition().x, 0.0f);
    EXPECT_NEAR(panel->transform().localPosition().x, 5.0f, 1e-4f);
    Time::setTimeScale(1);
    run(0.5f);
    EXPECT_NEAR(tr().localPosition().x, 5.0f, 1e-4f);
    EXPECT_EQ(panel->transform().localPosition().x, 10.0f);
}

// Losing the target ends a tween without calling onComplete, so a callback cannot run for an
// object that no longer exists.
TEST_F(TweenTest, ADestroyedTargetEndsItsTweensSilently) {
    bool completed = false;
    Tween t = Tween::scale(child, Vec3(0), 1).onComplete([&] { completed = true; });
    run(0.25f);
    destroy(child);
    run(1);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.isAlive());
    EXPECT_EQ(Tween::activeCount(), 0u);

    // A tween on any property tied to its owner: the setter is never called once the owner is gone.
    GameObject* owner = GameObject::create("Owner");
    int writesAfter = 0;
    bool gone = false;
    // The setter adds 1 for a call made after gone is set and 0 before that. These accessors name
    // no object, so setOwner() is what ties the tween to one.
    Tween::floatTo([] { return 0.0f; }, [&](float) { writesAfter += gone; }, 1, 1).setOwner(owner);
    run(0.25f);
    EXPECT_TRUE(Tween::isTweening(owner));
    destroyImmediate(owner);
    gone = true;
    run(1);
    EXPECT_EQ(writesAfter, 0);
}

TEST_F(TweenTest, ValueTweensReportEveryFrameAndEndOnTheTarget) {
    std::vector<float> seen;
    Tween::value(2.0f, 4.0f, 0.5f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear);
    run(0.5f);
    // 32 reports in 0.5 s means one per frame of 1/64 s. The sixteenth, at index 15, falls at 0.25
    // s, half-way from 2 to 4.
    ASSERT_EQ(seen.size(), 32u);
    EXPECT_NEAR(seen[15], 3.0f, 1e-5f);
    EXPECT_EQ(seen.back(), 4.0f);

    Vec3 last(0);
    Tween::value(Vec3(0), Vec3(2, 4, 6), 1, [&](Vec3 v) { last = v; }).setEase(Ease::Linear);
    run(0.5f);
    expectVec(last, Vec3(1, 2, 3));

    Color col;
    Tween::value(Color::black(), Color::white(), 1, [&](Color c) { col = c; }).setEase(Ease::Linear);
    run(1);
    EXPECT_EQ(col, Color::white());
}

// No start value is passed; it comes from the getter. That gives (100, -50) as the start here and
// (50, -25) half-way to zero.
TEST_F(TweenTest, AccessorTweensReadTheStartThroughTheGetter) {
    // What another module does for a property of its own (a panel's anchored position).
    Vec2 anchored(100, -50);
    Tween::vec2([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2(0, 0), 1).setEase(Ease::Linear);
    run(0.5f);
    EXPECT_NEAR(anchored.x, 50.0f, 1e-3f);
    EXPECT_NEAR(anchored.y, -25.0f, 1e-3f);
    run(0.5f);
    EXPECT_EQ(anchored, Vec2(0, 0));

    float volume = 0.2f;
    Tween::floatTo([&] { return volume; }, [&](float v) { volume = v; }, 1.0f, 1);   // default easing
    run(0.75f);
    // Quad in-out at three quarters is 1 - 2 * 0.25 * 0.25 = 0.875, so the volume is 0.9.
    EXPECT_NEAR(volume, 0.2f + 0.8f * 0.875f, 1e-4f);

    Vec3 offset(1, 1, 1);
    Tween::vec3([&] { return offset; }, [&](Vec3 v) { offset = v; }, Vec3(3), 1).setEase(Ease::Linear);
    run(1);
    EXPECT_EQ(offset, Vec3(3));
}

// Starting a second tween does not replace the first. Both write x in every frame they share, in
// the order they were started, so the later one decides the result.
TEST_F(TweenTest, ASecondTweenOfTheSameKindRunsBesideTheFirstAndWritesLast) {
    int firstDone = 0;
    tr().setLocalPosition(Vec3(0));
    Tween first = Tween::moveLocalX(child, 10, 1).setEase(Ease::Linear).onComplete([&] { ++firstDone; });
    run(0.5f);
    Tween second = Tween::moveLocalX(child, -10, 0.5f).setEase(Ease::Linear);
    EXPECT_TRUE(first.isAlive());
    run(0.5f);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(tr().localPosition().x, -10.0f);   // both ended this frame; the later one wrote last
    EXPECT_FALSE(second.isAlive());
}

// With a duration of 0, one frame must both write the target and fire the callback.
TEST_F(TweenTest, AZeroTimeTweenLandsOnItsFirstFrame) {
    bool done = false;
    Tween::move(child, Vec3(5, 5, 5), 0).onComplete([&] { done = true; });
    frame();
    expectVec(tr().position(), Vec3(5, 5, 5));
    EXPECT_TRUE(done);
}

} // namespace
