// The panels that draw the local ad network's ads: a full-screen panel per ad with a working close
// button, the rewarded countdown, and the banners where the network shows them.
#include "services_fixture.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/local_ad_panels.hpp"

using namespace engine;
using game::AdsManagerWrapper;
using game::LocalAdPanels;

namespace {

// Shows ads through AdsManagerWrapper and checks what LocalAdPanels draws for them. The wrapper
// passes requests to the ad network, the panels follow the network's state from frame to frame,
// and the close button acts back on the network. Tests therefore run at least one frame between a
// request and a look at the panels. Panels are looked up by path, and a null result means that the
// panel is not showing.
class AdPanelsTest : public gsvctest::GameServicesTest {
protected:
    // The latency is set to zero before the wrapper exists, so ads are ready without a wait. The
    // tests need a network that has finished starting, hence the assertion; the last frame lets
    // the panels catch up.
    void SetUp() override {
        GameServicesTest::SetUp();
        setSetting("ads.loadLatencySeconds", Value(0.0));
        ads = make<AdsManagerWrapper>("AdsManagerWrapper");
        panels = make<LocalAdPanels>(LocalAdPanels::kRootName);
        frames(1);
        ads->initialize(true);
        ASSERT_TRUE(stepUntil([&] { return ads->InitSucceded; }, 200));
        frames(1);
    }

    static GameObject* at(const std::string& path) { return GameObject::find(path); }
    // A missing element yields a text with its path, so a failed comparison says which one was not
    // found.
    static std::string text(const std::string& path) {
        GameObject* go = at(path);
        Text* t = go ? go->getComponent<Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }

    AdsManagerWrapper* ads = nullptr;
    LocalAdPanels* panels = nullptr;
};

TEST_F(AdPanelsTest, TheCloseButtonEndsAnInterstitial) {
    EXPECT_EQ(at("AdPanels/Interstitial"), nullptr) << "hidden while no ad shows";
    ads->ShowInterstitial();
    frames(1);
    GameObject* panel = at("AdPanels/Interstitial");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(text("AdPanels/Interstitial/Title").empty());
    EXPECT_EQ(GameObject::find("AdPanels/Rewarded"), nullptr);
    // The panel covers the game: a tap anywhere lands on it.
    EXPECT_EQ(Engine::current().service<EventSystem>().raycast({200, 600}), panel);
    // Keeps the panel above canvases with a sorting order of up to 1000.
    EXPECT_GT(panels->getComponent<Canvas>()->sortingOrder, 1000);

    // tap() first asks the event system whether the button can be reached, so this also proves
    // that the full-screen panel does not cover its own button.
    tap(at("AdPanels/Interstitial/CloseButton"));
    EXPECT_EQ(AdNetwork::current().currentAd(), nullptr);
    EXPECT_EQ(at("AdPanels/Interstitial"), nullptr);
    EXPECT_EQ(gsvctest::GameServicesTest::adRecords("_inter", "close").size(), 1u);
}

TEST_F(AdPanelsTest, TheRewardedCountdownGrantsTheRewardOnce) {
    int rewards = 0;
    ads->ShowRewardedVideo([&] { ++rewards; });
    frames(1);
    ASSERT_NE(at("AdPanels/Rewarded"), nullptr);
    EXPECT_EQ(text("AdPanels/Rewarded/Countdown"), "Reward in 5 s");
    seconds(2.0f);
    // About 2.02 s have passed, 121 frames in all. The remaining 2.98 s show as 3, so the
    // countdown rounds up.
    EXPECT_EQ(text("AdPanels/Rewarded/Countdown"), "Reward in 3 s");
    EXPECT_EQ(rewards, 0);

    // Brings the total to 307 frames, about 5.1 s, just past the five seconds.
    seconds(3.1f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(text("AdPanels/Rewarded/Countdown"), "Reward earned!");
    seconds(2.0f);
    tap(at("AdPanels/Rewarded/CloseButton"));
    EXPECT_EQ(at("AdPanels/Rewarded"), nullptr);
    // Time after the reward and after closing must not grant it again.
    seconds(1.0f);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdPanelsTest, EachAdShowsAPromotionOfTheGame) {
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        ads->ShowInterstitial();
        frames(1);
        titles.push_back(text("AdPanels/Interstitial/Title"));
        // Closes through the network and not the button; the panel has to follow either way.
        AdNetwork::current().closeCurrent();
        frames(2);
    }
    const auto& promos = LocalAdPanels::promotions();
    // The promotions take turns from the first one on. The modulo keeps this right for a shorter
    // list: with two of them, the third ad shows the first again.
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(titles[i], promos[i % promos.size()].title);
}

TEST_F(AdPanelsTest, BannersAppearWhereTheNetworkShowsThem) {
    ads->ShowBanner(AdPosition::Top, AdSize::banner());
    ads->ShowRectBanner(AdPosition::BottomLeft, AdSize::mediumRectangle());
    frames(2);
    GameObject* banner = at("AdPanels/Banner");
    GameObject* rect = at("AdPanels/Rectangle");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(rect, nullptr);
    const UiRect top = banner->getComponent<RectTransform>()->rectInReference();
    // Reference coordinates start at the top left, with y growing downwards, on a 1280 by 720
    // screen. The top banner thus has min.y 0 and its centre at x 640, while the bottom-left
    // rectangle has max.y 720.
    EXPECT_NEAR(top.min.y, 0, 0.5f);
    EXPECT_NEAR(top.center().x, 640, 0.5f);
    EXPECT_NEAR(top.width(), 320, 0.5f);
    const UiRect corner = rect->getComponent<RectTransform>()->rectInReference();
    EXPECT_NEAR(corner.min.x, 0, 0.5f);
    EXPECT_NEAR(corner.max.y, 720, 0.5f);
    EXPECT_NEAR(corner.width(), 300, 0.5f);
    EXPECT_NEAR(corner.height(), 250, 0.5f);

    // The two banners are separate: hiding the rectangle must leave the top banner in place.
    ads->HideRectBanner();
    frames(1);
    EXPECT_EQ(at("AdPanels/Rectangle"), nullptr);
    EXPECT_NE(at("AdPanels/Banner"), nullptr);
}

} // namespace
