// The timed coin gift on the menu, on the engine's wall clock: the first gift at once, waits of 2, 4
// and 8 hours with their notifications, the 10-hour pause after the fourth claim, a clock set forward,
// and a damaged stored time.
#include "engine/platform/settings.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/main_menu/time_based_reward.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::TimeBasedReward;

// These tests drive the main menu through the settings store and the wall clock's offset: menuAt
// moves the clock and opens or reloads the menu, and the checks read the panel's texts, the coin
// balance and the scheduled reminder. The claims of a test carry over from one menuAt to the next,
// so its steps build on each other and must run in order. Two cases move the clock while the menu
// stays open, to exercise the running countdown instead of the opening of the panel.
constexpr const char* kPanel = "Canvas/RewardPanel";
constexpr const char* kClaim = "Canvas/RewardPanel/Box/ClaimButton";

class TimedRewardTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        store->setInt("isFirstTimeGameStarted", 1);   // no first-launch popup over the panel
        store->setInt("Daily Reward Day", 15);        // nor a daily gift under it
        DataStorage::Cash(100);
    }
    // The clock moved to `hours` after the test's start, then the menu opened (again).
    void menuAt(double hours) {
        // The setting is in minutes and counts from the test's start, not from the last call: 2.01
        // hours gives 120.6 minutes, 36 seconds past a two-hour wait. It is set before the menu
        // loads so that the new menu already sees the moved time.
        setSetting("clock.offsetMinutes", Value(hours * 60));
        if (SceneManager::activeSceneName() == game::Scenes::kMainMenu) {
            SceneManager::loadScene(game::Scenes::kMainMenu);
            frames(2);
            seconds(2.5f);
        } else {
            openMenu();
        }
    }
    TimeBasedReward* reward() { return at("TimedReward")->getComponent<TimeBasedReward>(); }
    std::string timer() { return at("Canvas/RewardPanel/Box/TimerText")->getComponent<Text>()->text; }
    // Returned by value, so amounts read at a test's start stay usable after a reload has replaced
    // the component.
    std::vector<int> rewards() { return reward()->Rewards; }
    // With nothing scheduled the result is -1, which fails the caller's comparison too instead of
    // indexing an empty list.
    double reminderMinutes() {
        const auto n = scheduledOn(TimeBasedReward::kChannel);
        EXPECT_EQ(n.size(), 1u) << "one reminder at a time";
        return n.empty() ? -1 : minutesUntil(n[0]);
    }
};

TEST_F(TimedRewardTest, TheFirstGiftIsReadyAndItsClaimStartsTwoHours) {
    menuAt(0);
    ASSERT_TRUE(shown(kPanel)) << "the first start opens the panel with the gift ready";
    EXPECT_EQ(timer(), "GET REWARD");
    const std::vector<int> amounts = rewards();
    EXPECT_EQ(at("Canvas/RewardPanel/Box/DescriptionText")->getComponent<Text>()->text,
              "YOUR REWARD OF " + std::to_string(amounts[0]) + " COINS IS READY!");
    tapAt(kClaim);
    EXPECT_EQ(DataStorage::Cash(), 100 + amounts[0]);
    // Two readings are accepted because a second of the real clock may pass between the claim and
    // the check.
    EXPECT_TRUE(timer() == "02:00:00" || timer() == "01:59:59") << timer();
    EXPECT_FALSE(shown(kClaim));
    EXPECT_TRUE(shown("Canvas/RewardPanel/Box/VideoButton"));
    EXPECT_NEAR(reminderMinutes(), 120, 0.1);
    setSetting("clock.offsetMinutes", Value(3.0 / 60));   // three seconds of the wall clock
    frames(2);
    EXPECT_TRUE(timer() == "01:59:57" || timer() == "01:59:56") << "the countdown follows the clock: " << timer();
    // No frame runs between the two reads, so the time inside the sentence must match the timer
    // exactly. The double space before it belongs to the text.
    EXPECT_EQ(at("Canvas/RewardPanel/Box/DescriptionText")->getComponent<Text>()->text,
              "YOUR REWARD OF " + std::to_string(amounts[1]) + " COINS WILL BE READY IN  " + timer() + ".");
}

