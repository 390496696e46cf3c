// The vehicle's scripted sequences: spline rides with their cameras and flags, speed limits,
// collapsing tracks, the landing fade, the balloon basket.
#include <glm/geometric.hpp>

#include "engine/anim/animator.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/track/animate_track.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::AnimateTrack;

// Where the test's triggers stand: away from the vehicle, which meets each only through Enter.
const Vec3 kAway(0, -500, 0);

// Shared stage for the ride tests: a vehicle with a hidden trail, a camera rig, and a level
// holding the camera points. Tests call Enter on triggers directly, then step frames to let the
// delayed effects happen.
class Rides : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        car = vehicle();
        GameObject* trail = GameObject::create("Trail", &car->transform());
        // 0.13 is the resting trail time. A ride raises it to 0.75, and the camera hand-over test
        // expects 0.13 again afterwards.
        trail->addComponent<TrailRenderer>()->time = 0.13f;
        trail->setActive(false);
        // The camera rig: the kit camera on the root, the camera (with its shake) below it.
        GameObject* rig = GameObject::create("CameraRig");
        ms->Camera = rig->addComponent<ChaseCamera>();
        GameObject* mcam = GameObject::create("Main Camera", &rig->transform());
        // Starts disabled so that the collapse test can tell when the shake is switched on.
        mcam->addComponent<Animator>()->setEnabled(false);
        ms->Mcamera = mcam;
        ms->Camera->setTarget(car);
        level = GameObject::create("Level 20");
        // The two camera points lie on opposite sides, at x = 40 and x = -40, so a ride that picks
        // the wrong one is 80 units off.
        GameObject::create("SpiralCameraPosition", &level->transform())->transform().setPosition(Vec3(40, 10, 0));
        GameObject::create("SpiralCameraPosition1", &level->transform())->transform().setPosition(Vec3(-40, 10, 0));
        // The list must be longer than 20 before entry 20 is written.
        ms->GameThings.resize(30);
        ms->GameThings[20].Obj = level;
    }

    // A ride trigger with its path (`points` in world space), far from where the ride takes the
    // vehicle, so the vehicle meets it once.
    GameObject* ride(const std::string& tag, std::vector<Vec3> points = {Vec3(0), Vec3(0, 0, 20), Vec3(0, 0, 40)}) {
        GameObject* t = triggerBox("Ride", tag, kAway);
        auto* path = t->addComponent<SplinePath>();
        // Path points are stored relative to the trigger, which stands at kAway. World point (0,
        // 0, 20) becomes (0, 500, 20), which lands back at the intended place. Only the position
        // is taken off, so the trigger must have no rotation or scale.
        for (Vec3& p : points) p -= t->transform().position();
        path->points = std::move(points);
        t->addComponent<SplineFollower>();
        return t;
    }
    // Reads the follower through the path, so it also depends on the two being linked, not merely
    // on the component being present.
    SplineFollower* followerOf(GameObject* t) { return t->getComponent<SplinePath>()->follower(0); }
    Rigidbody* body() { return car->getComponent<Rigidbody>(); }
    GameObject* trail() { return &car->transform().find("Trail")->gameObject(); }

    GameObject* car = nullptr;
    GameObject* level = nullptr;
};

