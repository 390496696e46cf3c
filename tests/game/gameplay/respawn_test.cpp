// Falls, crashes and second chances in a real run: the free respawn, the failed second fall and its
// offer, falls while the run is frozen, the respawn button, the time extension and the crash scale.
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

namespace {

class RespawnTest : public GameplayTest {
protected:
    // A run of the first installed jungle level, the clock going (the objective panel holds it).
    void startDrivingRun(int vehicle = 0) {
        startRun(2, 20, vehicle);
        ASSERT_NE(ms(), nullptr);
        ASSERT_TRUE(ms()->Player) << "the run loads the player's vehicle";
        ASSERT_TRUE(ms()->PreviousCheckPoint) << "the run knows its respawn point";
        Time::setTimeScale(1);
    }
    void fall() {
        ms()->isCarCrash = true;
        ms()->ReSpawnByVideo();
    }
    float distanceToRespawnPoint() {
        return glm::length(ms()->Player->transform().position() - ms()->PreviousCheckPoint->position());
    }
};

} // namespace

// The first fall costs nothing: crash, respawn at the checkpoint about 3.1 s later, no fail panel.
// The second one respawns too and fails the run 1.5 s later with the fall's hint and the offer.
TEST_F(RespawnTest, FirstFallRespawnsFreeSecondFailsWithOffer) {
    setSetting("ads.loadLatencySeconds", Value(0.0));
    auto* ads = GameObject::create("AdsManagerWrapper")->addComponent<game::AdsManagerWrapper>();
    ads->initialize(true);
    frames(2);
    startDrivingRun();
    ASSERT_TRUE(stepUntil([&] { return ads->InitSucceded; }, 400));
    frames(1);

    ms()->Player->transform().setPosition(ms()->PreviousCheckPoint->position() + Vec3(0, -40, 30));
    fall();
    gameSeconds(0.5f);
    fall();   // a second report of the same fall joins the crash under way
    gameSeconds(0.55f);
    EXPECT_TRUE(shown(ms()->crashImage));
    gameSeconds(2.0f);   // 3.05 s after the fall
    EXPECT_FALSE(shown(ms()->crashImage));
    EXPECT_EQ(ms()->reSpawnCount, 0);
    gameSeconds(0.1f);   // 3.15 s
    EXPECT_EQ(ms()->reSpawnCount, 1);
    EXPECT_LT(distanceToRespawnPoint(), 0.5f);
    EXPECT_FALSE(DataStorage::Level_Fail);
    EXPECT_FALSE(ms()->playerBody()->isKinematic());
    EXPECT_NEAR(ms()->Player->transform().localScale().x, 0.7f, 1e-4f);
    gameSeconds(2.0f);
    EXPECT_FALSE(shown(ms()->CanvasObj.LevelFailScreen)) << "one fall, one free respawn";

    fall();
    gameSeconds(3.15f);
    EXPECT_FALSE(shown(ms()->CanvasObj.LevelFailScreen)) << "respawned first";
    EXPECT_LT(distanceToRespawnPoint(), 0.5f);
    gameSeconds(1.5f);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelFailScreen));
    EXPECT_TRUE(shown(ms()->CanvasObj.failGuid[2]));
    EXPECT_FALSE(shown(ms()->CanvasObj.failGuid[0]));
    EXPECT_TRUE(DataStorage::Level_Fail);
    ASSERT_TRUE(ads->_rewardInter->isAvailable());
    ASSERT_TRUE(ads->RewardPanelfail) << "the scene hands its countdown panels to the ad manager";
    EXPECT_TRUE(shown(ads->RewardPanelfail)) << "the second-chance countdown";
}

// While the more-time offer holds the run, a fall starts no crash; the extension restarts the clock at
// 02:00 and the completion shows the level's time plus the used part of the extension.
TEST_F(RespawnTest, FrozenRunIgnoresFallsAndExtensionCountsInTimeUsed) {
    startDrivingRun();
    const float built = ms()->Player->transform().localScale().x;
    const float own = float(ms()->GameThings.at(20).Time);
    game::TimeSystem::Reset();
    game::TimeSystem::SetTime(own);
    ms()->TimeRewardedPanel();
    EXPECT_TRUE(DataStorage::Level_Fail);
    EXPECT_TRUE(shown(ms()->CanvasObj.WatchVideoScreen));
    EXPECT_TRUE(ms()->playerBody()->isKinematic());
    fall();
    gameSeconds(3.5f);
    EXPECT_FALSE(shown(ms()->crashImage));
    EXPECT_EQ(ms()->reSpawnCount, 0);
    EXPECT_NEAR(ms()->Player->transform().localScale().x, built, 1e-4f) << "no shrink";

    game::TimeSystem::time = 0;   // the level's own time ran out
    ms()->GetMoreTime();
    EXPECT_EQ(game::TimeSystem::format(game::TimeSystem::time), "02:00");
    EXPECT_FALSE(DataStorage::Level_Fail);
    EXPECT_FALSE(shown(ms()->CanvasObj.WatchVideoScreen));
    EXPECT_FALSE(ms()->playerBody()->isKinematic());
    game::TimeSystem::time = 100;   // 20 s of the extension used
    ms()->OnLevelComplete(0);
    EXPECT_EQ(ms()->CanvasObj.LCTimeText->text, game::TimeSystem::format(own + 20));
}

// The respawn button puts the vehicle back on the checkpoint without counting as a respawn.
TEST_F(RespawnTest, RespawnButtonNeverCounts) {
    startDrivingRun();
    for (int i = 0; i < 10; ++i) {
        ms()->Player->transform().setPosition(ms()->PreviousCheckPoint->position() + Vec3(5, 2, 5));
        ms()->GpRespawnBtn();
        EXPECT_TRUE(ms()->playerBody()->isKinematic());
        gameSeconds(0.25f);
        EXPECT_LT(distanceToRespawnPoint(), 0.5f);
    }
    EXPECT_EQ(ms()->reSpawnCount, 0);
    EXPECT_FALSE(ms()->playerBody()->isKinematic());
}

// Vehicles 3 and 4 come back from a crash at full size, the others at 0.7.
TEST_F(RespawnTest, CrashRestoresTheVehiclesScale) {
    for (auto [vehicle, scale] : {std::pair{3, 1.0f}, std::pair{2, 0.7f}}) {
        startDrivingRun(vehicle);
        fall();
        gameSeconds(1.0f);
        EXPECT_NEAR(ms()->Player->transform().localScale().x, 0.0f, 0.05f) << "vehicle " << vehicle;
        gameSeconds(2.2f);
        EXPECT_NEAR(ms()->Player->transform().localScale().x, scale, 1e-4f) << "vehicle " << vehicle;
        EXPECT_NEAR(ms()->Player->transform().localScale().z, scale, 1e-4f) << "vehicle " << vehicle;
    }
}

} // namespace gptest
