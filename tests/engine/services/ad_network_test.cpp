// The local ad network: fills, latency, retries, rewarded countdowns, closing early, reloads, banners
// and the record the automation reads. Time moves only by stepping frames.
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/services/ad_network.hpp"
#include "services_test_support.hpp"

using namespace engine;

namespace {

// Gives each test an initialised network with a load latency of 0.5 s and a rewarded countdown of
// 5 s. The expected frame counts below are worked out from these two numbers unless a test sets
// its own.
class AdNetworkTest : public svctest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        setSetting("ads.loadLatencySeconds", Value(0.5));
        setSetting("ads.rewardedWatchSeconds", Value(5.0));
        net().initialize();
        // Initialising completes with the next frame, so without this step a test's first load
        // would come too early. It also puts 0.1 s on the clock before the test body starts.
        frames(1, 0.1f);
    }
    // Looked up on each call instead of being kept, because some tests call startEngine() midway
    // and then carry on through net().
    AdNetwork& net() { return AdNetwork::current(); }

    // Records of one unit and operation, in order.
    std::vector<Value> records(const std::string& unit, const std::string& op) {
        std::vector<Value> out;
        // Both keys are read without a check for a missing one, so this relies on each record
        // carrying "unit" and "op".
        for (const Value& r : net().automationRecords())
            if (r.find("unit")->asString() == unit && r.find("op")->asString() == op) out.push_back(r);
        return out;
    }
    // Filled by listen() as "type:unit id". All units listened to share this one list, so it shows
    // the order of events between them too.
    std::vector<std::string> events;
    void listen(AdUnit& u) {
        u.addListener([this](const AdEvent& e) { events.push_back(std::string(adEventName(e.type)) + ":" + e.unit->id()); });
    }
};

TEST_F(AdNetworkTest, ALoadTakesItsLatency) {
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    listen(inter);
    inter.load();
    EXPECT_TRUE(inter.isLoading());
    // Four frames make 0.4 s, just short of the 0.5 s latency; the fifth reaches it.
    frames(4, 0.1f);
    EXPECT_FALSE(inter.isAvailable());
    frames(1, 0.1f);
    EXPECT_TRUE(inter.isAvailable());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded:_inter"}));
}

TEST_F(AdNetworkTest, FillRateZeroNeverFillsAndRetriesWithGrowingWaits) {
    // The key with the unit's id in it overrides the rate for that unit alone. Latency is set to
    // zero so that the time between two load records is the retry wait and nothing else.
    setSetting("ads.unit._inter.fillRate", Value(0.0));
    setSetting("ads.loadLatencySeconds", Value(0.0));
    setSetting("ads.retryDelaySeconds", Value(1.0));
    setSetting("ads.retryMaxDelaySeconds", Value(4.0));
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    AdUnit& other = net().unit("_rewarded", AdFormat::Rewarded);   // the global rate (1) still applies here
    inter.load();
    other.load();
    // 15 s in all. The first five loads need 1 + 2 + 4 + 4 = 11 s, so they fit with room to spare.
    frames(150, 0.1f);
    EXPECT_FALSE(inter.isAvailable());
    EXPECT_TRUE(other.isAvailable());

    const auto loads = records("_inter", "load");
    ASSERT_GE(loads.size(), 5u);
    std::vector<double> waits;
    for (size_t i = 1; i < 5; ++i) waits.push_back(loads[i].find("t")->asFloat() - loads[i - 1].find("t")->asFloat());
    const std::vector<double> expected = {1, 2, 4, 4};
    // The wait doubles from 1 s until the 4 s maximum holds it. A retry can only start on a frame,
    // hence a tolerance of slightly more than one 0.1 s step.
    for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 0.11) << i;
    for (const Value& f : records("_inter", "fill")) EXPECT_FALSE(f.find("filled")->asBool());
    // Only the first load was asked for by the test; the second is the network's own and is marked
    // as a retry.
    EXPECT_TRUE(loads[1].find("retry")->asBool());
}

