// The ad manager: start-up of the network and the unit loads, the drop of early requests, the rewarded
// chain with its fallbacks, the once-per-run banner, and the small scene components that ask by
// themselves on devices with enough memory.
#include "services_fixture.hpp"

#include <map>

#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/banner_dummy_bar.hpp"
#include "game/services/block_app_open.hpp"
#include "game/services/show_ads.hpp"
#include "game/services/show_rectangular_banner.hpp"

using namespace engine;
using game::AdsManagerWrapper;

namespace {

// Fixture for the ad manager against the simulated network. Loads fill without delay, so the pace
// of the start-up comes from the manager's own pauses, and a test can stop the clock between two
// units.
class AdsTest : public gsvctest::GameServicesTest {
protected:
    void SetUp() override {
        GameServicesTest::SetUp();
        setSetting("ads.loadLatencySeconds", Value(0.0));   // a load fills in the frame it is asked
    }

    // Leaves the manager uninitialised, for tests that look at the time before or during start-up.
    AdsManagerWrapper* makeManager() {
        ads = make<AdsManagerWrapper>("AdsManagerWrapper");
        return ads;
    }
    // A manager whose units were all asked to load.
    AdsManagerWrapper* readyManager() {
        makeManager();
        ads->initialize(true);
        // EXPECT is used because ASSERT needs a function returning void; after a failure here the
        // test goes on with a manager that is still closed.
        EXPECT_TRUE(stepUntil([&] { return ads->InitSucceded; }, 200));
        frames(1);   // the last unit's load fills
        return ads;
    }
    // Makes a unit's loads come back empty. Call it before readyManager(), which is where the
    // units are asked to load.
    void noFill(const std::string& field) { setSetting("ads.unit." + field + ".fillRate", Value(0.0)); }

    // The full-screen ad showing now, or null. Banners are not found here; tests look them up
    // through visibleBanners() or the unit itself.
    AdUnit* current() { return AdNetwork::current().currentAd(); }

    AdsManagerWrapper* ads = nullptr;
};

TEST_F(AdsTest, InitialisationLoadsTheUnitsOneAfterAnotherThenOpensTheManager) {
    makeManager();
    // The log label is attached before initialize(), because the first status text is written
    // during that call.
    ads->_log = make<Text>("Log");
    frames(1);
    ads->initialize(true);
    EXPECT_EQ(ads->_log->text, "Init Called");
    EXPECT_FALSE(ads->InitSucceded);
    frames(2);
    EXPECT_EQ(ads->_log->text, "Init Success");

    // Eight loads have seven gaps, 7 x 0.2 = 1.4 s, so the checks at about 1.3 s and 1.5 s lie on
    // either side of the opening.
    seconds(1.3f);
    EXPECT_FALSE(ads->InitSucceded) << "seven pauses of 0.2 s before the manager opens";
    seconds(0.2f);
    EXPECT_TRUE(ads->InitSucceded);

    std::vector<std::string> order;
    std::vector<double> at;
    for (const Value& r : AdNetwork::current().automationRecords())
        if (r.find("op")->asString() == "load") {
            order.push_back(r.find("unit")->asString());
            at.push_back(r.find("t")->asFloat());
        }
    // The early-request test depends on this order: `_inter` is asked for at once and
    // `_rewardInter` fourth, after 3 x 0.2 = 0.6 s.
    EXPECT_EQ(order, (std::vector<std::string>{"_inter", "_rewarded", "_cp", "_rewardInter", "_appOpen",
                                               "RewardedBackup_rewardInter", "RewardedBackup_inter",
                                               "RewardedInterBackup_inter"}));
    ASSERT_EQ(at.size(), 8u);
    // The tolerance allows for a pause that can only end on a frame.
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 0.2, 0.02) << order[i];

    // Asking again loads nothing twice.
    ads->initialize(true);
    // Two seconds outlast the whole 1.4 s sequence, so a repeated one would have reached
    // `_rewarded` again.
    seconds(2);
    EXPECT_EQ(adRecords("_rewarded", "load").size(), 1u);
}

