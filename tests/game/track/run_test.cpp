// The track's behaviours in a real run of an installed level: the generated level and vehicle carry
// them, and they reach the gameplay controller of the "GamePlay" scene.
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/direction_arrow.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using namespace gptest;

// Each visited object overwrites found, so the result depends on the walk ending at the first
// match, where the callback returns true. If it went on, the next object with another name would
// put found back to nullptr. A tree without the name gives nullptr.
GameObject* findUnder(GameObject& root, const std::string& name) {
    GameObject* found = nullptr;
    root.visit([&](GameObject& g) { return (found = g.name() == name ? &g : nullptr) != nullptr; });
    return found;
}

TEST_F(GameplayTest, InARunTheArrowCheckpointFallZoneAndFinishReachTheController) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);
    GameObject* car = ms()->Player.get();
    ASSERT_NE(car, nullptr);
    GameObject* level = ms()->GameThings[20].Obj.get();
    ASSERT_NE(level, nullptr);
    GameObject* cp = findUnder(*level, "CheckPoint 0");
    GameObject* fin = findUnder(*level, "Finish");
    ASSERT_TRUE(cp && fin);
    // The checkpoint's first child is the respawn point expected below. It is taken now, while the
    // checkpoint is still active.
    GameObject* spawn = &cp->transform().child(0)->gameObject();
    auto* vc = car->getComponent<VehicleController>();

    gameSeconds(1.5f);
    GameObject* arrow = findUnder(*car, "DirectionArrow");
    ASSERT_NE(arrow, nullptr);
    auto* pointer = arrow->getComponent<game::CarDirectionArrowScript>();
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(pointer->target) << "the arrow found the level's waypoints";
    auto* handler = car->getComponent<game::DamageControl>();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->MagnetPuller.get(), &findUnder(*car, "MagnetPuller")->transform()) << "coins fly to the vehicle";

    // The vehicle is put into the trigger and the frames let physics report the contact, so the
    // whole chain from collider to controller is tested. The handler is not called directly.
    vc->resetTo(cp->transform().position(), cp->transform().rotation());
    frames(3);
    EXPECT_FALSE(cp->activeSelf()) << "taken once";
    EXPECT_EQ(ms()->PreviousCheckPoint.get(), &spawn->transform());

    // A fall below the track starts the controller's crash and respawn.
    GameObject* zone = findUnder(*level, "FallZone 0");
    ASSERT_NE(zone, nullptr);
    vc->resetTo(zone->transform().position(), zone->transform().rotation());
    frames(2);
    EXPECT_TRUE(car->getComponent<Rigidbody>()->isKinematic()) << "the controller's crash took the vehicle";

    // The finish follows two frames after the fall with no wait for the respawn, so the crossing
    // has to count although a crash has just begun.
    vc->resetTo(fin->transform().position(), fin->transform().rotation());
    frames(3);
    EXPECT_FALSE(fin->activeSelf());
    EXPECT_TRUE(DataStorage::level_complete);
    EXPECT_EQ(ms()->CampPos.get(), &fin->transform().child(0)->gameObject().transform()) << "the finish camera";
}

} // namespace