TEST_F(TimedRewardTest, FourClaimsThenTenHoursPauseThenTwoHoursForTheSecondAmount) {
    menuAt(0);
    const std::vector<int> amounts = rewards();
    struct Step { double at; int amount; double nextWait; };
    // Each start lies 0.01 hours (36 seconds) past the wait begun at the step before: 2.01 + 4 =
    // 6.01, so 6.02; 6.02 + 8 = 14.02, so 14.03. The last wait, 600 minutes, is the pause.
    const std::vector<Step> steps = {{0, amounts[0], 120}, {2.01, amounts[1], 240}, {6.02, amounts[2], 480}, {14.03, amounts[3], 600}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        if (s.at > 0) menuAt(s.at);
        ASSERT_TRUE(shown(kPanel)) << "a due gift opens its panel";
        const int before = DataStorage::Cash();
        tapAt(kClaim);
        EXPECT_EQ(DataStorage::Cash() - before, s.amount);
        EXPECT_NEAR(reminderMinutes(), s.nextWait, 0.1);
    }
    EXPECT_FALSE(shown("Canvas/MainMenuPanal/GiftButton")) << "the pause hides the gift";
    EXPECT_FALSE(shown(kPanel));

    // The pause ends near 24.03 hours, so the two openings at 23.93 and 24.04 lie about six
    // minutes before and half a minute after it.
    menuAt(14.03 + 9.9);
    EXPECT_FALSE(shown("Canvas/MainMenuPanal/GiftButton")) << "still pausing";
    menuAt(14.03 + 10.01);
    EXPECT_TRUE(shown("Canvas/MainMenuPanal/GiftButton")) << "the pause is over";
    EXPECT_FALSE(shown(kPanel));
    // The two hours count from this opening of the menu: counted from the pause's end, about 0.6
    // minutes would be gone already, more than the tolerance allows.
    EXPECT_NEAR(reminderMinutes(), 120, 0.1) << "and the next gift two hours away";
    tapAt("Canvas/MainMenuPanal/GiftButton");
    EXPECT_TRUE(timer() == "02:00:00" || timer() == "01:59:59") << timer();
    EXPECT_NE(at("Canvas/RewardPanel/Box/DescriptionText")->getComponent<Text>()->text.find(std::to_string(amounts[1]) + " COINS"),
              std::string::npos);
}

TEST_F(TimedRewardTest, TheClockSetForwardMakesAWaitingGiftDue) {
    menuAt(0);
    tapAt(kClaim);
    ASSERT_FALSE(shown(kClaim));
    // One minute past the two-hour wait, set without menuAt, since a reload would test the opening
    // of the menu instead.
    setSetting("clock.offsetMinutes", Value(121.0));
    frames(2);
    EXPECT_EQ(timer(), "GET REWARD") << "the running countdown notices";
    EXPECT_TRUE(shown(kClaim));
    // A countdown that runs out ends its sentence without the exclamation mark that a gift found
    // ready on opening has.
    EXPECT_EQ(at("Canvas/RewardPanel/Box/DescriptionText")->getComponent<Text>()->text,
              "YOUR REWARD OF " + std::to_string(rewards()[1]) + " COINS IS READY");
}

TEST_F(TimedRewardTest, ADamagedTimeCountsAsDueAndIsReported) {
    // One value cannot be read as a time at all; the other has the right form but an absurdly
    // distant year.
    for (const char* bad : {"yesterday", "9999-01-01 00:00:00"}) {
        SCOPED_TRACE(bad);
        store->setString(TimeBasedReward::NextRewardTimeKey, bad);
        // A fresh store offers its first gift at once anyway, so a later index is stored to make
        // the damaged time matter.
        store->setInt(TimeBasedReward::CurrentRewardIndexKey, 1);
        Log::clearRecent();
        menuAt(0);
        EXPECT_TRUE(gptest::logged("\"Next Reward Time\" is not a time"));
        ASSERT_TRUE(shown(kPanel));
        EXPECT_EQ(timer(), "GET REWARD");
    }
}

} // namespace
} // namespace menutest
