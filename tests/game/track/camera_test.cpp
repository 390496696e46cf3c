// The gameplay camera: the view buttons over the vehicle's viewpoints, the rig's fixed, smooth-follow
// and orbit views with their settings and mode key, and the plain follower.
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/key_presses.hpp"
#include "game/track/camera/camera_control.hpp"
#include "game/track/camera/follow.hpp"
#include "game/track/camera/vehicle_camera_controller.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using namespace game;
using Mode = VehicleCameraController::Mode;

namespace {

// A vehicle stand-in whose children are viewpoints "View 0" … "View n-1".
GameObject* viewpoints(const char* name, int n) {
    GameObject* v = GameObject::create(name);
    for (int i = 0; i < n; ++i) {
        GameObject* c = GameObject::create("View " + std::to_string(i), &v->transform());
        c->transform().setLocalPosition(Vec3(0, 1, float(i)));
    }
    return v;
}

VehicleCameraController* rig(bool enabled = true) {
    GameObject* g = GameObject::create("ViewCamera");
    g->addComponent<Camera>();
    auto* r = g->addComponent<VehicleCameraController>();
    r->setEnabled(enabled);
    return r;
}

Transform* child(GameObject* v, int i) { return v->transform().child(i); }

void expectNear(const Vec3& got, const Vec3& want, float tol, const std::string& what) {
    EXPECT_NEAR(glm::distance(got, want), 0, tol) << what << ": got " << got.x << ", " << got.y << ", " << got.z;
}

} // namespace

class CameraTest : public GameplayTest {};

TEST_F(CameraTest, ViewButtonsStepThroughTheVehiclesViewpoints) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);
    GameObject* car = viewpoints("ThreeViews", 3);
    ms()->Player = car;
    VehicleCameraController* view = rig(false);
    view->mode = Mode::Fixed;
    auto* control = GameObject::create("CameraButtons")->addComponent<CameraControl>();
    control->camera_view = view;
    frames(1);
    // Start: smooth follow on viewpoint 0, and the rig switched on a moment later.
    EXPECT_EQ(control->viewedVehicle(), car);
    EXPECT_EQ(view->mode, Mode::SmoothFollow);
    EXPECT_EQ(view->target.get(), child(car, 0));
    frames(1);
    EXPECT_TRUE(view->enabled());

    struct Step {
        Mode mode;
        int viewpoint;
    };
    for (const Step s : {Step{Mode::Fixed, 1}, Step{Mode::Fixed, 2}, Step{Mode::SmoothFollow, 0}, Step{Mode::Fixed, 1}}) {
        control->ChangeView();
        EXPECT_EQ(view->mode, s.mode) << "viewpoint " << s.viewpoint;
        EXPECT_EQ(view->target.get(), child(car, s.viewpoint));
        EXPECT_EQ(control->viewIndex(), s.viewpoint);
    }
    // The reset re-applies the current viewpoint 1.5 s later.
    view->target = child(car, 2);
    view->mode = Mode::MouseOrbit;
    control->ResetCamera();
    gameSeconds(1.4f);
    EXPECT_EQ(view->target.get(), child(car, 2));
    gameSeconds(0.2f);
    EXPECT_EQ(view->mode, Mode::Fixed);
    EXPECT_EQ(view->target.get(), child(car, 1));
    EXPECT_EQ(control->viewIndex(), 1);

    // No passenger seat on this vehicle: only the flag changes.
    control->PickPassengerView();
    EXPECT_EQ(view->view_change, 1);
    EXPECT_EQ(view->target.get(), child(car, 1));

    // The vehicle replaced (a swap gate): the views follow the player's vehicle now driven, and the
    // index starts over when the new one has fewer viewpoints than the index.
    GameObject* bus = viewpoints("SevenViews", 7);
    ms()->Player = bus;
    destroy(car);
    frames(1);
    view->view_change = 0;
    control->PickPassengerView();
    EXPECT_EQ(view->view_change, 1);
    EXPECT_EQ(view->target.get(), child(bus, 6));
    EXPECT_EQ(view->mode, Mode::Fixed) << "the passenger view keeps the mode";
    for (int i = 0; i < 5; ++i) control->ChangeView();
    EXPECT_EQ(control->viewIndex(), 6);
    control->ChangeView();
    EXPECT_EQ(control->viewIndex(), 0);
    EXPECT_EQ(view->mode, Mode::SmoothFollow);
    EXPECT_EQ(view->target.get(), child(bus, 0));
}

