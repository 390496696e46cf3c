// A parking bay in a running level: rolling through shows the brake hint only; a standstill fills the
// bar over three seconds wherever in the bay and however turned; moving again starts it over.
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "game/modes/parking_controller.hpp"
#include "game/modes/parking_ui.hpp"
#include "game/track/finish_trigger.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::ParkingController;
using game::ParkingUI;

class Parking : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        startRun(2, 20, 0);
        ms()->StartGameNow();
        gameSeconds(10);   // the controls are the player's
        // A parking level has no finish line (whose trigger claims the completion camera every frame).
        for (auto* f : GameObject::findObjectsOfType<game::FinishTrigger>()) f->gameObject().setActive(false);
        GameObject* g = GameObject::create("TestBay");
        g->transform().setPosition(Vec3(0, -500, 0));   // far from the car: only the stays a test makes count
        bay = g->addComponent<ParkingController>();
        bay->FinishPos = &GameObject::create("BayCamera")->transform();
        panel = ms()->CanvasObj.ParkingUI.get();
        ASSERT_NE(panel, nullptr);
        ui = panel->getComponent<ParkingUI>();
        ASSERT_NE(ui, nullptr);
        body = ms()->Player->getComponent<Rigidbody>();
        for (Collider* c : ms()->Player->getComponentsInChildren<Collider>())
            if (!c->isTrigger()) part = c;
        ASSERT_NE(part, nullptr);
    }
    // One frame of the car inside the bay at `speed` m/s.
    void stay(float speed) {
        body->setVelocity(Vec3(0, 0, speed));
        bay->onTriggerStay(*part);
        frames(1);
    }
    void stayFor(float seconds, float speed) {
        for (int i = 0; i < int(std::round(seconds * 60)); ++i) stay(speed);
    }
    ParkingController* bay = nullptr;
    GameObject* panel = nullptr;
    ParkingUI* ui = nullptr;
    Rigidbody* body = nullptr;
    Collider* part = nullptr;
};

TEST_F(Parking, RollingThroughAtSpeedShowsOnlyTheBrakeHint) {
    stayFor(1.0f, 8.0f);
    EXPECT_TRUE(ms()->applyBrakesDialog->activeSelf());
    EXPECT_TRUE(ms()->handbrakeBtn->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    bay->onTriggerExit(*part);
    EXPECT_FALSE(ms()->applyBrakesDialog->activeSelf()) << "leaving the bay takes the hint away";
    EXPECT_FALSE(DataStorage::level_complete);
}

TEST_F(Parking, AStopOfLessThanThreeSecondsThenCreepingStartsTheCountOver) {
    stayFor(2.9f, 0.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(ms()->applyBrakesDialog->activeSelf());
    EXPECT_EQ(ms()->CampPos.get(), bay->FinishPos.get()) << "the bay's camera is the completion camera";
    EXPECT_NEAR(ui->LoadingBar->fillAmount(), 2.9f / 3.0f, 0.02f);
    stay(1.5f);   // creeping forward
    EXPECT_FALSE(panel->activeSelf());
    stayFor(2.9f, 0.0f);
    EXPECT_FALSE(DataStorage::level_complete) << "the count started again from nothing";
    EXPECT_NEAR(ui->fillValue, 2.9f / 3.0f, 0.02f);
    stayFor(0.2f, 0.0f);
    EXPECT_TRUE(DataStorage::level_complete);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(bay->gameObject().activeSelf()) << "the bay that completed the level is put away";
    gameSeconds(5.1f);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelCompleteScreen));
}

TEST_F(Parking, AnyStandstillInsideTheBayCountsWhateverThePlaceOrHeading) {
    // The rule asks only for stillness inside the volume: the pose in it does not matter.
    struct Pose {
        Vec3 offset;
        float yaw;
    } poses[] = {{Vec3(0), 0}, {Vec3(1.8f, 0, 3), 90}, {Vec3(-2, 0, -3.5f), 200}};
    for (const Pose& p : poses) {
        SCOPED_TRACE("yaw " + std::to_string(p.yaw));
        DataStorage::level_complete = false;
        bay->gameObject().setActive(true);
        ms()->Player->transform().setPositionAndRotation(ms()->Player->transform().position() + p.offset,
                                                         quatFromEuler(Vec3(0, p.yaw, 0)));
        stayFor(3.1f, 0.0f);
        EXPECT_TRUE(DataStorage::level_complete);
    }
}

} // namespace gptest
