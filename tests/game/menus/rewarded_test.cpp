// Watched ads turned into rewards: the countdown panel, the offline notice of every watch button in
// the gameplay scene, and the double reward paid through its button.
#include "engine/services/ad_network.hpp"
#include "engine/ui/text.hpp"
#include "game/gameplay/enable_vehicle.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/menus/rewarded_video.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::AdsManagerWrapper;

namespace {

class RewardedTest : public GameplayTest {
protected:
    AdsManagerWrapper* readyAds() {
        setSetting("ads.loadLatencySeconds", Value(0.0));
        ads = GameObject::create("AdsManagerWrapper")->addComponent<AdsManagerWrapper>();
        ads->initialize(true);
        EXPECT_TRUE(stepUntil([&] { return ads->InitSucceded; }, 400));
        frames(1);
        return ads;
    }
    AdsManagerWrapper* ads = nullptr;
};

} // namespace

// A panel's first countdown runs 5 to 1, later ones 3 to 1; each ends in the rewarded interstitial
// and hides the panel. Declining resets the count to 3 as well.
TEST_F(RewardedTest, CountdownRunsFiveThenThree) {
    readyAds();
    GameObject* host = GameObject::create("RewardPanelfail");
    host->setActive(false);
    auto* panel = host->addComponent<game::RewardedInterPanel>();
    panel->msg = GameObject::create("Msg", &host->transform())->addComponent<Text>();
    auto countdown = [&](std::vector<int> expected) {
        host->setActive(true);
        for (int s : expected) {
            EXPECT_EQ(panel->msg->text, "Ads Starting in " + std::to_string(s) + " sec");
            gameSeconds(1.0f);
        }
        frames(1);
        EXPECT_FALSE(host->activeSelf());
    };
    countdown({5, 4, 3, 2, 1});
    EXPECT_EQ(adRecords("_rewardInter", "show").size(), 1u);
    AdNetwork::current().closeCurrent();
    countdown({3, 2, 1});
    AdNetwork::current().closeCurrent();

    host->setActive(true);
    gameSeconds(1.0f);
    panel->Nothanks();
    EXPECT_EQ(panel->i, 3);
    EXPECT_FALSE(host->activeSelf());
    EXPECT_EQ(adRecords("_rewardInter", "show").size(), 2u) << "declined: no rewarded interstitial";
}

// Offline, every watch button of the gameplay scene shows its notice and asks for nothing.
TEST_F(RewardedTest, OfflineWatchButtonsShowTheirNotice) {
    readyAds();
    setSetting("device.online", Value(false));
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    for (const Ref<GameObject>& offer : {ms()->CanvasObj.WatchVideoScreen, ms()->CanvasObj.HealthVideo,
                                         ms()->CanvasObj.ReSpawnByVideoScreen, ms()->CanvasObj.TryVehicle}) {
        SCOPED_TRACE(offer->name());
        offer->setActive(true);
        GameObject* box = &offer->transform().child(0)->gameObject();
        GameObject* notice = nullptr;
        GameObject* watch = nullptr;
        for (int i = 0; i < box->transform().childCount(); ++i) {
            GameObject* g = &box->transform().child(i)->gameObject();
            if (g->name() == "NoVideo") notice = g;
            if (g->name() == "WATCH" || g->name() == "TRY") watch = g;
        }
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(watch, nullptr);
        EXPECT_FALSE(notice->activeSelf());
        tap(watch);
        EXPECT_TRUE(notice->activeSelf());
        offer->setActive(false);
    }
    EXPECT_TRUE(adRecords("_rewarded", "show").empty());
}

// In the derby the double-reward button shows 6000 and pays 3000 on top of the 3000 already paid.
TEST_F(RewardedTest, DerbyDoubleRewardThroughItsButton) {
    readyAds();
    setSetting("ads.rewardedWatchSeconds", Value(0.5));
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);
    DataStorage::Current_Mode(7);
    DataStorage::current_level(55);
    DataStorage::Cash(100);
    ms()->OnLevelComplete(0);
    frames(2);
    ASSERT_EQ(DataStorage::Cash(), 3100);
    ASSERT_TRUE(shown(ms()->CanvasObj.DoubleReward));
    tap(ms()->CanvasObj.DoubleReward.get());
    ASSERT_TRUE(stepUntil([] { return DataStorage::Cash() != 3100; }, 300));
    EXPECT_EQ(DataStorage::Cash(), 6100);
    gameSeconds(1.5f);   // the counting effect, if any, has reached the amount
    EXPECT_EQ(ms()->CanvasObj.CashText->text, "6000$");
    EXPECT_FALSE(shown(ms()->CanvasObj.DoubleReward));
}

// The trial draws among the panel's displays; an owned draw falls to the last display. The watched
// video puts the player into it for one run, and the run's end gives the own vehicle back.
TEST_F(RewardedTest, VehicleTrialDrawsAnUnownedVehicleAndIsUndone) {
    GameObject* shelf = GameObject::create("Vehicles");
    shelf->setActive(false);
    for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15}) GameObject::create(std::to_string(v), &shelf->transform());
    auto* offer = shelf->addComponent<game::EnableVehicle>();
    DataStorage::UnlockVehicles();   // every draw is owned
    for (int i = 0; i < 5; ++i) {
        shelf->setActive(true);
        EXPECT_EQ(DataStorage::CurrentCarToPlay, 15);
        EXPECT_EQ(offer->UnlockedVehicles.size(), 13u) << "rebuilt, not grown, each time it opens";
        EXPECT_TRUE(offer->UnlockedVehicles.back()->activeSelf());
        EXPECT_FALSE(offer->UnlockedVehicles.front()->activeSelf());
        shelf->setActive(false);
    }
    DataStorage::current_vehicle(2);
    offer->SetVehicleNow();
    EXPECT_EQ(DataStorage::current_vehicle(), 15);
    EXPECT_EQ(DataStorage::LastMenuSelectedCar, 2);
    EXPECT_TRUE(game::BusSelection::VideoVehicle);
    MainScript::restoreVehicle();
    EXPECT_EQ(DataStorage::current_vehicle(), 2);
    EXPECT_FALSE(game::BusSelection::VideoVehicle);
}

} // namespace gptest