TEST_F(CameraTest, FixedAndSmoothFollowViewsPlaceTheCameraByTheirSettings) {
    GameObject* car = viewpoints("Car", 2);
    VehicleCameraController* view = rig();
    Transform& cam = view->transform();
    view->smoothFollowSettings.followVelocity = false;
    view->target = child(car, 0);   // at (0, 1, 0), facing +Z
    frames(1);
    // Smooth follow: distance behind, height above, looking at part of the height above the target.
    const auto& s = view->smoothFollowSettings;
    EXPECT_FLOAT_EQ(s.distance, 10);
    EXPECT_FLOAT_EQ(s.height, 5);
    expectNear(cam.position(), Vec3(0, 6, -10), 1e-3f, "behind and above");
    expectNear(cam.forward(), glm::normalize(Vec3(0, 1 + 5 * 0.5f, 0) - Vec3(0, 6, -10)), 1e-3f, "looking at the target");

    // The target turns to face +X: the camera swings round over time, not at once.
    car->transform().setEulerAngles(Vec3(0, 90, 0));
    frames(1);
    EXPECT_GT(glm::distance(cam.position(), Vec3(-10, 6, 0)), 5.0f);
    seconds(4);
    expectNear(cam.position(), Vec3(-10, 6, 0), 0.05f, "swung behind");
    // It climbs after a target that rises, damped by heightDamping.
    car->transform().setPosition(Vec3(0, 10, 0));
    frames(1);
    EXPECT_LT(cam.position().y, 15.0f);
    seconds(5);
    EXPECT_NEAR(cam.position().y, 16, 0.05f);

    // Fixed: the camera takes the viewpoint's pose at once; with a point to watch it looks there.
    view->mode = Mode::Fixed;
    view->target = child(car, 1);
    frames(1);
    expectNear(cam.position(), child(car, 1)->position(), 1e-4f, "at the viewpoint");
    expectNear(cam.forward(), child(car, 1)->forward(), 1e-4f, "its heading");
    GameObject* mark = GameObject::create("Mark");
    mark->transform().setPosition(child(car, 1)->position() + Vec3(0, 0, 20));
    view->targetFixedPosition = &mark->transform();
    frames(1);
    expectNear(cam.forward(), Vec3(0, 0, 1), 1e-4f, "watching the mark");

    // Back to smooth follow: the view is there at once.
    view->mode = Mode::SmoothFollow;
    view->target = child(car, 0);
    car->transform().setEulerAngles(Vec3(0, 0, 0));
    frames(1);
    expectNear(cam.position(), child(car, 0)->position() + Vec3(0, 5, -10), 1e-3f, "switched at once");

    // Following the velocity: a target moving sideways is trailed along its track.
    view->smoothFollowSettings.followVelocity = true;
    auto* rb = car->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setVelocity(Vec3(10, 0, 0));
    seconds(4);
    const Vec3 offset = cam.position() - child(car, 0)->position();
    EXPECT_NEAR(offset.x, -10, 0.5f) << "behind along the way it moves";
    EXPECT_NEAR(offset.z, 0, 0.5f);
}

TEST_F(CameraTest, OrbitViewTurnsAndZoomsWithinItsLimits) {
    GameObject* car = viewpoints("Car", 1);
    VehicleCameraController* view = rig();
    view->mode = Mode::MouseOrbit;
    view->target = child(car, 0);
    frames(1);
    const Vec3 centre = child(car, 0)->position();
    EXPECT_NEAR(glm::distance(view->transform().position(), centre), view->orbitSettings.distance, 1e-3f);
    EXPECT_LT(view->transform().position().z, centre.z) << "starts behind the target";

    struct Case {
        float dx, dy, zoom;
        float yaw, pitch, distance;
    };
    // Speeds 5 and 2.5 degrees per unit, 10 m per zoom unit; pitch −20…80, distance 5…50.
    const Case cases[] = {
        {2, 0, 0, 10, 20, 10},
        {0, -8, 0, 10, 40, 10},
        {0, -100, 0, 10, 80, 10},
        {0, 100, 0, 10, -20, 10},
        {0, 0, 0.3f, 10, -20, 7},
        {0, 0, 10, 10, -20, 5},
        {0, 0, -10, 10, -20, 50},
    };
    for (const Case& c : cases) {
        view->Orbit(c.dx, c.dy);
        view->Zoom(c.zoom);
        frames(1);
        seconds(4);
        EXPECT_NEAR(view->orbitYaw(), c.yaw, 0.01f);
        EXPECT_NEAR(view->orbitPitch(), c.pitch, 0.01f);
        EXPECT_NEAR(view->orbitDistance(), c.distance, 0.01f);
        EXPECT_NEAR(glm::distance(view->transform().position(), centre), c.distance, 0.01f);
        expectNear(view->transform().forward(), glm::normalize(centre - view->transform().position()), 1e-3f, "looks at it");
    }
    // Damped: one frame after a zoom the camera is on its way.
    view->Zoom(4.5f);
    frames(1);
    EXPECT_GT(view->orbitDistance(), 5.0f);
    EXPECT_LT(view->orbitDistance(), 50.0f);
}

