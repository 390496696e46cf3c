// The race opponent on the loop rides: a ride takes it as long as it takes the player, in a lane of
// its own, and hands it back to its driver past the ride, moving along the way out.
#include <glm/geometric.hpp>

#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/modes/opponent_pace.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::OpponentPace;

// The rides stand away from the cars, which meet them only through the calls of the test.
const Vec3 kAway(0, -500, 0);

class RaceOpponent : public TrackTest {
protected:
    void SetUp() override {
        TrackTest::SetUp();
        car = vehicle(Vec3(-30, 0, 0));
        dc->animSpeed = 0.125f;
        // The opponent as the generator builds it: a tagged body, its chassis on a child, the
        // kit's AI driver on a route along +Z and its pace.
        opponent = GameObject::create("Opponent");
        opponent->setTag("Ai");
        opponent->transform().setPosition(kAway + Vec3(0.5f, 1, -2));
        opponent->addComponent<Rigidbody>()->setUseGravity(false);
        GameObject* chassis = GameObject::create("Chassis", &opponent->transform());
        chassis->addComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.9f, 4.2f));
        auto* vc = opponent->addComponent<VehicleController>();
        vc->usePlayerInput = false;
        GameObject* route = GameObject::create("Waypoints");
        auto* wpc = route->addComponent<WaypointContainer>();
        wpc->closedLoop = false;
        for (float z : {0.0f, 15.0f, 30.0f, 45.0f, 70.0f, 100.0f})
            GameObject::create("WP", &route->transform())->transform().setPosition(kAway + Vec3(0, 1, z));
        ai = opponent->addComponent<AIDriver>();
        ai->setRoute(wpc);
        ai->currentWaypoint = 1;
        pace = opponent->addComponent<OpponentPace>();
        pace->rideSpeed = 0.125f;
        frames(1);
    }

    // A ride trigger with its path, 1 m above a road along +Z from the trigger.
    GameObject* ride(const std::string& tag) {
        GameObject* t = triggerBox("Ride", tag, kAway);
        auto* path = t->addComponent<SplinePath>();
        path->points = {Vec3(0, 1, 0), Vec3(0, 6, 20), Vec3(0, 1, 40)};
        t->addComponent<SplineFollower>()->rotateToTangent = true;
        return t;
    }
    Rigidbody* opponentBody() { return opponent->getComponent<Rigidbody>(); }

    GameObject* car = nullptr;
    GameObject* opponent = nullptr;
    AIDriver* ai = nullptr;
    OpponentPace* pace = nullptr;
};

TEST_F(RaceOpponent, EachRideTakesTheOpponentAsLongAsThePlayer) {
    for (const char* tag : {"splineFollow", "splineFollow_Level5", "splineFollow_Level5_1", "splineFollow_Level8"}) {
        SCOPED_TRACE(tag);
        GameObject* t = ride(tag);
        SplinePath* path = t->getComponent<SplinePath>();
        opponent->transform().setPositionAndRotation(kAway + Vec3(0.5f, 1, -2), Quat(1, 0, 0, 0));
        ai->currentWaypoint = 1;
        dc->Enter(t);
        pace->onTriggerEnter(*t->getComponent<Collider>());
        ASSERT_TRUE(dc->isSplineEnable);
        ASSERT_TRUE(pace->riding());
        EXPECT_TRUE(opponentBody()->isKinematic()) << "carried, not driven";
        int playerFrames = 0, opponentFrames = 0;
        bool halfway = false;
        for (int n = 1; n < 2000 && (dc->isSplineEnable || pace->riding()); ++n) {
            frames(1);
            if (dc->isSplineEnable) playerFrames = n;
            if (pace->riding()) opponentFrames = n;
            if (!halfway && pace->riding() && opponent->transform().position().z > kAway.z + 20) {
                halfway = true;
                // Over the path's crest, beside the line the player rides on.
                EXPECT_GT(opponent->transform().position().y, kAway.y + 4.0f);
                EXPECT_NEAR(std::fabs(opponent->transform().position().x - path->evaluate(0.5f).x), 2.2f, 0.3f);
                EXPECT_EQ(ai->targetSpeed, 0.0f) << "hands off the pedals while carried";
            }
        }
        EXPECT_TRUE(halfway) << "the opponent rode over the path";
        EXPECT_NEAR(float(opponentFrames), float(playerFrames), 3.0f) << "as long as the player's ride";
        // Handed back past the ride, moving out along the path, its driver heading further on.
        const Vec3 end = path->evaluate(1);
        EXPECT_FALSE(opponentBody()->isKinematic());
        EXPECT_NEAR(opponent->transform().position().z, end.z, 1.5f);
        EXPECT_GT(opponentBody()->velocity().z, 5.0f);
        ASSERT_GE(ai->currentWaypoint, 3);
        EXPECT_GT(ai->waypoints()[size_t(ai->currentWaypoint)]->position().z, opponent->transform().position().z);
        frames(3);
        EXPECT_GT(ai->targetSpeed, 0.0f) << "driven again";
        destroyImmediate(t);
        frames(1);
    }
}

TEST_F(RaceOpponent, OnlyARideTriggerWithAPathTakesTheOpponent) {
    GameObject* speedCut = triggerBox("SpeedCut", "reduceSpeedNow", kAway);
    pace->onTriggerEnter(*speedCut->getComponent<Collider>());
    EXPECT_FALSE(pace->riding());
    GameObject* bare = triggerBox("Ride", "splineFollow", kAway);   // no path to follow
    pace->onTriggerEnter(*bare->getComponent<Collider>());
    EXPECT_FALSE(pace->riding());
    EXPECT_FALSE(opponentBody()->isKinematic());
}

} // namespace
