// Bodies: forces and their modes, freezing, kinematic switching, explosions, compound shapes made
// at run time, teleports, scale, mesh ground, interpolation and repeatability.
#include <cmath>

#include "physics_test_support.hpp"

using namespace engine;
using namespace phystest;

namespace {

struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 push;
    Vec3 expectedVelocity;   // mass 4 kg, one 0.02 s step, no gravity
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// The body starts at rest without gravity, so its velocity after one step is the effect of the
// push alone. The second step must leave that velocity unchanged, which shows that a continuous
// force is not carried over.
TEST_P(ForceModes, ChangeVelocityByTheirOwnRule) {
    const ForceCase& c = GetParam();
    GameObject* b = box("B", Vec3(0, 10, 0), 4);
    body(b)->setUseGravity(false);
    body(b)->addForce(c.push, c.mode);
    steps(1);
    const Vec3 v = body(b)->velocity();
    EXPECT_NEAR(v.x, c.expectedVelocity.x, 1e-3f) << c.name;
    EXPECT_NEAR(v.y, c.expectedVelocity.y, 1e-3f) << c.name;
    EXPECT_NEAR(v.z, c.expectedVelocity.z, 1e-3f) << c.name;
    steps(1);
    // Forces last one step; the immediate kinds were applied once.
    EXPECT_NEAR(glm::length(body(b)->velocity() - v), 0.0f, 1e-3f) << c.name;
}

// With 4 kg and 0.02 s, a force of 200 gives 200 / 4 * 0.02 = 1 and an acceleration of 50 gives 50
// * 0.02 = 1. An impulse of 8 gives 8 / 4 = 2, and a velocity change of 3 is taken as it is. Only
// the first and third depend on the mass.
INSTANTIATE_TEST_SUITE_P(AllModes, ForceModes,
                         ::testing::Values(ForceCase{"force", ForceMode::Force, Vec3(200, 0, 0), Vec3(1, 0, 0)},
                                           ForceCase{"accel", ForceMode::Acceleration, Vec3(0, 0, 50), Vec3(0, 0, 1)},
                                           ForceCase{"impulse", ForceMode::Impulse, Vec3(0, 8, 0), Vec3(0, 2, 0)},
                                           ForceCase{"dv", ForceMode::VelocityChange, Vec3(3, 0, 0), Vec3(3, 0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, HeavyBodyTakesAnImpulseAsAShoveNotALaunch) {
    // The car starts 1 cm above the ground and settles during the first steps. The impulse then
    // gives 20000 / 2000 = 10 m/s, and the tolerance of 1 leaves room for friction.
    GameObject* b = box("Car", Vec3(0, 0.51f, 0), 2000, Vec3(2, 1, 4));
    ground();
    steps(5);
    body(b)->addForce(Vec3(0, 0, 20000), ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(body(b)->velocity().z, 10.0f, 1.0f);
}

struct FreezeCase {
    const char* name;
    RigidbodyConstraints flags;
    Vec3 movedAxes;    // 1 where position may change
    Vec3 turnedAxes;   // 1 where rotation may change
};

class Freeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freeze, FrozenAxesStayPutUnderPushAndSpin) {
    const FreezeCase& c = GetParam();
    GameObject* b = box("B", Vec3(0, 20, 0), 1);
    Rigidbody* rb = body(b);
    rb->setUseGravity(false);
    // Motion is set before the constraints, so the test covers both stopping what already moves on
    // a frozen axis and resisting the later push.
    rb->setVelocity(Vec3(1, 1, 1));
    rb->setAngularVelocity(Vec3(1, 1, 1));
    rb->setConstraints(c.flags);
    steps(2);
    const Vec3 p0 = b->transform().position();
    const Quat q0 = b->transform().rotation();
    rb->addForce(Vec3(3, 3, 3), ForceMode::VelocityChange);
    rb->addTorque(Vec3(2, 2, 2), ForceMode::VelocityChange);
    steps(25);
    const Vec3 dp = b->transform().position() - p0;
    // A free axis moves at about 1 + 3 = 4 m/s for 25 steps, or 0.5 s, which gives about 2 m and
    // is well above the 0.5 limit.
    for (int axis = 0; axis < 3; ++axis) {
        if (c.movedAxes[axis] == 0) EXPECT_NEAR(dp[axis], 0.0f, 1e-4f) << c.name << " axis " << axis;
        else EXPECT_GT(std::fabs(dp[axis]), 0.5f) << c.name << " axis " << axis;
    }
    // Spin is checked per axis only where it is frozen. Turning on the free axes is judged below
    // by the total change in orientation.
    const Vec3 w = rb->angularVelocity();
    for (int axis = 0; axis < 3; ++axis)
        if (c.turnedAxes[axis] == 0) {
            EXPECT_NEAR(w[axis], 0.0f, 1e-5f) << c.name << " axis " << axis;
        }
    if (c.turnedAxes == Vec3(0)) EXPECT_LT(quatAngle(q0, b->transform().rotation()), 0.01f) << c.name;
    else EXPECT_GT(quatAngle(q0, b->transform().rotation()), 1.0f) << c.name;
}

using RC = RigidbodyConstraints;
// Each single flag clears one entry in one of the two vectors and leaves the rest at 1, so a flag
// that also blocks another position axis fails. The first and last cases cover no flags and all of
// them.
INSTANTIATE_TEST_SUITE_P(
    EachFlag, Freeze,
    ::testing::Values(FreezeCase{"none", RC::None, Vec3(1), Vec3(1)},
                      FreezeCase{"posX", RC::FreezePositionX, Vec3(0, 1, 1), Vec3(1)},
                      FreezeCase{"posY", RC::FreezePositionY, Vec3(1, 0, 1), Vec3(1)},
                      FreezeCase{"posZ", RC::FreezePositionZ, Vec3(1, 1, 0), Vec3(1)},
                      FreezeCase{"rotX", RC::FreezeRotationX, Vec3(1), Vec3(0, 1, 1)},
                      FreezeCase{"rotY", RC::FreezeRotationY, Vec3(1), Vec3(1, 0, 1)},
                      FreezeCase{"rotZ", RC::FreezeRotationZ, Vec3(1), Vec3(1, 1, 0)},
                      FreezeCase{"all", RC::FreezeAll, Vec3(0), Vec3(0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FreezingAllStopsAMovingBodyAndReleasingLetsItFall) {
    GameObject* b = box("B", Vec3(0, 20, 0));
    // The body has to be falling before it is frozen, or stopping it would prove nothing.
    steps(20);
    body(b)->setConstraints(RC::FreezeAll);
    const Vec3 p = b->transform().position();
    steps(20);
    EXPECT_NEAR(glm::length(b->transform().position() - p), 0.0f, 1e-4f);
    body(b)->setConstraints(RC::None);
    steps(20);
    // A fall from rest over 20 steps, 0.4 s, covers about 0.8 m, so the 0.5 m limit holds even
    // though the earlier speed is gone.
    EXPECT_LT(b->transform().position().y, p.y - 0.5f);
}

TEST_F(PhysicsTest, KinematicSwitchKeepsThePoseAndDropsTheMotion) {
    ground();
    GameObject* b = box("B", Vec3(0, 10, 0));
    b->transform().setEulerAngles(Vec3(0, 30, 0));
    steps(20);
    const Vec3 p = b->transform().position();
    const Quat q = b->transform().rotation();
    // The body has been falling for 0.4 s, so it has both a speed and a turned pose. The switch
    // must keep the pose and drop the speed.
    body(b)->setIsKinematic(true);
    body(b)->setVelocity(Vec3(0, 50, 0));   // ignored while kinematic
    steps(50);
    EXPECT_NEAR(glm::length(b->transform().position() - p), 0.0f, 1e-5f);
    EXPECT_LT(quatAngle(q, b->transform().rotation()), 0.1f);
    body(b)->setIsKinematic(false);
    EXPECT_NEAR(glm::length(b->transform().position() - p), 0.0f, 1e-5f);
    // Neither the old fall nor the velocity set while kinematic may come back when the body is
    // dynamic again.
    EXPECT_NEAR(glm::length(body(b)->velocity()), 0.0f, 1e-5f);
    steps(1);
    EXPECT_LT(body(b)->velocity().y, 0.0f) << "falls again from rest";
    // One step from rest falls only about 4 mm. Had the old fall speed of about 3.9 m/s been kept,
    // the step would cover about 8 cm and break this limit.
    EXPECT_GT(b->transform().position().y, p.y - 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyMovedByGameCodePushesDynamicBodies) {
    ground();
    GameObject* pusher = box("Pusher", Vec3(-3, 0.6f, 0), 1, Vec3(1, 1.2f, 3));
    body(pusher)->setIsKinematic(true);
    GameObject* crate = box("Crate", Vec3(0, 0.5f, 0), 1);
    steps(10);
    for (int i = 0; i < 100; ++i) {
        // The target is computed from the body's current position, so the loop must step after
        // each call for the 0.06 m moves to add up.
        body(pusher)->movePosition(body(pusher)->position() + Vec3(0.06f, 0, 0));
        steps(1);
    }
    EXPECT_GT(crate->transform().position().x, 1.5f);
    // 100 moves of 0.06 m take the pusher from -3 to exactly 3, so the crate's weight and friction
    // must not hold a kinematic body back.
    EXPECT_NEAR(pusher->transform().position().x, 3.0f, 1e-3f);
}

TEST_F(PhysicsTest, ExplosionPushesAwayAndUpAndFadesWithDistance) {
    GameObject* nearBox = box("Near", Vec3(2, 0.5f, 0), 5);
    GameObject* farBox = box("Far", Vec3(-8, 0.5f, 0), 5);
    GameObject* outside = box("Outside", Vec3(0, 0.5f, 20), 5);
    // Without gravity, any vertical speed comes from the blast. The boxes are at the height of its
    // centre, so a push straight away from it would have no upward part.
    for (GameObject* g : {nearBox, farBox, outside}) body(g)->setUseGravity(false);
    const Vec3 blast(0, 0.5f, 0);
    for (GameObject* g : {nearBox, farBox, outside}) body(g)->addExplosionForce(5000, blast, 10, 3);
    steps(1);
    const Vec3 vn = body(nearBox)->velocity(), vf = body(farBox)->velocity();
    EXPECT_GT(vn.x, 0.0f);
    EXPECT_LT(vf.x, 0.0f);
    EXPECT_GT(vn.y, 0.0f);
    EXPECT_GT(vf.y, 0.0f);
    // The boxes are 2 m and 8 m from the centre and have equal mass, so the difference in speed
    // comes from distance alone.
    EXPECT_GT(glm::length(vn), 2 * glm::length(vf));
    // At 20 m the third box is out of reach, and exact equality requires that it gets no push at
    // all.
    EXPECT_EQ(body(outside)->velocity(), Vec3(0));
}

TEST_F(PhysicsTest, BodyAddedLaterTakesTheObjectsAndChildrensColliders) {
    ground();
    GameObject* prop = GameObject::create("Prop");
    prop->transform().setPosition(Vec3(0, 3, 0));
    GameObject* leg = GameObject::create("Leg", &prop->transform());
    leg->transform().setLocalPosition(Vec3(0, -1.5f, 0));
    leg->addComponent<BoxCollider>()->setSize(Vec3(0.5f, 1, 0.5f));
    prop->addComponent<BoxCollider>();   // 1 m cube at the origin
    steps(10);
    EXPECT_NEAR(prop->transform().position().y, 3.0f, 1e-5f) << "static until it has a body";
    // Both colliders exist before the body does, so adding it must gather them from the object and
    // its child. The next check runs before any step, so the attachment has to be immediate.
    auto* rb = prop->addComponent<Rigidbody>();
    rb->setMass(10);
    rb->setDrag(0.1f);
    EXPECT_EQ(leg->getComponent<BoxCollider>()->attachedRigidbody(), rb);
    seconds(3);
    // Rests on the leg: its bottom is 2 m below the prop's origin.
    EXPECT_NEAR(prop->transform().position().y, 2.0f, 0.05f);
    // The leg is 1 m tall, so its centre rests half a metre above the ground; this also shows the
    // child follows the body.
    EXPECT_NEAR(leg->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBody) {
    GameObject* b = box("B", Vec3(0, 5, 0));
    steps(10);
    const float vy = body(b)->velocity().y;
    b->transform().setPosition(Vec3(10, 50, 0));
    // The step must start from the new pose and not write the old simulated one back over it.
    steps(1);
    EXPECT_NEAR(b->transform().position().x, 10.0f, 1e-4f);
    EXPECT_GT(b->transform().position().y, 49.0f);
    // After 10 steps vy is about -2, and one more step of gravity makes it lower still. A teleport
    // that reset the speed would read about -0.2 and fail.
    EXPECT_LT(body(b)->velocity().y, vy) << "a teleport keeps the velocity";
}

TEST_F(PhysicsTest, ObjectScaleAppliesToItsShape) {
    ground();
    GameObject* b = box("B", Vec3(0, 5, 0));
    // The scale is set after the collider was made, so the existing shape has to follow it. The 1
    // m cube becomes 4 m tall and rests with its centre at 2.
    b->transform().setLocalScale(Vec3(1, 4, 1));
    seconds(3);
    EXPECT_NEAR(b->transform().position().y, 2.0f, 0.05f);
}

TEST_F(PhysicsTest, StaticTriangleMeshCarriesBodies) {
    GameObject* g = GameObject::create("Floor");
    // The floor lies at y = 1, so the 1 m cube comes to rest with its centre at 1.5.
    g->addComponent<MeshCollider>()->setMesh({{-10, 1, -10}, {10, 1, -10}, {10, 1, 10}, {-10, 1, 10}}, {0, 2, 1, 0, 3, 2});
    GameObject* b = box("B", Vec3(0, 4, 0));
    seconds(2);
    EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, InterpolatedTransformShowsABlendWhileTheBodyKeepsTheSimulatedPose) {
    GameObject* b = box("B", Vec3(0, 100, 0));
    body(b)->setUseGravity(false);
    body(b)->setInterpolate(true);
    body(b)->setVelocity(Vec3(10, 0, 0));
    eng->step(0.02f);
    eng->step(0.01f);   // half a step left over: the picture shows halfway between the last two steps
    EXPECT_NEAR(body(b)->position().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 0.1f, 1e-3f);
    // The leftover 0.01 s plus 0.015 s pays for one more step and leaves 0.005 s, a quarter of a
    // step. The body is at 0.4, and the transform shows 0.2 + 0.25 * 0.2 = 0.25.
    eng->step(0.015f);
    EXPECT_NEAR(body(b)->position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(b->transform().position().x, 0.25f, 1e-3f);
}

TEST_F(PhysicsTest, SleepAndWake) {
    GameObject* b = box("B", Vec3(0, 10, 0));
    // The body sleeps in mid-air with gravity on, so staying at 10 m shows that a sleeping body is
    // not simulated.
    body(b)->sleep();
    steps(10);
    EXPECT_TRUE(body(b)->isSleeping());
    EXPECT_NEAR(b->transform().position().y, 10.0f, 1e-5f);
    body(b)->wakeUp();
    steps(10);
    EXPECT_FALSE(body(b)->isSleeping());
    EXPECT_LT(b->transform().position().y, 9.9f);
}

TEST_F(PhysicsTest, HiddenBodyLeavesTheWorldAndComesBackWithItsMotion) {
    GameObject* b = box("B", Vec3(0, 50, 0));
    body(b)->setUseGravity(false);
    body(b)->setVelocity(Vec3(2, 0, 0));
    steps(10);
    b->setActive(false);
    const Vec3 p = b->transform().position();
    steps(10);
    EXPECT_EQ(b->transform().position(), p);
    b->setActive(true);
    steps(10);
    // 10 steps at 2 m/s cover 0.4 m, so the velocity from before hiding is kept and the hidden
    // time adds no distance.
    EXPECT_NEAR(b->transform().position().x, p.x + 0.4f, 1e-3f);
}

// The same scene and pushes give bit-identical poses.
Vec3 tumbleScene() {
    // The engine is local, so each call starts from an empty world and returns only a value. That
    // is why the caller uses no fixture, which would create an engine of its own.
    Engine e;
    registerPhysicsTypes();
    GameObject* g = GameObject::create("Ground");
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxCollider>()->setSize(Vec3(100, 1, 100));
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 6; ++i) {
        GameObject* b = GameObject::create("B" + std::to_string(i));
        // Centres 1.05 m apart leave 5 cm gaps between the 1 m cubes, and the sideways offsets
        // make the stack lean, so the run includes falls and many contacts.
        b->transform().setPosition(Vec3(0.3f * i, 0.5f + 1.05f * i, 0.1f * i));
        b->addComponent<BoxCollider>();
        bodies.push_back(b->addComponent<Rigidbody>());
    }
    for (int i = 0; i < 100; ++i) {
        if (i == 10) bodies[0]->addForce(Vec3(5, 0, 1), ForceMode::VelocityChange);
        // A frame of 1/60 s is shorter than the 0.02 s fixed step, so the carrying over of
        // leftover time is part of what must repeat.
        e.step(1.0f / 60);
    }
    Vec3 sum(0);
    // Weighting by index makes the result depend on which body ended where; a plain sum would not
    // notice two bodies trading places.
    for (size_t i = 0; i < bodies.size(); ++i) sum += bodies[i]->transform().position() * float(i + 1);
    return sum;
}

TEST(PhysicsDeterminism, SameInputsGiveTheSamePoses) {
    const Vec3 a = tumbleScene();
    const Vec3 b = tumbleScene();
    // The comparison has no tolerance on purpose: even a difference in the last bit counts as a
    // failure.
    EXPECT_EQ(a, b);
}

} // namespace