TEST_F(AdNetworkTest, FillDrawsRepeatRunToRun) {
    // The settings are made inside the lambda so that both runs have the same ones. The calls must
    // also match from run to run, as the sequences are compared entry by entry.
    auto draws = [&] {
        setSetting("ads.fillRate", Value(0.5));
        setSetting("ads.loadLatencySeconds", Value(0.0));
        setSetting("ads.retryDelaySeconds", Value(0.1));
        setSetting("ads.retryMaxDelaySeconds", Value(0.1));
        AdUnit& u = net().unit("_cp", AdFormat::Interstitial);
        std::vector<bool> filled;
        for (int i = 0; i < 20; ++i) {
            u.load();
            frames(2, 0.1f);
            filled.push_back(u.isAvailable());
            // Showing uses up the ad, so the next round has to draw a new fill instead of
            // reporting the old one again.
            if (u.isAvailable()) {
                u.show();
                net().closeCurrent();
            }
        }
        return filled;
    };
    const auto first = draws();
    // Repeats the start that SetUp() made, including the single 0.1 s frame, so the second run
    // sets out from the same point as the first.
    startEngine();
    net().initialize();
    frames(1, 0.1f);
    EXPECT_EQ(draws(), first);
    // Without a mix of both outcomes the comparison would prove little: a network that always
    // filled would also repeat itself.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST_F(AdNetworkTest, ARewardIsEarnedWhenTheCountdownEnds) {
    AdUnit& rewarded = net().unit("_rewarded", AdFormat::Rewarded);
    listen(rewarded);
    rewarded.load();
    frames(5, 0.1f);
    int rewards = 0;
    ASSERT_TRUE(rewarded.show([&] { ++rewards; }));
    EXPECT_TRUE(rewarded.isShowing());
    EXPECT_EQ(net().currentAd(), &rewarded);
    EXPECT_DOUBLE_EQ(net().remainingCountdown(), 5.0);

    // Nine frames of 0.5 s use 4.5 s of the 5 s countdown; the tenth ends it and calls the reward
    // callback.
    frames(9, 0.5f);
    EXPECT_EQ(rewards, 0);
    EXPECT_NEAR(net().remainingCountdown(), 0.5, 1e-6);
    frames(1, 0.5f);
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(net().currentRewardEarned());
    EXPECT_EQ(net().remainingCountdown(), 0.0);
    EXPECT_TRUE(rewarded.isShowing());   // the viewer closes it

    // Another 5 s pass with the ad still open, and neither they nor the close may pay the reward a
    // second time.
    frames(10, 0.5f);
    EXPECT_TRUE(net().closeCurrent());
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(rewarded.isShowing());
    EXPECT_EQ(net().currentAd(), nullptr);
    // With no full-screen ad left there is nothing to close, and the call says so by returning
    // false.
    EXPECT_FALSE(net().closeCurrent());
    EXPECT_EQ(events, (std::vector<std::string>{"loaded:_rewarded", "opened:_rewarded", "rewarded:_rewarded",
                                                "closed:_rewarded"}));
    const auto closes = records("_rewarded", "close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(closes[0].find("rewarded")->asBool());
}

// One value of the "ads.closeEarlyForfeits" setting, with the number of reward callbacks expected
// when the ad is closed before its countdown ends.
struct EarlyClose {
    const char* name;
    bool forfeits;
    int rewards;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EarlyClose. Without it a failing case would print the struct's raw bytes.
void PrintTo(const EarlyClose& c, std::ostream* os) { *os << c.name; }

class EarlyCloses : public AdNetworkTest, public ::testing::WithParamInterface<EarlyClose> {};

TEST_P(EarlyCloses, FollowTheSetting) {
    setSetting("ads.closeEarlyForfeits", Value(GetParam().forfeits));
    AdUnit& u = net().unit("_rewardInter", AdFormat::RewardedInterstitial);
    u.load();
    frames(5, 0.1f);
    int rewards = 0;
    ASSERT_TRUE(u.show([&] { ++rewards; }));
    // Only 2 s of the 5 s countdown are watched, so the close comes 3 s early.
    frames(4, 0.5f);
    net().closeCurrent();
    frames(20, 0.5f);   // long past the countdown: nothing more arrives
    EXPECT_EQ(rewards, GetParam().rewards);
    // The close record has to agree with the callback: when early closing does not forfeit, the ad
    // counts as rewarded although its countdown never ended.
    EXPECT_EQ(records("_rewardInter", "close")[0].find("rewarded")->asBool(), GetParam().rewards == 1);
}

// The lambda's result becomes the last part of the test name, as in
// Cases/EarlyCloses.FollowTheSetting/Forfeits, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, EarlyCloses,
                         ::testing::Values(EarlyClose{"Forfeits", true, 0}, EarlyClose{"StillRewards", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdNetworkTest, AShownAdReloadsAfterItCloses) {
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    inter.load();
    frames(5, 0.1f);
    ASSERT_TRUE(inter.show());
    // The ad stops being available as soon as it is shown, and closing starts the next load within
    // the same call, before any frame runs. That makes two load records: the test's own and the
    // automatic one.
    EXPECT_FALSE(inter.isAvailable());
    net().closeCurrent();
    EXPECT_TRUE(inter.isLoading());
    frames(5, 0.1f);
    EXPECT_TRUE(inter.isAvailable());
    EXPECT_EQ(records("_inter", "load").size(), 2u);
}

TEST_F(AdNetworkTest, ShowsThatCannotHappenAreRefusedAndRecorded) {
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    AdUnit& appOpen = net().unit("_appOpen", AdFormat::AppOpen);
    listen(inter);
    EXPECT_FALSE(inter.show());   // nothing loaded
    inter.load();
    appOpen.load();
    frames(5, 0.1f);
    EXPECT_FALSE(inter.show([] {}));   // a reward needs a rewarded kind
    ASSERT_TRUE(appOpen.show());
    EXPECT_FALSE(inter.show());   // one full-screen ad at a time
    // A refused show does not use up the loaded ad, so the last show below succeeds without
    // another load.
    EXPECT_TRUE(inter.isAvailable());
    net().closeCurrent();
    EXPECT_TRUE(inter.show());

    const auto shows = records("_inter", "show");
    ASSERT_EQ(shows.size(), 4u);
    EXPECT_EQ(shows[0].find("reason")->asString(), "no ad loaded");
    EXPECT_NE(shows[1].find("reason")->asString().find("rewarded unit"), std::string::npos);
    EXPECT_EQ(shows[2].find("reason")->asString(), "another ad is showing");
    EXPECT_TRUE(shows[3].find("shown")->asBool());
    // One event for each of the three refusals. Only this unit is listened to, so the app-open ad
    // adds nothing to the list.
    EXPECT_EQ(std::count(events.begin(), events.end(), "failedToShow:_inter"), 3);
}

TEST_F(AdNetworkTest, NothingLoadsBeforeTheNetworkIsInitialised) {
    // Replaces the engine that SetUp() prepared, which leaves the network uninitialised again.
    startEngine();
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    inter.load();
    frames(10, 0.1f);
    EXPECT_FALSE(inter.isAvailable());
    EXPECT_FALSE(inter.show());

    std::vector<AdNetwork::AdapterStatus> adapters;
    net().initialize([&](const std::vector<AdNetwork::AdapterStatus>& a) { adapters = a; });
    EXPECT_FALSE(net().isInitialized());   // completes with the next frame
    frames(1, 0.1f);
    EXPECT_TRUE(net().isInitialized());
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_TRUE(adapters[0].ready);
    inter.load();
    frames(5, 0.1f);
    EXPECT_TRUE(inter.isAvailable());
}

TEST_F(AdNetworkTest, BannersShowWhenLoadedAndHideUntilShownAgain) {
    AdUnit& rect = net().unit("_rectBanner", AdFormat::MediumRectangle);
    // The refused call still leaves its mark: the position and size are kept, and the banner
    // appears by itself once the load is done, with no second show.
    EXPECT_FALSE(rect.show(AdPosition::BottomLeft, AdSize::mediumRectangle()));   // starts loading
    EXPECT_TRUE(net().visibleBanners().empty());
    frames(5, 0.1f);
    ASSERT_EQ(net().visibleBanners(), std::vector<AdUnit*>{&rect});
    EXPECT_EQ(rect.position(), AdPosition::BottomLeft);
    EXPECT_EQ(rect.size().height, 250);
    EXPECT_EQ(net().currentAd(), nullptr);   // a banner is not a full-screen ad

    rect.hide();
    EXPECT_TRUE(net().visibleBanners().empty());
    EXPECT_TRUE(rect.isAvailable());
    // Hiding keeps the loaded ad, so this show succeeds without waiting. The single load record
    // below confirms that nothing was fetched again.
    EXPECT_TRUE(rect.show(AdPosition::Top, AdSize::banner()));   // shown again at once
    EXPECT_EQ(rect.position(), AdPosition::Top);
    EXPECT_EQ(records("_rectBanner", "load").size(), 1u);
    EXPECT_EQ(records("_rectBanner", "hide").size(), 1u);
}

TEST_F(AdNetworkTest, AutoCloseEndsAFullScreenAdAfterItsCountdown) {
    setSetting("ads.autoCloseSeconds", Value(1.0));
    AdUnit& rewarded = net().unit("_rewarded", AdFormat::Rewarded);
    rewarded.load();
    frames(5, 0.1f);
    int rewards = 0;
    rewarded.show([&] { ++rewards; });
    // 5.5 s have passed after 11 frames, so the reward is paid but the closing delay is only half
    // over; the twelfth frame reaches 6 s.
    frames(11, 0.5f);
    EXPECT_TRUE(rewarded.isShowing());
    frames(1, 0.5f);   // 5 s countdown + 1 s
    EXPECT_FALSE(rewarded.isShowing());
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdNetworkTest, RecordsReadAsTheAutomationExpects) {
    AdUnit& inter = net().unit("_inter", AdFormat::Interstitial);
    inter.load();
    frames(30, 0.1f);
    inter.show();
    const auto shows = records("_inter", "show");
    ASSERT_EQ(shows.size(), 1u);
    const Value::Map& m = shows[0].asMap();
    // The entries are read by index, so their order matters as well as their names. A show that
    // succeeds has no "reason" entry.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].first, "unit");
    EXPECT_EQ(m[0].second.asString(), "_inter");
    EXPECT_EQ(m[1].first, "op");
    EXPECT_EQ(m[1].second.asString(), "show");
    EXPECT_EQ(m[2].first, "shown");
    EXPECT_TRUE(m[2].second.asBool());
    EXPECT_EQ(m[3].first, "t");
    EXPECT_NEAR(m[3].second.asFloat(), Time::unscaledTimeExact(), 1e-9);
    // SetUp() ran one frame of 0.1 s and this test 30 more, which makes 3.1 s. The tolerance is
    // wider than for the clock comparison because 0.1f is not exactly 0.1 and the difference adds
    // up.
    EXPECT_NEAR(m[3].second.asFloat(), 3.1, 1e-5);
}

} // namespace