TEST_F(AdsTest, WithoutAgreementTheNetworkStaysOffAndNothingShows) {
    makeManager();
    frames(1);
    ads->initialize(false);
    seconds(2);
    EXPECT_FALSE(AdNetwork::current().isInitialized());
    EXPECT_FALSE(ads->InitSucceded);
    int rewards = 0;
    ads->ShowRewardedVideo([&] { ++rewards; });
    ads->ShowInterstitial();
    ads->ShowAppOpen();
    ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
    // The two handlers are called as well because they do not wait for `InitSucceded`; here no
    // unit was loaded that they could show.
    ads->ShowRewardedInterStitialHandler();
    ads->ShowRewardedInterStitialHandlerFail();
    // Long enough for a reward that is paid only after the watch time, which the chain test puts
    // within 5.5 s.
    seconds(6);
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(AdNetwork::current().visibleBanners().empty());
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsTest, RequestsBeforeInitSuccededAreDroppedExceptTheRewardedInterstitialHandlers) {
    makeManager();
    ads->RewardPanel = GameObject::create("RewardPanel");
    ads->RewardPanelfail = GameObject::create("RewardPanelfail");
    // Both panels start hidden, so finding one active later can only come from its handler.
    ads->RewardPanel->setActive(false);
    ads->RewardPanelfail->setActive(false);
    frames(1);
    ads->initialize(true);
    seconds(0.1f);   // only the interstitial has loaded
    ASSERT_TRUE(ads->_inter->isAvailable());
    ASSERT_FALSE(ads->_rewardInter->isAvailable());

    int rewards = 0;
    ads->ShowInterstitial();
    ads->ShowRewardedVideo([&] { ++rewards; });
    ads->ShowAppOpen();
    ads->ShowCpinterstitial();
    ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
    ads->ShowRectBanner(AdPosition::BottomLeft, AdSize::mediumRectangle());
    frames(1);
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(AdNetwork::current().visibleBanners().empty());
    EXPECT_FALSE(ads->IsInterstitialAvailable()) << "the unit is loaded, but the manager is not open";
    EXPECT_FALSE(ads->BannerCalled) << "a dropped banner request does not use up the run's one banner";
    EXPECT_FALSE(ads->AdShown);

    // The failed-run handler falls back to the interstitial, early as it is.
    ads->ShowRewardedInterStitialHandlerFail();
    EXPECT_EQ(current(), ads->_inter);
    // Closed again so that the null check after the next request tells something about that
    // request.
    AdNetwork::current().closeCurrent();

    // About 0.9 s after initialize(): past the 0.6 s at which `_rewardInter` is asked for, and
    // before the manager opens at 1.4 s.
    seconds(0.8f);   // the rewarded interstitial has loaded; the manager is still closed
    ASSERT_TRUE(ads->_rewardInter->isAvailable());
    ASSERT_FALSE(ads->InitSucceded);
    // The plain call obeys `InitSucceded` and its callback is dropped, while the handlers below
    // need only a loaded unit and raise their panels.
    ads->ShowRewardedInterStitial([&] { ++rewards; });
    EXPECT_EQ(current(), nullptr);
    ads->ShowRewardedInterStitialHandler();
    ads->ShowRewardedInterStitialHandlerFail();
    EXPECT_TRUE(ads->RewardPanel->activeSelf());
    EXPECT_TRUE(ads->RewardPanelfail->activeSelf());
    EXPECT_EQ(rewards, 0);
}

// The two handlers fall back to different units: the first to `RewardedInterBackup_inter`, the
// failed-run one to `_inter`.
TEST_F(AdsTest, HandlersShowAnInterstitialWhenNoRewardedInterstitialIsReady) {
    noFill("_rewardInter");
    readyManager();
    ads->RewardPanel = GameObject::create("RewardPanel");
    ads->RewardPanel->setActive(false);

    ads->ShowRewardedInterStitialHandler();
    EXPECT_EQ(current(), ads->RewardedInterBackup_inter);
    EXPECT_FALSE(ads->RewardPanel->activeSelf());
    // The first ad must be gone before the second handler is tried, since an ad on screen keeps
    // another from showing.
    AdNetwork::current().closeCurrent();

    ads->ShowRewardedInterStitialHandlerFail();
    EXPECT_EQ(current(), ads->_inter);
}

// One row of the rewarded chain: the units left without an ad, the unit expected on screen and the
// rewards counted at two moments.
struct ChainCase {
    const char* name;
    std::vector<std::string> unfilled;
    const char* shown;     // field of the unit that shows; null: none
    int rewardAtOnce;      // rewards granted by the show call itself
    int rewardInTheEnd;    // after the watch time and the close
};

