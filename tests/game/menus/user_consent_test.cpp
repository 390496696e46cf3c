// The way from a start to the main menu: the splash, the consent question (agree, decline, answered
// before), the hand-over with its app-open ad, and what a declined consent means for ads in that run.
#include "game/menus/consent/user_consent.hpp"
#include "game/services/plugins_initialization.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::Scenes::kMainMenu;
using game::Scenes::kUserConsent;

class UserConsentTest : public MenuTest {
protected:
    // From the start to the consent screen, the splash's bar filled on the way.
    void reachConsent() {
        launch();
        ASSERT_EQ(SceneManager::activeSceneName(), "Splash");
        ASSERT_TRUE(until(kUserConsent, 5)) << "the splash leads to the consent screen";
        frames(1);
    }
    static int adOps(const char* op) {
        int n = 0;
        for (const Value& r : AdNetwork::current().automationRecords()) n += r.find("op")->asString() == op;
        return n;
    }
};

TEST_F(UserConsentTest, AgreeingStartsTheAdsAndHandsOverWithAnAppOpenAd) {
    reachConsent();
    ASSERT_TRUE(shown("Canvas/Panel")) << "a fresh install is asked";
    frames(30);
    EXPECT_EQ(adOps("load"), 0) << "nothing of the ad network runs before the answer";

    tapAt("Canvas/Panel/Box/OkButton");
    const float answered = Time::time() - 1.0f / 60;   // the tap's release frame follows the press
    EXPECT_FALSE(shown("Canvas/Panel"));
    EXPECT_EQ(store->getInt("UserConsent"), 1);
    EXPECT_EQ(store->getInt("NoAdsAllow"), 0);
    EXPECT_TRUE(game::PluginsInitialization::isConsent);
    EXPECT_TRUE(stepUntil([] { return game::AdsManagerWrapper::Instance()->InitSucceded; }, 120));

    ASSERT_TRUE(until(game::Scenes::kLoading, 15));
    const float handOver = Time::time() - answered;
    EXPECT_NEAR(handOver, 13.0f, 0.1f);
    EXPECT_TRUE(DataStorage::OpenAd);
    EXPECT_EQ(adRecords("_appOpen", "show").size(), 1u) << "the app-open ad comes 3 s before the menu";
    ASSERT_TRUE(until(kMainMenu, 3));
}

TEST_F(UserConsentTest, DecliningShowsNoAdOfAnyKindAndAsksAgainNextStart) {
    reachConsent();
    tapAt("Canvas/Panel/Box/NoButton");
    EXPECT_FALSE(shown("Canvas/Panel")) << "an agreement during the wait must not be possible";
    EXPECT_EQ(store->getInt("NoAdsAllow"), 1);
    EXPECT_EQ(store->getInt("UserConsent"), 0);
    EXPECT_TRUE(game::PluginsInitialization::isConsent);
    ASSERT_TRUE(until(kMainMenu, 16)) << "the same hand-over, without ads";

    // Everything on the menu that asks for an ad: the top banner, the gift's rectangle, a claim by video.
    seconds(2.5f);
    tapAt("Canvas/FirstLaunch/Box/CollectButton");
    frames(2);
    seconds(2.5f);
    tapAt("Canvas/RewardPanel/Box/ClaimButton");
    const int cash = DataStorage::Cash();
    tapAt("Canvas/RewardPanel/Box/VideoButton");
    seconds(6);
    EXPECT_EQ(DataStorage::Cash(), cash) << "a claim by video grants nothing without ads";
    EXPECT_EQ(shownAds(), 0);
    EXPECT_EQ(adOps("load"), 0) << "the ad network never started";

    relaunch();
    ASSERT_TRUE(until(kUserConsent, 5));
    frames(1);
    EXPECT_TRUE(shown("Canvas/Panel")) << "the question comes back";
}

TEST_F(UserConsentTest, AReturningPlayerReachesTheMenuThirteenSecondsAfterTheSplash) {
    store->setInt("UserConsent", 1);
    reachConsent();
    const float consentAt = Time::time();
    frames(1);
    EXPECT_FALSE(shown("Canvas/Panel"));
    ASSERT_TRUE(until(kMainMenu, 16));
    // 13 s of hand-over, the loading screen's wait (0.4 s) and a few frames of loading.
    const float took = Time::time() - consentAt;
    EXPECT_GE(took, 13.4f);
    EXPECT_LE(took, 13.4f + 0.3f);
    EXPECT_LE(Time::time(), 2.0f + 13.7f + 0.3f) << "the splash takes two seconds of it";
    EXPECT_EQ(adRecords("_appOpen", "show").size(), 1u);
}

TEST_F(UserConsentTest, PrivacyPolicyOpensTheEntrysPage) {
    for (int i = 0; i < 7; ++i) setSetting("links.privacyPolicy." + std::to_string(i), Value("https://policy.example/" + std::to_string(i)));
    reachConsent();
    auto* uc = GameObject::find("Script")->getComponent<game::UserConsent>();
    struct Case { int policy; std::string opened; };
    for (const Case& c : std::vector<Case>{{0, "https://policy.example/0"}, {6, "https://policy.example/6"}, {7, ""}, {-1, ""}}) {
        SCOPED_TRACE(c.policy);
        PlatformRecord::current().openedUrls.clear();
        uc->Policy = c.policy;
        tapAt("Canvas/Panel/Box/PolicyButton");
        if (c.opened.empty()) EXPECT_TRUE(PlatformRecord::current().openedUrls.empty());
        else EXPECT_EQ(PlatformRecord::current().openedUrls, std::vector<std::string>{c.opened});
    }
    EXPECT_TRUE(shown("Canvas/Panel")) << "reading the policy answers nothing";
}

} // namespace
} // namespace menutest