// Runs the four ride kinds one after another on the same vehicle. The state at entry is checked
// before any frame passes, then the ride is stepped to its end and everything it borrowed must be
// given back.
TEST_F(Rides, EachRideTakesItsTimeAndHandsTheVehicleBack) {
    struct Case {
        const char* tag;
        float seconds;
        bool frozen, holdYaw;
        const char* cameraAt;
        Vec3 push;   // velocity change at the end (the fixture's body weighs 1 kg)
    } cases[] = {{"splineFollow", 1 / 0.075f, true, false, "SpiralCameraPosition", Vec3(0)},
                 {"splineFollow_Level5", 1 / 0.075f, false, true, "SpiralCameraPosition", Vec3(0, 0, -10000)},
                 {"splineFollow_Level5_1", 4, false, false, "SpiralCameraPosition1", Vec3(10000, 0, 0)},
                 {"splineFollow_Level8", 4, false, true, "SpiralCameraPosition", Vec3(0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The vehicle is shared between rows, so the 10000 push left by one ride would otherwise
        // spoil the speed check of the next.
        body()->setConstraints(RigidbodyConstraints::None);
        body()->setVelocity(Vec3(0));
        // A ride that holds the yaw at -180 faces along -Z: its path goes that way.
        const float dir = c.holdYaw ? -1.0f : 1.0f;
        GameObject* t = ride(c.tag, {Vec3(0), Vec3(0, 0, 20 * dir), Vec3(0, 0, 40 * dir)});
        dc->Enter(t);
        EXPECT_TRUE(dc->isSplineEnable);
        EXPECT_EQ(dc->isSplineEnable_loop, c.holdYaw);
        // Comparing the two booleans checks both directions: a frozen ride must freeze everything,
        // and the others must not.
        EXPECT_EQ(body()->constraints() == RigidbodyConstraints::FreezeAll, c.frozen);
        EXPECT_TRUE(trail()->activeSelf());
        EXPECT_FLOAT_EQ(trail()->getComponent<TrailRenderer>()->time, 0.75f);
        EXPECT_EQ(ms->Camera->target.get(), nullptr) << "the kit camera lets go during the ride";
        EXPECT_EQ(glm::length(ms->Camera->transform().position() - level->transform().find(c.cameraAt)->position()), 0.0f);
        EXPECT_EQ(followerOf(t)->target.get(), &car->transform());
        // The cap of 2000 frames is about 33 s at 60 frames a second, well above the longest ride
        // of 13.3 s (800 frames). A ride that never ends then fails the time check instead of
        // hanging.
        int n = 0;
        while (dc->isSplineEnable && n < 2000) frames(1), ++n;
        EXPECT_NEAR(float(n) / 60.0f, c.seconds, 2.0f / 60.0f);
        EXPECT_FALSE(dc->isSplineEnable_loop);
        EXPECT_EQ(followerOf(t)->target.get(), nullptr);
        EXPECT_EQ(ms->Camera->target.get(), &car->transform());
        EXPECT_EQ(body()->constraints(), RigidbodyConstraints::None);
        EXPECT_FALSE(trail()->activeSelf());
        // A frozen ride leaves at rest; the others with the path's own speed (40 m over the ride),
        // and the push of their kind on top.
        const Vec3 pathVelocity = c.frozen ? Vec3(0) : Vec3(0, 0, 40.0f * dir / c.seconds);
        // For splineFollow_Level5 the path gives -40 / 13.33 = -3 along Z, and the push makes it
        // -10003. For splineFollow_Level8 it is only -40 / 4 = -10.
        const Vec3 v = body()->velocity(), want = pathVelocity + c.push / body()->mass();
        EXPECT_LT(glm::length(v - want), 0.3f) << v.x << " " << v.y << " " << v.z;
        destroyImmediate(t);
    }
}

TEST_F(Rides, APercentagePastTheEndEndsTheRideOnTheNextFrame) {
    GameObject* t = ride("splineFollow_Level8");
    dc->Enter(t);
    frames(3);
    ASSERT_TRUE(dc->isSplineEnable);
    // 1.4 is clamped to 1.0 by the setter, which does not end the ride itself. The flag stays set
    // until the next frame sees the end.
    followerOf(t)->setPercentage(1.4f);
    EXPECT_FLOAT_EQ(followerOf(t)->percentage, 1.0f) << "the path keeps it at its end";
    EXPECT_TRUE(dc->isSplineEnable);
    frames(1);
    EXPECT_FALSE(dc->isSplineEnable);
}

TEST_F(Rides, ALoopRideHoldsTheYawAtMinus180AndFreesItAfter) {
    for (const char* tag : {"splineFollow_Level5", "splineFollow_Level8"}) {
        SCOPED_TRACE(tag);
        // A path that swings sideways and turns the rider with it.
        GameObject* t = ride(tag, {Vec3(0), Vec3(15, 0, -10), Vec3(20, 5, -30), Vec3(0, 0, -50)});
        // Lets the follower turn the vehicle along the curve, so the yaw hold has something to
        // override on each frame.
        followerOf(t)->rotateToTangent = true;
        car->transform().setRotation(quatFromEuler(Vec3(0, 40, 0)));
        dc->Enter(t);
        int checked = 0;
        while (dc->isSplineEnable) {
            frames(1);
            // The frame that ends the ride also releases the yaw, so it is left out of the check.
            if (!dc->isSplineEnable) break;
            // A yaw of -180 reads back as 180 here.
            EXPECT_NEAR(car->transform().eulerAngles().y, 180.0f, 0.01f);
            ++checked;
        }
        // Guards against a ride that ends at once and passes with nothing checked. Even the 4 s
        // ride gives about 240 frames.
        EXPECT_GT(checked, 100);
        car->transform().setRotation(quatFromEuler(Vec3(0, 30, 0)));
        frames(2);
        EXPECT_NEAR(car->transform().eulerAngles().y, 30.0f, 0.5f) << "free again after the ride";
        destroyImmediate(t);
    }
}

TEST_F(Rides, RideCamerasHandOverAndTheEndPushesTheVehicleOut) {
    auto* at = GameObject::create("AnimateTrack")->addComponent<AnimateTrack>();
    std::vector<GameObject*> cams;
    for (int i = 0; i < 4; ++i) {
        cams.push_back(GameObject::create("RideCamera " + std::to_string(i)));
        cams.back()->setActive(false);
        at->spiralCameraFollows.push_back(cams.back());
    }
    // One digit per camera in list order, so "0100" means that only the second is on. Comparing
    // the whole string also catches a camera that was left on.
    auto shown = [&] {
        std::string s;
        for (GameObject* c : cams) s += c->activeSelf() ? '1' : '0';
        return s;
    };
    auto* vc = car->getComponent<VehicleController>();
    dc->Enter(triggerBox("SpeedCut", "reduceSpeedNow", kAway));
    frames(1);
    EXPECT_FLOAT_EQ(vc->maxspeed, 100.0f);
    dc->Enter(ride("splineFollow"));
    // No frame is stepped first: the opening camera must be on as soon as Enter returns.
    EXPECT_EQ(shown(), "1000");
    const struct {
        const char* tag;
        const char* cameras;
    } steps[] = {{"enableCamera1", "0100"}, {"enableCamera2", "0010"}, {"enableCamera3", "0001"}, {"dissableAllCameras", "0000"}};
    for (const auto& s : steps) {
        dc->Enter(triggerBox(s.tag, s.tag, kAway));
        frames(1);
        EXPECT_EQ(shown(), s.cameras) << s.tag;
    }
    // Only a few frames have passed of a ride that lasts over 13 s, so it is the last switch, not
    // the path's end, that clears the flag.
    EXPECT_FALSE(dc->isSplineEnable) << "the last camera switch ends the camera look";
    EXPECT_EQ(body()->constraints(), RigidbodyConstraints::None);
    EXPECT_NEAR(body()->velocity().z, 35000.0f / body()->mass(), 0.5f) << "pushed out along +Z";
    EXPECT_FLOAT_EQ(vc->maxspeed, 180.0f);
    EXPECT_FLOAT_EQ(trail()->getComponent<TrailRenderer>()->time, 0.13f);
    // Lowered by hand because the last camera switch has already restored 180. Without this the
    // next trigger would have nothing to change.
    vc->maxspeed = 100;
    dc->Enter(triggerBox("SpeedBack", "rechangeSpeed", kAway));
    frames(1);
    EXPECT_FLOAT_EQ(vc->maxspeed, 180.0f);
}

TEST_F(Rides, ACollapseDropsItsPiecesAndShakesTheCameraExceptInLevel9) {
    for (int levelNo : {9, 5}) {
        SCOPED_TRACE(levelNo);
        DataStorage::current_level(levelNo);
        auto* shake = ms->Mcamera->getComponent<Animator>();
        shake->setEnabled(false);
        GameObject* stretch = triggerBox("Collapse", "destroyTracks", kAway);
        std::vector<GameObject*> pieces;
        for (int i = 0; i < 3; ++i) {
            GameObject* p = GameObject::create("Falling", &stretch->transform());
            // Pieces start with the box off, the mesh collider on and the body kinematic, the
            // reverse of what the collapse must leave, so each of the three changes shows.
            p->addComponent<BoxCollider>()->setEnabled(false);
            p->addComponent<MeshCollider>();
            p->addComponent<Rigidbody>()->setIsKinematic(true);
            pieces.push_back(p);
        }
        // The count is cumulative and the loop runs twice, so only the increase is compared. Level
        // 9 skips the shake but still vibrates.
        const int vibrations = PlatformRecord::current().vibrations;
        dc->Enter(stretch);
        frames(1);
        EXPECT_EQ(shake->enabled(), levelNo != 9);
        EXPECT_EQ(PlatformRecord::current().vibrations, vibrations + 1);
        for (GameObject* p : pieces) {
            EXPECT_TRUE(p->getComponent<BoxCollider>()->enabled());
            EXPECT_FALSE(p->getComponent<MeshCollider>()->enabled());
            EXPECT_FALSE(p->getComponent<Rigidbody>()->isKinematic());
        }
    }
}

TEST_F(Rides, TheLandingFadeShowsOnlyInLevels1And2) {
    GameObject* hook = GameObject::create("Hook");
    hook->setTag("chainCollider");
    hook->addComponent<Rigidbody>()->setUseGravity(false);
    hook->addComponent<BoxCollider>();
    // The landing is handled by a second DamageControl on the object tagged chainCollider, so
    // Enter is called on this one and not on the vehicle's.
    auto* chain = hook->addComponent<game::DamageControl>();
    ms->fadeLayer = GameObject::create("Fade");
    // Levels 0 and 3 sit on either side of the fading pair and catch a range check that is off by
    // one.
    for (auto [levelNo, fades] : {std::pair{1, true}, std::pair{2, true}, std::pair{3, false}, std::pair{0, false}}) {
        SCOPED_TRACE(levelNo);
        DataStorage::current_level(levelNo);
        ms->fadeLayer->setActive(false);
        chain->Enter(triggerBox("Landing", "planLandingPoint", kAway));
        frames(1);
        EXPECT_EQ(ms->fadeLayer->activeSelf(), fades);
    }
}

TEST_F(Rides, ATurnStraightensTheVehicleAndTheBalloonCarriesItAway) {
    car->transform().setRotation(quatFromEuler(Vec3(20, 70, 10)));
    dc->Enter(triggerBox("Straighten", "changeToRotZeroX", kAway));
    seconds(0.25f);
    const Vec3 e = car->transform().eulerAngles();
    EXPECT_NEAR(e.y, 70.0f, 0.1f);
    // Angles read back from 0 to 360, so a slight negative tilt appears near 360. Taking the
    // shorter way round turns 359.95 into 0.05.
    EXPECT_LT(std::min(e.x, 360 - e.x) + std::min(e.z, 360 - e.z), 0.1f);

    GameObject* balloon = GameObject::create("Balloon");
    balloon->transform().setPosition(Vec3(5, 0, 0));
    GameObject* basket = triggerBox("Basket", "balloonBasket", kAway);
    basket->transform().setParent(&balloon->transform(), false);
    // Set above 80 so that the drop on entering the basket is visible.
    ms->Camera->setMaximumFieldOfView(110);
    dc->Enter(basket);
    frames(1);
    // The vehicle is attached to the trigger's parent, not to the trigger, so it moves along when
    // the balloon does.
    EXPECT_EQ(car->transform().parent(), &balloon->transform());
    EXPECT_EQ(body()->constraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_FLOAT_EQ(ms->Camera->maximumFieldOfView(), 80.0f);
    // With the frame already stepped this makes about 0.92 s, just short of the 1 s wait.
    seconds(0.9f);
    EXPECT_EQ(balloon->transform().localPosition(), Vec3(5, 0, 0)) << "it waits 1 s";
    seconds(7.0f);
    EXPECT_LT(glm::length(balloon->transform().localPosition() - Vec3(-85.27f, 40, 200)), 0.01f);
}

} // namespace
