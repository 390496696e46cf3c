// The car: top speed, brakes, hand brake, pushes, landings, pause, triggers under the wheels,
// engine on/off, nitro and its gauge, engine sound, held inputs and repeatability.
#include <cmath>

#include "engine/render/world_look.hpp"
#include "vehicle_test_support.hpp"

using namespace engine;
using namespace vehtest;

namespace {

// Runs the same test once for each limit in the list below; speeds are in km/h.
class TopSpeed : public VehicleTest, public ::testing::WithParamInterface<float> {};

TEST_P(TopSpeed, IsReachedAndNeverExceeded) {
    ground();
    VehicleController* v = car();
    v->maxspeed = GetParam();
    v->holdInputs(1, 0, 0, 0);
    float top = 0;
    for (int i = 0; i < 600; ++i) {
        steps(1);
        top = std::max(top, v->speed());
        // Checked at each of the 600 steps, 12 seconds in all, so a brief overshoot cannot hide
        // behind a good final speed.
        ASSERT_LE(v->speed(), GetParam() + 0.5f) << "step " << i;
    }
    EXPECT_GT(top, GetParam() - 1.5f);
    EXPECT_GT(uprightness(v), 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Limits, TopSpeed, ::testing::Values(60.0f, 100.0f, 180.0f));

TEST_F(VehicleTest, LoweredTopSpeedIsShedSmoothly) {
    ground();
    VehicleController* v = car();
    v->holdInputs(1, 0, 0, 0);
    seconds(7);
    // A precondition: unless the car is well above the new limit of 100, the rest would prove
    // nothing.
    ASSERT_GT(v->speed(), 140.0f);
    v->maxspeed = 100;
    // One step after the limit drops, the car must still do more than 130, so the excess is braked
    // away over time; three seconds later it has to be gone.
    steps(1);
    EXPECT_GT(v->speed(), 130.0f) << "no sudden stop";
    seconds(3);
    EXPECT_LE(v->speed(), 100.5f);
}

TEST_F(VehicleTest, BrakeStopsTheCarAndHoldsItThenBacksUpWhenAllowed) {
    ground();
    VehicleController* v = car();
    // With this on, a brake held at rest turns into reverse gear, so it stays off until the stop
    // and the hold have been checked.
    v->reverseOnBrake = false;
    v->holdInputs(1, 0, 0, 0);
    while (v->speed() < 100) steps(1);
    const float z0 = v->transform().position().z;
    v->holdInputs(0, 1, 0, 0);
    // Counts steps of 0.02 s. The cap of 500, or 10 seconds, ends the loop for a car that never
    // stops, and the check below then fails as it allows fewer than 250.
    int n = 0;
    while (v->speed() > 0.5f && n < 500) {
        steps(1);
        ++n;
    }
    EXPECT_LT(n * 0.02f, 5.0f);
    const float distance = v->transform().position().z - z0;
    EXPECT_GT(distance, 25.0f);
    EXPECT_LT(distance, 70.0f);
    seconds(2);
    EXPECT_LT(v->speed(), 0.5f) << "stays at rest while braking";
    // The brake has been held all along, so switching the flag is enough to start the car
    // backwards. speed() has no sign to show that, hence forwardSpeed().
    v->reverseOnBrake = true;
    seconds(2);
    EXPECT_LT(v->forwardSpeed(), -10.0f);
    EXPECT_GE(v->forwardSpeed(), -v->maxReverseSpeed - 0.5f);
}

TEST_F(VehicleTest, HandBrakeStopsTheCar) {
    ground();
    // The second car only lifts off the gas and serves as the comparison: still above 40 after the
    // same four seconds, it shows that the hand brake did the stopping, not drag.
    VehicleController* coast = car(Vec3(-10, 1, 0), "Coast");
    VehicleController* held = car(Vec3(10, 1, 0), "Held");
    for (VehicleController* v : {coast, held}) v->holdInputs(1, 0, 0, 0);
    while (held->speed() < 60) steps(1);
    coast->holdInputs(0, 0, 0, 0);
    held->holdInputs(0, 0, 0, 1);
    seconds(4);
    EXPECT_LT(held->speed(), 1.0f);
    EXPECT_GT(coast->speed(), 40.0f);
}

TEST_F(VehicleTest, FrozenBodyHoldsTheCarInPlace) {
    ground();
    VehicleController* v = car();
    v->holdInputs(1, 0, 0.3f, 0);
    seconds(2);
    // Gas and steering remain held throughout, so the freeze has to beat the drive, and the car
    // pulls away again without new input once it is lifted.
    body(v)->setConstraints(RigidbodyConstraints::FreezeAll);
    const Vec3 p = v->transform().position();
    seconds(2);
    EXPECT_LT(glm::length(v->transform().position() - p), 1e-3f);
    body(v)->setConstraints(RigidbodyConstraints::None);
    seconds(1);
    EXPECT_GT(v->speed(), 10.0f);
}

TEST_F(VehicleTest, GamePushesAreStrongShoves) {
    ground();
    VehicleController* v = car();
    v->mass = 2000;
    // The mass is changed after the car was built, so the body is rebuilt before the push relies
    // on it.
    v->rebuild();
    steps(5);
    // An impulse divided by mass is a change of speed: 20000 / 2000 = 10 m/s.
    body(v)->addForce(Vec3(0, 0, 20000), ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(body(v)->velocity().z, 10.0f, 1.0f);
    // Straight up: a hop of a few metres, not orbit.
    body(v)->addForce(Vec3(0, 20000, 0), ForceMode::Impulse);
    // A start of 10 m/s upwards reaches about 10² / (2 × 9.81) = 5.1 m under normal gravity and
    // lands after some two seconds, inside the three watched here. The limits of 3 and 8 leave
    // room for the ride height and losses.
    float peak = 0;
    for (int i = 0; i < 150; ++i) {
        steps(1);
        peak = std::max(peak, v->transform().position().y);
    }
    EXPECT_GT(peak, 3.0f);
    EXPECT_LT(peak, 8.0f);
    EXPECT_GT(uprightness(v), 0.95f);
}

TEST_F(VehicleTest, LandsUprightFromATenMetreDropAtSpeed) {
    ground();
    VehicleController* v = car(Vec3(0, 11, 0), "Car", false);
    // Body velocity is in metres per second, so 100 km/h is divided by 3.6, giving about 27.8.
    body(v)->setVelocity(Vec3(0, 0, 100 / 3.6f));
    steps(1);
    // Set again after the first step, so the fall begins at the intended speed whatever that step
    // did to it.
    body(v)->setVelocity(Vec3(0, 0, 100 / 3.6f));
    // Both start at the far end of their range so that the first step replaces or confirms them;
    // the worst moment of the landing counts, not just the final pose.
    float lowest = 100, worstUp = 1;
    for (int i = 0; i < 200; ++i) {
        steps(1);
        lowest = std::min(lowest, v->transform().position().y);
        worstUp = std::min(worstUp, uprightness(v));
    }
    EXPECT_GT(lowest, 0.0f) << "the belly may touch down, the car never sinks through";
    EXPECT_GT(worstUp, 0.8f);
    EXPECT_GT(uprightness(v), 0.98f);
    EXPECT_TRUE(v->isGrounded());
    EXPECT_GT(v->transform().position().z, 40.0f) << "kept rolling";
}

TEST_F(VehicleTest, ItsContactShadowFollowsTheGroundWhileItFlies) {
    ground();
    VehicleController* v = car(Vec3(0, 11, 0), "Car", false);
    // The patch is a child of the car, so it would fly along with it unless it looks for the
    // ground itself.
    auto* cs = GameObject::create("ContactShadow", &v->transform())->addComponent<ContactShadow>();
    cs->transform().setLocalPosition(Vec3(0, -0.6f, 0));
    steps(2);
    ASSERT_TRUE(cs->dropped()) << "in the air the patch leaves the wheels' plane";
    ASSERT_TRUE(cs->groundBelow());
    EXPECT_NEAR(cs->groundPoint().y, 0.0f, 0.05f) << "it lies on the ground, not on the car's own body";
    EXPECT_GT(cs->groundNormal().y, 0.99f);
    seconds(4);
    EXPECT_TRUE(v->isGrounded());
    EXPECT_FALSE(cs->dropped()) << "back on the wheels' plane once they touch";
    // Over nothing at all, nothing shows.
    VehicleController* lost = car(Vec3(5000, 50, 0), "Lost", false);
    // A second car far out at x 5000 has no ground beneath it. The patch still counts as dropped,
    // so groundBelow() must be asked as well before its ground point means anything.
    auto* none = GameObject::create("ContactShadow", &lost->transform())->addComponent<ContactShadow>();
    steps(2);
    EXPECT_TRUE(none->dropped());
    EXPECT_FALSE(none->groundBelow());
}

TEST_F(VehicleTest, PauseByKinematicStopsInPlaceAndResumesFromRest) {
    ground();
    VehicleController* v = car();
    v->holdInputs(1, 0, 0, 0);
    seconds(2);
    // The gas stays held during the pause, so an unchanged position shows that the drive cannot
    // move a kinematic body.
    body(v)->setIsKinematic(true);
    const Vec3 p = v->transform().position();
    seconds(1);
    EXPECT_EQ(v->transform().position(), p);
    body(v)->setIsKinematic(false);
    // The velocity is cleared by hand, so the car has to build its speed up again instead of
    // carrying on at the old one.
    body(v)->setVelocity(Vec3(0));
    steps(1);
    EXPECT_LT(v->speed(), 5.0f);
    seconds(1);
    // Catches a pose that became NaN or infinite when the body was switched back.
    EXPECT_TRUE(std::isfinite(v->transform().position().z));
    EXPECT_GT(v->speed(), 10.0f);
}

TEST_F(VehicleTest, DrivesThroughTriggersOnceEachAndTriggerPadsDoNotLiftTheWheels) {
    ground();
    struct Gate : Behaviour {
        int enters = 0, exits = 0;
        void onTriggerEnter(Collider&) override { ++enters; }
        void onTriggerExit(Collider&) override { ++exits; }
    };
    // A pad lying across the road, and a tall gate further on.
    GameObject* pad = GameObject::create("Pad");
    // The pad is half a metre thick and centred at 0.25, so it fills heights 0 to 0.5 from z 25 to
    // 35. Wheels that took a trigger for ground would lift the car there.
    pad->transform().setPosition(Vec3(0, 0.25f, 30));
    auto* padBox = pad->addComponent<BoxCollider>();
    padBox->setSize(Vec3(20, 0.5f, 10));
    padBox->setIsTrigger(true);
    auto* padLog = pad->addComponent<Gate>();
    GameObject* gate = GameObject::create("Gate");
    gate->transform().setPosition(Vec3(0, 2, 60));
    auto* gateBox = gate->addComponent<BoxCollider>();
    gateBox->setSize(Vec3(20, 4, 2));
    gateBox->setIsTrigger(true);
    auto* gateLog = gate->addComponent<Gate>();
    VehicleController* v = car();
    // Read before any gas is given, as the height to compare with over the pad.
    const float restY = v->transform().position().y;
    v->holdInputs(1, 0, 0, 0);
    // 60 km/h is about 0.33 m per 0.02 s step, so the car spends several steps inside even the two
    // metre deep gate.
    v->maxspeed = 60;
    while (v->transform().position().z < 30) steps(1);
    EXPECT_NEAR(v->transform().position().y, restY, 0.05f) << "wheels stand on the road, not the pad";
    EXPECT_GT(v->speed(), 50.0f);
    while (v->transform().position().z < 80) steps(1);
    // Each volume counts one entry and one exit for the whole car, however many parts of it pass
    // through.
    EXPECT_EQ(padLog->enters, 1);
    EXPECT_EQ(padLog->exits, 1);
    EXPECT_EQ(gateLog->enters, 1);
    EXPECT_EQ(gateLog->exits, 1);
}

TEST_F(VehicleTest, EngineOffOrNoControlMeansNoDrive) {
    ground();
    VehicleController* v = car();
    v->killEngine();
    v->holdInputs(1, 0, 0, 0);
    seconds(1);
    EXPECT_LT(v->speed(), 1.0f);
    v->startEngine();
    seconds(1);
    EXPECT_GT(v->speed(), 10.0f);
    v->reverseOnBrake = false;
    // The car is braked to a stop first, because losing control does not by itself mean losing
    // speed.
    v->holdInputs(0, 1, 0, 0);
    seconds(3);
    // Control outranks held inputs too: the full gas on the next line must have no effect.
    v->canControl = false;
    v->holdInputs(1, 0, 0, 0);
    seconds(1);
    EXPECT_LT(v->speed(), 1.0f);
}

TEST_F(VehicleTest, ResetToPlacesTheCarAtRest) {
    ground();
    VehicleController* v = car();
    v->holdInputs(1, 0, 1, 0);
    seconds(2);
    // Full gas and steering are still held from above and would drive the car away from its new
    // place.
    v->releaseHeldInputs();
    v->resetTo(Vec3(50, 1, 50), quatFromEuler(Vec3(0, 90, 0)));
    // Exactly zero, and before any step has run, so resetTo itself has to clear the motion.
    EXPECT_EQ(v->speed(), 0.0f);
    seconds(1);
    EXPECT_NEAR(v->transform().position().x, 50.0f, 0.1f);
    EXPECT_NEAR(v->transform().position().z, 50.0f, 0.1f);
    EXPECT_NEAR(v->transform().eulerAngles().y, 90.0f, 1.0f);
    EXPECT_LT(v->speed(), 0.5f);
}

TEST_F(VehicleTest, HeldInputsOverrideThePlayerUntilReleased) {
    ground();
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    VehicleController* v = car();
    // The gas is never let go in this test. Held inputs hide it while they last, and releasing
    // them lets it drive the car again without a new press.
    vi->pressGas();
    seconds(1);
    EXPECT_GT(v->forwardSpeed(), 10.0f);
    v->holdInputs(0, 1, 0, 0);
    v->reverseOnBrake = false;
    seconds(3);
    EXPECT_LT(v->speed(), 0.5f);
    v->releaseHeldInputs();
    seconds(1);
    EXPECT_GT(v->forwardSpeed(), 10.0f);
}

TEST_F(VehicleTest, NitroDrainsWhileHeldRefillsAfterAndFillsTheGauge) {
    ground();
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    VehicleController* v = car();
    GameObject* hud = GameObject::create("Hud");
    auto* gauge = hud->addComponent<FakeGauge>();
    // This dashboard is given no vehicle, yet its gauge has to follow the car; the second one
    // below is given both a vehicle and a function to call. Their readings must agree.
    auto* dash = hud->addComponent<VehicleDashboard>();
    dash->nitroGauge = gauge;
    float sunk = -1;
    auto* dash2 = hud->addComponent<VehicleDashboard>();
    dash2->vehicle = v;
    dash2->nitroSink = [&](float f) { sunk = f; };
    steps(1);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 1.0f);
    vi->pressGas();
    vi->onKey("Shift", true);
    seconds(1);
    EXPECT_TRUE(v->nitroActive());
    EXPECT_NEAR(gauge->fillAmount, 1.0f - v->nitroDrainRate, 0.03f);
    EXPECT_FLOAT_EQ(sunk, gauge->fillAmount);
    // Counts steps after the first second. When nitro stops, the loop ends before n is raised
    // again, so n is the exact number of steps run. For a drain rate of 0.25, say, the reserve
    // would last 4 seconds, which is 1 + 150 × 0.02.
    int n = 0;
    while (v->nitroActive() && n++ < 500) steps(1);
    EXPECT_NEAR(1 + n * 0.02f, 1.0f / v->nitroDrainRate, 0.1f) << "a full reserve lasts 1 / drain rate seconds";
    EXPECT_LT(gauge->fillAmount, 0.01f);
    seconds(2);
    EXPECT_GT(gauge->fillAmount, 0.1f) << "refills while an empty reserve is still held";
    EXPECT_FALSE(v->nitroActive()) << "waits for a new press";
    vi->onKey("Shift", false);
    // Read after the key is released, so the gain over the next second is the refill rate alone.
    const float before = gauge->fillAmount;
    seconds(1);
    EXPECT_NEAR(gauge->fillAmount, before + v->nitroRefillRate, 0.02f);
}

TEST_F(VehicleTest, NitroPullsHarder) {
    ground();
    VehicleController* plain = car(Vec3(-10, 1, 0), "Plain");
    // The nitro press comes from the player's input, which would otherwise reach both cars.
    plain->usePlayerInput = false;
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    VehicleController* boosted = car(Vec3(10, 1, 0), "Boosted");
    plain->holdInputs(1, 0, 0, 0);
    // Held inputs cover gas, brake, steering and hand brake but not nitro, so the player's nitro
    // still gets through to this car.
    boosted->holdInputs(1, 0, 0, 0);
    vi->pressNitro();
    seconds(2);
    EXPECT_GT(boosted->speed(), plain->speed() * 1.3f);
}

TEST_F(VehicleTest, EngineSoundFollowsRevsAndVolume) {
    ground();
    VehicleController* v = car();
    auto* audio = v->gameObject().addComponent<FakeAudio>();
    v->engineSound = audio;
    v->engineVolume = 0.7f;
    steps(5);
    EXPECT_NEAR(audio->pitch, v->idlePitch, 0.05f);
    EXPECT_FLOAT_EQ(audio->volume, 0.7f);
    v->holdInputs(1, 0, 0, 0);
    seconds(1);
    EXPECT_GT(audio->pitch, v->idlePitch + 0.3f);
    EXPECT_FLOAT_EQ(audio->pitch, v->enginePitch());
    // Passing true switches the engine off here, as the silence one step later shows, although the
    // gas is still held.
    v->killOrStartEngine(true);
    steps(1);
    EXPECT_FLOAT_EQ(audio->volume, 0.0f);
}

TEST_F(VehicleTest, WheelVisualsFollowTheWheels) {
    ground();
    GameObject* g = GameObject::create("Car");
    g->transform().setPosition(Vec3(0, 1, 0));
    auto* v = g->addComponent<VehicleController>();
    v->wheels.resize(4);
    // Front left, front right, rear left, rear right: x points right and z forward. The loop
    // relies on this order to steer the first two wheels and drive the last two.
    const Vec3 at[4] = {{-0.8f, -0.1f, 1.3f}, {0.8f, -0.1f, 1.3f}, {-0.8f, -0.1f, -1.3f}, {0.8f, -0.1f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
        v->wheels[size_t(i)].position = at[i];
        v->wheels[size_t(i)].steer = i < 2;
        v->wheels[size_t(i)].drive = i >= 2;
        v->wheels[size_t(i)].visual = &GameObject::create("W" + std::to_string(i), &g->transform())->transform();
    }
    seconds(1);
    Transform* fl = v->wheels[0].visual.get();
    EXPECT_NEAR(fl->position().y, v->wheels[0].radius, 0.03f) << "wheel centre one radius above the road";
    // Posing the visuals between steps leaves the wheels' contact as the physics found it.
    EXPECT_TRUE(v->isGrounded());
    for (int i = 0; i < 4; ++i) {
        const WheelState w = v->wheelState(i);
        EXPECT_TRUE(w.grounded) << "wheel " << i;
        EXPECT_GT(w.compression, 0.0f) << "wheel " << i << " carries the car";
        EXPECT_NEAR(w.contactPoint.y, 0.0f, 0.05f) << "wheel " << i;
    }
    v->holdInputs(0, 0, 1, 0);
    seconds(0.5f);
    Vec3 f = fl->forward();
    EXPECT_GT(f.x, 0.3f) << "front wheel turned right";
}

// Runs a fixed drive in an engine of its own, which is gone on return, so nothing carries over to
// the next run. Inputs change at frame numbers, not at clock times, and each setting holds until
// the next. The first 50 frames let the car settle on its wheels.
float driveScript(Vec3& endPos) {
    Engine e;
    registerVehicleTypes();
    GameObject* g = GameObject::create("Ground");
    g->transform().setPosition(Vec3(0, -0.5f, 0));
    g->addComponent<BoxCollider>()->setSize(Vec3(1000, 1, 1000));
    GameObject* c = GameObject::create("Car");
    c->transform().setPosition(Vec3(0, 1, 0));
    auto* v = c->addComponent<VehicleController>();
    for (int i = 0; i < 400; ++i) {
        if (i == 50) v->holdInputs(1, 0, 0, 0);
        if (i == 150) v->holdInputs(1, 0, 0.6f, 0);
        if (i == 250) v->holdInputs(0.5f, 0, -0.4f, 0.3f);
        e.step(1.0f / 60);
    }
    endPos = c->transform().position();
    return c->transform().eulerAngles().y;
}

TEST(VehicleDeterminism, SameInputsFromTheSameStartEndAtTheSamePose) {
    Vec3 a, b;
    const float yawA = driveScript(a);
    const float yawB = driveScript(b);
    // Compared for exact equality, since even a tiny difference would mean that something besides
    // the inputs affects the run.
    EXPECT_EQ(a, b);
    EXPECT_EQ(yawA, yawB);
    // Two cars that never moved would also match, so the distance from the origin is checked as
    // well.
    EXPECT_GT(glm::length(a), 30.0f) << "it did drive";
}

} // namespace