class RewardedChainTest : public AdsTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RewardedChainTest, FallsBackAndGrantsTheRewardOnce) {
    const ChainCase& c = GetParam();
    // The fill rates go in before the manager exists, since its units load during start-up.
    for (const auto& f : c.unfilled) noFill(f);
    readyManager();
    // Turns the field name in a row into the unit itself. It is built after readyManager(), as
    // `ads` is null until then.
    const std::map<std::string, AdUnit*> units = {{"_rewarded", ads->_rewarded},
                                                   {"RewardedBackup_rewardInter", ads->RewardedBackup_rewardInter},
                                                   {"RewardedBackup_inter", ads->RewardedBackup_inter}};
    // Availability speaks for the first unit alone: in the FirstBackup row it is false although a
    // backup is about to show.
    EXPECT_EQ(ads->IsRewardedVideoAvailable(), c.shown && std::string(c.shown) == "_rewarded");

    int rewards = 0;
    ads->ShowRewardedVideo([&] { ++rewards; });
    EXPECT_EQ(current(), c.shown ? units.at(c.shown) : nullptr);
    EXPECT_EQ(rewards, c.rewardAtOnce);

    seconds(5.5f);   // past the watch time
    AdNetwork::current().closeCurrent();
    // Leaves time for a reward paid after the close. In the SecondBackupRewardsAtOnce row the
    // count must stay at 1, so closing the ad adds no second one.
    seconds(0.5f);
    EXPECT_EQ(rewards, c.rewardInTheEnd);
}

// The rows run down the chain by emptying one more unit each time. Their names become test names,
// which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ads, RewardedChainTest,
    ::testing::Values(ChainCase{"Rewarded", {}, "_rewarded", 0, 1},
                      ChainCase{"FirstBackup", {"_rewarded"}, "RewardedBackup_rewardInter", 0, 1},
                      ChainCase{"SecondBackupRewardsAtOnce", {"_rewarded", "RewardedBackup_rewardInter"},
                                "RewardedBackup_inter", 1, 1},
                      ChainCase{"NothingGrantsNothing",
                                {"_rewarded", "RewardedBackup_rewardInter", "RewardedBackup_inter"}, nullptr, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, TheSecondBackupGrantsNothingWhenItCannotShow) {
    noFill("_rewarded");
    noFill("RewardedBackup_rewardInter");
    readyManager();
    // `RewardedBackup_inter` is loaded but cannot open over this ad. Its reward comes with showing
    // and not with being loaded, so the callback must stay silent.
    ads->ShowInterstitial();   // another ad covers the screen
    int rewards = 0;
    ads->ShowRewardedVideo([&] { ++rewards; });
    EXPECT_EQ(current(), ads->_inter);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdsTest, TheTopBannerIsRequestedOncePerRun) {
    readyManager();
    ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
    frames(1);
    ASSERT_TRUE(ads->_banner->isShowing());
    EXPECT_TRUE(ads->BannerCalled);
    EXPECT_EQ(ads->_banner->size().width, Device::screenWidth());

    // Another position and size are asked for on purpose: if this request got through, the banner
    // would move to the bottom.
    ads->ShowBanner(AdPosition::Bottom, AdSize::banner());
    frames(1);
    EXPECT_EQ(ads->_banner->position(), AdPosition::Top);
    for (const Value& r : adRecords("_banner", "show")) {
        const Value* p = r.find("position");
        // A show record may carry no position; one that does must say top.
        EXPECT_TRUE(!p || p->asString() == "top") << r.toString();
    }

    // Hiding does not give the run's one banner back, so the request that follows is ignored too.
    ads->HideBanner();
    ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
    frames(1);
    EXPECT_FALSE(ads->_banner->isShowing());
}

TEST_F(AdsTest, TheAppOpenAdMarksItselfShown) {
    readyManager();
    ads->ShowAppOpen();
    EXPECT_EQ(current(), ads->_appOpen);
    EXPECT_TRUE(ads->AdShown);
}

TEST_F(AdsTest, OneManagerLivesThroughTheRunWithTheDebugLogOff) {
    // Switched on first, so that finding it off below is the manager's doing.
    Device::setDebugLog(true);
    SceneManager::registerScene("AdsNext", [](Scene&) {});
    AdsManagerWrapper* first = makeManager();
    AdsManagerWrapper* second = make<AdsManagerWrapper>("Duplicate");
    // The reference turns false once the object is destroyed, while the plain pointer `second` may
    // no longer be used after the frame.
    Ref<GameObject> duplicate(&second->gameObject());
    frames(1);
    EXPECT_FALSE(Device::debugLog());
    EXPECT_EQ(AdsManagerWrapper::Instance(), first);
    EXPECT_FALSE(duplicate);

    // The next scene is empty, so an instance found after the load is the first manager carried
    // over, not a new one.
    SceneManager::loadScene("AdsNext");
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "AdsNext");
    EXPECT_EQ(AdsManagerWrapper::Instance(), first);
}