TEST_F(CameraTest, ModeKeyCyclesTheViews) {
    VehicleCameraController* view = rig();
    view->mode = Mode::Fixed;
    frames(1);
    for (Mode next : {Mode::SmoothFollow, Mode::MouseOrbit, Mode::Fixed}) {
        KeyPresses::press("c");
        frames(1);
        EXPECT_EQ(view->mode, next);
    }
    KeyPresses::press("V");
    frames(1);
    EXPECT_EQ(view->mode, Mode::Fixed) << "another key";
    view->changeCameraKey = "V";
    KeyPresses::press("V");
    frames(1);
    EXPECT_EQ(view->mode, Mode::SmoothFollow);
}

TEST_F(CameraTest, FollowKeepsTheObjectAtItsOffsetOnTheAxesItFollows) {
    GameObject* target = GameObject::create("Target");
    target->transform().setPosition(Vec3(10, 20, 30));
    struct Case {
        const char* what;
        bool x, y, z, smooth;
        float speed;
        Vec3 want;   // after one frame of 1/60 s, starting at (1, 2, 3)
    };
    const Case cases[] = {
        {"all axes", true, true, true, false, 0, Vec3(11, 22, 33)},
        {"only Y", false, true, false, false, 0, Vec3(1, 22, 3)},
        {"X and Z", true, false, true, false, 0, Vec3(11, 2, 33)},
        // A fifth of the way at 12 per second.
        {"smooth", true, true, true, true, 12, Vec3(1, 2, 3) + (Vec3(11, 22, 33) - Vec3(1, 2, 3)) * 0.2f},
        {"smooth, capped at the whole way", true, true, true, true, 600, Vec3(11, 22, 33)},
    };
    for (const Case& c : cases) {
        GameObject* g = GameObject::create(c.what);
        g->transform().setPosition(Vec3(1, 2, 3));
        auto* f = g->addComponent<Follow>();
        f->Target = &target->transform();
        f->Offset = Vec3(1, 2, 3);
        f->FollowX = c.x;
        f->FollowY = c.y;
        f->FollowZ = c.z;
        f->Smooth = c.smooth;
        f->Smoothspeed = c.speed;
        frames(1);
        expectNear(g->transform().position(), c.want, 1e-3f, c.what);
        destroy(g);
    }

    // ForceStop: still at level completion; without it the follower keeps going.
    GameObject* stopper = GameObject::create("Stopper");
    auto* stop = stopper->addComponent<Follow>();
    stop->Target = &target->transform();
    stop->ForceStop = true;
    GameObject* goer = GameObject::create("Goer");
    goer->addComponent<Follow>()->Target = &target->transform();
    frames(1);
    DataStorage::level_complete = true;
    target->transform().setPosition(Vec3(-5, 0, 0));
    frames(2);
    expectNear(stopper->transform().position(), Vec3(10, 20, 30), 1e-4f, "stopped");
    expectNear(goer->transform().position(), Vec3(-5, 0, 0), 1e-4f, "still following");
    DataStorage::level_complete = false;

    // No target and no gameplay controller: it stays where it is.
    GameObject* lone = GameObject::create("Lone");
    lone->transform().setPosition(Vec3(7, 7, 7));
    lone->addComponent<Follow>();
    frames(1);
    expectNear(lone->transform().position(), Vec3(7, 7, 7), 0, "no target");
}

} // namespace gptest
