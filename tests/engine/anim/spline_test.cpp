/*
 * Checks a path through control points and the follower that places a target on it. The path turns
 * a percentage into a world position by distance travelled, and the follower brings its percentage
 * into range, wrapping on a loop and clamping otherwise, before it moves the target. The
 * percentage can be set through setPercentage, which acts at once, or written to the field, which
 * is handled in the next frame. The fixture starts with an empty path, so each test supplies the
 * points it needs.
 */
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/core/reflection.hpp"
#include "tests/engine/anim/anim_test_support.hpp"

using namespace engine;
using anim_test::AnimTest;
using anim_test::expectVec;

namespace {

// A ride's trigger object carrying the path (control points as children) and its follower.
class SplineTest : public AnimTest {
protected:
    // The follower shares the path's object, so it finds the path without being given one.
    SplineTest() {
        ride = GameObject::create("Ride");
        path = ride->addComponent<SplinePath>();
        follower = ride->addComponent<SplineFollower>();
        car = GameObject::create("Car");
    }
    // Adds the points as child objects in list order, placed in world space. Points in the path's
    // own list are local to its object instead.
    void pointsAsChildren(const std::vector<Vec3>& pts) {
        for (size_t i = 0; i < pts.size(); ++i) {
            std::string name = "P";
            name += std::to_string(i);
            GameObject* p = GameObject::create(name, &ride->transform());
            p->transform().setPosition(pts[i]);
        }
    }
    GameObject* ride;
    SplinePath* path;
    SplineFollower* follower;
    GameObject* car;
};

TEST_F(SplineTest, AStraightPathMapsPercentageToDistance) {
    // Evenly spaced points on one line keep the curve straight, so 0.25 of the length of 20 is x =
    // 5.
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    EXPECT_NEAR(path->length(), 20.0f, 1e-3f);
    expectVec(path->evaluate(0), Vec3(0, 0, 0));
    expectVec(path->evaluate(0.25f), Vec3(5, 0, 0), 1e-3f);
    expectVec(path->evaluate(0.5f), Vec3(10, 0, 0), 1e-3f);
    // Zero tolerance: the end of the path has to be the last point exactly.
    expectVec(path->evaluate(1), Vec3(20, 0, 0), 0.0f);
    expectVec(path->tangent(0.3f), Vec3(1, 0, 0), 1e-4f);
}

TEST_F(SplineTest, EqualStepsOfPercentageCoverEqualDistancesOnACurvedUnevenPath) {
    // Points bunched at the start and spread at the end: a plain curve parameter would crawl, then race.
    pointsAsChildren({{0, 0, 0}, {1, 0, 0.5f}, {2, 0, 0}, {12, 0, 8}, {30, 5, 0}});
    const float len = path->length();
    // The distance run between neighbouring percentages, measured along the curve in fine steps.
    const int steps = 100, fine = 8;
    // Carried over from one step to the next, so the 800 short chords join up without gaps.
    Vec3 prev = path->evaluate(0);
    float total = 0;
    for (int i = 1; i <= steps; ++i) {
        float d = 0;
        for (int j = 1; j <= fine; ++j) {
            // Runs from 1/800 to exactly 1, eight samples to each hundredth of the path.
            const Vec3 p = path->evaluate(float((i - 1) * fine + j) / float(steps * fine));
            d += glm::length(p - prev);
            prev = p;
        }
        // Each hundredth may differ from the average by 2 percent at most.
        EXPECT_NEAR(d, len / steps, len / steps * 0.02f) << "step " << i;
        total += d;
    }
    // Chords cut corners, so their sum can fall slightly short of the true length.
    EXPECT_NEAR(total, len, len * 2e-3f);
    // It still passes through its control points.
    for (int i = 0; i < path->pointCount(); ++i) {
        float best = 1e9f;
        // The straight lines between the points add up to about 35 units, so 2001 samples lie
        // roughly 0.02 apart, close enough for the 0.05 limit below.
        for (int k = 0; k <= 2000; ++k) best = std::min(best, glm::length(path->evaluate(k / 2000.0f) - path->controlPoint(i)));
        EXPECT_LT(best, 0.05f) << "point " << i;
    }
}

TEST_F(SplineTest, APointListLivesInThePathObjectsSpace) {
    ride->transform().setPosition(Vec3(0, 5, 0));
    path->points = {{0, 0, 0}, {0, 0, 10}};
    // The local midpoint (0, 0, 5) plus the object's position (0, 5, 0).
    expectVec(path->evaluate(0.5f), Vec3(0, 5, 5), 1e-3f);
    expectVec(path->evaluate(1), Vec3(0, 5, 10), 1e-4f);
    ride->transform().setPosition(Vec3(0, 7, 0));   // moving the path moves its points
    expectVec(path->evaluate(1), Vec3(0, 7, 10), 1e-4f);
}

TEST_F(SplineTest, OnAnOpenPathThePercentageIsClampedAndTheTargetFollows) {
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    follower->setTarget(car);
    struct Case {
        float set;
        float reads;
        Vec3 at;
    };
    // Values past either end stop at that end. The last row shows that 1 stays 1 on an open path,
    // whereas a loop turns it into 0.
    const Case cases[] = {{0.5f, 0.5f, {10, 0, 0}}, {1.3f, 1.0f, {20, 0, 0}}, {-0.2f, 0.0f, {0, 0, 0}}, {1.0f, 1.0f, {20, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        follower->setPercentage(c.set);
        // No frame has run: setPercentage corrects the value and moves the target itself.
        EXPECT_EQ(follower->percentage, c.reads);
        expectVec(car->transform().position(), c.at, 1e-3f);
    }
}

TEST_F(SplineTest, APercentageWrittenPastTheEndReadsBackAsExactlyOneAfterTheFrame) {
    // A ride routine adds frame time to the percentage each frame and ends when it reads 1.
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    follower->target = &car->transform();
    // Written straight to the field, so nothing moves until the frame; then 0.4 of 20 units gives
    // x = 8.
    follower->percentage = 0.4f;
    frame();
    expectVec(car->transform().position(), Vec3(8, 0, 0), 1e-3f);
    follower->percentage = 1.02f;
    frame();
    // Compared exactly, because a routine that waits for 1 would never finish on a value just
    // beside it.
    EXPECT_EQ(follower->percentage, 1.0f);
    expectVec(car->transform().position(), Vec3(20, 0, 0), 1e-4f);
}

TEST_F(SplineTest, OnALoopThePercentageWrapsAround) {
    // A square of points; the looped curve is symmetric, so quarters land on the points.
    path->loop = true;
    // Four points make four equal sides, so point i lies at i / 4.
    pointsAsChildren({{10, 0, 0}, {0, 0, 10}, {-10, 0, 0}, {0, 0, -10}});
    follower->setTarget(car);
    // 1.25 wraps to 0.25, the second point; below, -0.25 wraps to 0.75, the fourth.
    follower->setPercentage(1.25f);
    EXPECT_NEAR(follower->percentage, 0.25f, 1e-6f);
    expectVec(car->transform().position(), Vec3(0, 0, 10), 1e-2f);
    follower->setPercentage(-0.25f);
    EXPECT_NEAR(follower->percentage, 0.75f, 1e-6f);
    expectVec(car->transform().position(), Vec3(0, 0, -10), 1e-2f);
    follower->setPercentage(1.0f);
    EXPECT_EQ(follower->percentage, 0.0f);
    expectVec(car->transform().position(), Vec3(10, 0, 0), 1e-3f);
    // Closing the loop adds the last segment back to the start.
    path->loop = false;
    const float open = path->length();
    path->loop = true;
    // Three sides become four, about a third more length, so a factor of 1.2 leaves some margin.
    // The length must follow the flag without any other call.
    EXPECT_GT(path->length(), open * 1.2f);
}

TEST_F(SplineTest, TheTargetMovesOnlyWhenThePercentageOrTheTargetChanges) {
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    follower->setTarget(car);
    follower->setPercentage(0.5f);
    car->transform().setPosition(Vec3(0, 3, 0));   // the game moves it; an unchanged percentage leaves it
    run(0.25f);
    expectVec(car->transform().position(), Vec3(0, 3, 0), 0.0f);

    GameObject* other = GameObject::create("Other");
    follower->setTarget(other);   // a new target is placed at the current percentage
    frame();
    expectVec(other->transform().position(), Vec3(10, 0, 0), 1e-3f);

    follower->target = nullptr;   // cleared at the end of a ride: nothing moves any more
    // At 0.9 the target would be at x = 18; staying at 10 shows that the old target has been let
    // go.
    follower->percentage = 0.9f;
    frame();
    expectVec(other->transform().position(), Vec3(10, 0, 0), 1e-3f);
}

TEST_F(SplineTest, AFollowerCanFaceAlongThePath) {
    pointsAsChildren({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}});
    follower->setTarget(car);
    // Set before the percentage, since it is setPercentage that places and turns the target.
    follower->rotateToTangent = true;
    follower->setPercentage(0.01f);
    expectVec(car->transform().forward(), glm::normalize(path->tangent(0.01f)), 1e-4f);
    EXPECT_GT(car->transform().forward().z, 0.9f);
    follower->setPercentage(0.99f);
    // The last stretch heads from (0, 0, 10) to (10, 0, 20), whose direction has an x of about
    // 0.71.
    EXPECT_GT(car->transform().forward().x, 0.6f);
}

TEST_F(SplineTest, WithASpeedTheFollowerAdvancesByItselfInScaledTime) {
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    follower->setTarget(car);
    follower->speed = 10;   // world units per second
    // 10 units along a path of 20 is half of it.
    run(1);
    EXPECT_NEAR(follower->percentage, 0.5f, 1e-3f);
    expectVec(car->transform().position(), Vec3(10, 0, 0), 0.05f);
    Time::setTimeScale(0);
    run(1);
    EXPECT_NEAR(follower->percentage, 0.5f, 1e-3f);
    Time::setTimeScale(1);
    // Another 20 units with only 10 left: the percentage stops at exactly 1 and does not run over.
    run(2);
    EXPECT_EQ(follower->percentage, 1.0f);   // stops at the end of an open path
}

TEST_F(SplineTest, ThePathListsItsFollowersSoTheGameCanTakeTheFirst) {
    SplineFollower* second = ride->addComponent<SplineFollower>();
    GameObject* elsewhere = GameObject::create("Elsewhere");
    SplineFollower* foreign = elsewhere->addComponent<SplineFollower>();   // no path of this ride
    // Followers are listed in the order they were added, and an index past the last gives null.
    EXPECT_EQ(path->follower(0), follower);
    EXPECT_EQ(path->follower(1), second);
    EXPECT_EQ(path->follower(2), nullptr);
    EXPECT_EQ(foreign->resolvedPath(), nullptr);
    foreign->path = path;
    EXPECT_EQ(foreign->resolvedPath(), path);
    // Pointing the foreign follower at this path has not put it in slot 2; the newly added one
    // takes that place.
    SplineFollower* added = path->addFollower();
    EXPECT_EQ(path->follower(2), added);
}

TEST_F(SplineTest, DegeneratePathsStillAnswer) {
    // With no points the path answers with its object's own position and a length of 0; with a
    // single point, that point is the answer.
    expectVec(path->evaluate(0.5f), ride->transform().position());   // no points
    EXPECT_EQ(path->length(), 0.0f);
    pointsAsChildren({{3, 4, 5}});
    expectVec(path->evaluate(0.7f), Vec3(3, 4, 5));
    follower->setTarget(car);
    // NaN is neither clamped nor wrapped by plain arithmetic, so it is taken as the start.
    follower->setPercentage(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(follower->percentage, 0.0f);
}

TEST_F(SplineTest, FollowerStateIsReflectedForAutomation) {
    pointsAsChildren({{0, 0, 0}, {10, 0, 0}});
    follower->setTarget(car);
    const ClassInfo* cls = Reflection::find("SplineFollower");
    ASSERT_NE(cls, nullptr);
    // Converted to Object* before the type is dropped, so that the address is that of the base
    // object.
    void* self = static_cast<void*>(static_cast<Object*>(follower));
    std::string err;
    // A reflected write stores 2 as it is; the frame that follows brings it back to 1 and places
    // the target at the end.
    ASSERT_TRUE(setFieldPath(*cls, self, "percentage", Value(2.0), err)) << err;
    frame();
    Value v;
    ASSERT_TRUE(getFieldPath(*cls, self, "percentage", v, err)) << err;
    EXPECT_EQ(v.asFloat(), 1.0);
    expectVec(car->transform().position(), Vec3(10, 0, 0), 1e-4f);
}

} // namespace