// Memory at or below 2000 MB keeps the scene components from asking; just above, they ask.
class MemoryGateTest : public AdsTest, public ::testing::WithParamInterface<int> {};

TEST_P(MemoryGateTest, TheRectangleBannerAndTheAutomaticInterstitialNeedMoreThan2000MB) {
    const int memory = GetParam();
    const bool asks = memory > 2000;
    // Set before any component is made, so that each of them meets this memory size when it
    // starts.
    setSetting("device.memoryMB", Value(memory));
    // The automatic interstitial waits for this start-up object; without it the last check would
    // fail on the large devices as well.
    make<game::PluginsInitialization>("PluginsInitialization");
    readyManager();

    auto* banner = make<game::ShowRectangularBanner>("TimedRewardPanel");
    frames(2);
    EXPECT_EQ(ads->_rectBanner->isShowing(), asks);
    if (asks) {
        EXPECT_EQ(ads->_rectBanner->position(), AdPosition::BottomLeft);
    }
    banner->gameObject().setActive(false);
    frames(1);
    // Holds on both sides of the limit: switching the panel off hides the banner where it was
    // shown, and elsewhere there was none.
    EXPECT_FALSE(ads->_rectBanner->isShowing());

    make<game::ShowAds>("LevelSelectionAds");
    seconds(0.1f);
    EXPECT_EQ(current(), nullptr) << "the screen shows before the ad";
    // The ad comes between 0.1 s and 0.3 s after the component is made; on small devices the
    // screen stays free.
    seconds(0.2f);
    EXPECT_EQ(current(), asks ? ads->_inter : nullptr);
}

// The values close in on the limit from both sides: 2000 itself still does not ask, 2001 does.
INSTANTIATE_TEST_SUITE_P(Ads, MemoryGateTest, ::testing::Values(1999, 2000, 2001, 4096));

TEST_F(AdsTest, ShowAdsWaitsForTheStartUpObjectsUnlessInGameplay) {
    setSetting("device.memoryMB", Value(4096));
    readyManager();   // no start-up object in this run
    make<game::ShowAds>("MenuAds");
    // Longer than the 0.3 s within which the ad shows in the memory test, so the empty screen is
    // not just the usual delay.
    seconds(0.5f);
    EXPECT_EQ(current(), nullptr);

    auto* gameplay = make<game::ShowAds>("GamePlayAds");
    // The index is set before the next frame runs, while the component has not yet begun its wait.
    gameplay->index = "GamePlay";
    game::PluginsInitialization::isPluginInitialized = true;
    seconds(0.5f);
    EXPECT_EQ(current(), ads->_inter);
}

TEST_F(AdsTest, ABlockAppOpenButtonRaisesTheFlagOnceItsHandlerIsIn) {
    GameObject* go = GameObject::create("RateButton");
    auto* button = go->addComponent<Button>();
    go->addComponent<game::BlockAppOpen>();
    // This frame starts the component and its 0.2 s wait. The first click finds no handler, and
    // the second, after 0.25 s, finds it in place.
    frames(1);
    button->onClick.invoke();
    EXPECT_FALSE(game::ConstantValues::BlockAppOpen) << "the handler is added 0.2 s after start";
    seconds(0.25f);
    button->onClick.invoke();
    EXPECT_TRUE(game::ConstantValues::BlockAppOpen);
}

TEST_F(AdsTest, TheBannerPlaceholderSurvivesLoadsWithoutStacking) {
    // Each load of this scene creates another bar, so three loads would leave three if the later
    // ones did not give way to the surviving first.
    SceneManager::registerScene("BarScene", [](Scene& s) {
        GameObject::create("BannerDummyBar", s)->addComponent<game::BannerDummyBar>();
    });
    SceneManager::loadScene("BarScene");
    frames(2);
    SceneManager::loadScene("BarScene");
    frames(2);
    SceneManager::loadScene("BarScene");
    frames(2);
    EXPECT_EQ(GameObject::findObjectsOfType<game::BannerDummyBar>(true).size(), 1u);
}

} // namespace
