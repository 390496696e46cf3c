// The chase camera: trails its target, sits at the fixed point in fixed mode, widens its view with
// speed, takes a vehicle's camera configuration and stays put without a target.
#include "vehicle_test_support.hpp"

using namespace engine;
using namespace vehtest;

namespace {

class CameraTest : public VehicleTest {
protected:
    // The real view angle is written to a FakeCamera on the same object, kept in lens so that
    // tests can compare what the chase camera computes with what it passes on.
    ChaseCamera* camera() {
        GameObject* g = GameObject::create("Camera");
        auto* cam = g->addComponent<ChaseCamera>();
        lens = g->addComponent<FakeCamera>();
        cam->cameraComponent = lens;
        return cam;
    }
    FakeCamera* lens = nullptr;
};

TEST_F(CameraTest, TrailsBehindAndAboveLookingAtTheTarget) {
    ground();
    VehicleController* v = car();
    ChaseCamera* cam = camera();
    cam->setTargetVehicle(v);
    // A curve under power followed by braking gives the camera both a turn and a change of speed
    // to recover from before it is measured.
    v->holdInputs(1, 0, 0.4f, 0);
    seconds(4);
    v->holdInputs(0, 1, 0, 0);
    seconds(4);   // settle
    const Vec3 tp = v->transform().position();
    const Vec3 cp = cam->transform().position();
    Vec3 back = -v->transform().forward();
    // Height is compared on its own, so both vectors are flattened and the distance and direction
    // checks concern the ground plane only.
    back.y = 0;
    Vec3 offset = cp - tp;
    EXPECT_NEAR(offset.y, cam->settings.height, 0.2f);
    offset.y = 0;
    EXPECT_NEAR(glm::length(offset), cam->settings.distance, 0.3f);
    // A dot product above 0.97 allows about 14 degrees off straight behind; the 0.999 for the aim
    // below allows under 3.
    EXPECT_GT(glm::dot(glm::normalize(offset), glm::normalize(back)), 0.97f);
    const Vec3 look = glm::normalize(tp + Vec3(0, cam->settings.lookHeight, 0) - cp);
    EXPECT_GT(glm::dot(cam->transform().forward(), look), 0.999f);
}

TEST_F(CameraTest, FixedModeSitsAtTheFixedPointAndWatches) {
    ground();
    VehicleController* v = car();
    ChaseCamera* cam = camera();
    cam->setTargetVehicle(v);
    // Nobody assigns a fixed point here: one must exist once the camera has its target, and the
    // test then moves it.
    ASSERT_TRUE(cam->fixedPoint);
    EXPECT_NE(GameObject::find("CameraFixedPoint"), nullptr);
    cam->fixedPoint->setPosition(Vec3(20, 10, 40));
    cam->setFixed();
    v->holdInputs(1, 0, 0, 0);
    seconds(2);
    // Exact equality, because in fixed mode the camera must sit on the point and only turn, even
    // as the car drives off.
    EXPECT_EQ(cam->transform().position(), Vec3(20, 10, 40));
    const Vec3 look = glm::normalize(v->transform().position() + Vec3(0, 1, 0) - Vec3(20, 10, 40));
    EXPECT_GT(glm::dot(cam->transform().forward(), look), 0.999f);
    cam->setThirdPerson();
    seconds(3);
    EXPECT_LT(glm::length(cam->transform().position() - v->transform().position()), 10.0f);
}

TEST_F(CameraTest, ViewWidensWithSpeedUpToTheMaximum) {
    ground();
    VehicleController* v = car();
    ChaseCamera* cam = camera();
    cam->setTargetVehicle(v);
    steps(2);
    EXPECT_NEAR(lens->fieldOfView, cam->settings.minimumFieldOfView, 0.5f);
    cam->setMaximumFieldOfView(110);
    v->holdInputs(1, 0, 0, 0);
    seconds(9);   // at the 180 km/h top speed
    EXPECT_NEAR(cam->fieldOfView(), 110.0f, 1.0f);
    EXPECT_FLOAT_EQ(lens->fieldOfView, cam->fieldOfView());
    // The car is still at full speed, so the view has to narrow to the new limit by itself.
    cam->setMaximumFieldOfView(80);
    seconds(2);
    EXPECT_NEAR(lens->fieldOfView, 80.0f, 1.0f);
}

TEST_F(CameraTest, TakesTheVehiclesConfigurationAndHoldsStillWithoutTarget) {
    ground();
    VehicleController* v = car();
    v->cameraSettings.distance = 9;
    v->cameraSettings.height = 4;
    ChaseCamera* cam = camera();
    cam->setTargetVehicle(v);
    // The vehicle's values reach the camera's own settings through this call, which is why the 9
    // is checked after it.
    cam->applyTargetSettings();
    EXPECT_FLOAT_EQ(cam->settings.distance, 9.0f);
    seconds(1);
    EXPECT_NEAR(cam->transform().position().y - v->transform().position().y, 4.0f, 0.2f);
    cam->clearTarget();
    // Taken after the target is cleared; the car then drives away, and any following left over
    // would show as a difference.
    const Vec3 p = cam->transform().position();
    v->holdInputs(1, 0, 0, 0);
    seconds(1);
    EXPECT_EQ(cam->transform().position(), p);
}

} // namespace
