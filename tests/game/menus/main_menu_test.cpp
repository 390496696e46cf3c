// The main menu as a player uses it: the first-launch cash, the control schemes, the settings
// sliders, the back key and exit panel, help pages, rating, Play, and the daily reward's calendar.
#include "engine/audio/audio_source.hpp"
#include "engine/platform/settings.hpp"
#include "engine/ui/button.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/menus/main_menu/daily_reward_calendar.hpp"
#include "game/menus/main_menu/main_menu.hpp"
#include "game/menus/panels/help_panel.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::DailyRewardCalendar;
using game::MainMenu;

// Plays the main menu through taps, drags and the back key, then reads the outcome from the
// visible objects, the store and the platform record. One test starts on a bare store with
// openMenu; the others go through returningPlayer, which seeds the store first so that neither the
// first-launch popup nor a waiting gift lies over the buttons. Values that decide what waits at
// the start have to be stored before the menu scene is loaded, so the tests that change them load
// the scene again. The gift tests share openTheBox, which expects the dialog to be open already
// and ends in a newly started menu.
constexpr const char* kDialog = "Canvas/DailyReward/Dialog";
constexpr const char* kBox = "Canvas/DailyReward/Dialog/Box/GiftBox";

class MainMenuTest : public MenuTest {
protected:
    // A returning player's menu: the first launch behind them, today's gift already taken.
    void returningPlayer(int cash = 300) {
        store->setInt("isFirstTimeGameStarted", 1);
        DataStorage::Cash(cash);
        store->setInt(DailyRewardCalendar::kDayKey, 1);
        // A claim dated today or later leaves nothing due, so a date this far ahead keeps the
        // dialog closed on whatever day the test runs.
        store->setString(DailyRewardCalendar::kLastClaimKey, "2999-01-01");
        store->setString("Next Reward Time", "2100-01-01 00:00:00");
        openMenu();
    }
    // Adds the days straight to the day field and lets the trip through fromLocal and toLocal
    // carry them into the right month: 31 January plus 1 is day 32, which has to come back as 1
    // February. The result has the same year-month-day form as the stored claim date, ten
    // characters and the terminator in a buffer of 16.
    static std::string todayPlus(int days) {
        DateTime d = Clock::localNow();
        d.day += days;
        const DateTime n = Clock::toLocal(Clock::fromLocal(d));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", n.year, n.month, n.day);
        return buf;
    }
    // Opens the gift box and waits for the menu to start again after the coins.
    void openTheBox() {
        // Kept only to be compared below and never followed, since the menu it points to is
        // replaced when the scene starts again.
        MainMenu* before = MainMenu::Instance();
        // The record adds up over the whole test, so the claim is checked as a difference. Exactly
        // one more vibration also shows that the second tap did nothing.
        const int vibrations = PlatformRecord::current().vibrations;
        tapAt(kBox);
        tapAt(kBox);   // a second tap while it opens claims nothing more
        seconds(1);
        EXPECT_TRUE(shown(kDialog)) << "the box opens in its dialog";
        EXPECT_TRUE(shown(std::string(kDialog) + "/Box/RewardText"));
        EXPECT_EQ(PlatformRecord::current().vibrations, vibrations + 1);
        // Three seconds after the taps the coins are over and the scene has been loaded again; the
        // last wait below is the pop-in time that openMenu also allows.
        seconds(2);
        // A failed ASSERT leaves only this helper, so the calling test still goes on to its own
        // checks.
        ASSERT_EQ(SceneManager::activeSceneName(), game::Scenes::kMainMenu);
        EXPECT_NE(MainMenu::Instance(), before) << "the menu starts again after the coins";
        seconds(2.5f);
    }
};

TEST_F(MainMenuTest, FirstLaunchPaysExactlyThousandThenTheDailyGiftPaysDayOne) {
    openMenu();
    EXPECT_TRUE(shown("Canvas/FirstLaunch"));
    EXPECT_FALSE(shown(kDialog)) << "the popup comes alone";
    EXPECT_FALSE(at(std::string(kDialog) + "/Box/CloseButton")->activeSelf()) << "without the daily reward's close button";
    // Emptied while the popup is still up, so the 1000 read after the tap is the popup's payment
    // and nothing else.
    DataStorage::Cash(0);
    tapAt("Canvas/FirstLaunch/Box/CollectButton");
    EXPECT_EQ(DataStorage::Cash(), 1000);
    EXPECT_EQ(store->getInt("initReward"), 1);
    frames(2);
    seconds(2.5f);
    EXPECT_FALSE(shown("Canvas/FirstLaunch")) << "once only";
    ASSERT_TRUE(shown(kDialog)) << "then the gift of day 1 waits";
    EXPECT_EQ(store->getInt("isNoRewardForYou"), 1);
    tapAt("Canvas/RewardPanel/Box/CloseButton");   // the timed gift's panel lies over it
    frames(1);
    openTheBox();
    // The 1000 of the first launch plus 100 for day 1.
    EXPECT_EQ(DataStorage::Cash(), 1100) << "day 1 pays its 100";
    EXPECT_EQ(store->getInt(DailyRewardCalendar::kDayKey), 1);
    EXPECT_FALSE(shown(kDialog)) << "nothing more waits today";
    const auto reminders = scheduledOn(MainMenu::kReminderChannel);
    ASSERT_EQ(reminders.size(), 1u);
    // One day is 24 * 60 = 1440 minutes; the tolerance of a minute covers the time spent since the
    // reminder was scheduled.
    EXPECT_NEAR(minutesUntil(reminders[0]), 1440, 1);

    // Spent to nothing later on: no second popup.
    DataStorage::Cash(0);
    // A new start on the same store: with no cash left, the stored state alone has to tell this
    // player from a new one.
    relaunch(game::Scenes::kMainMenu);
    seconds(1);
    EXPECT_FALSE(shown("Canvas/FirstLaunch"));
}

TEST_F(MainMenuTest, OneGiftPerCalendarDayUpToEveryVehicleOnDayFifteen) {
    returningPlayer(0);
    // Here claimed is the number of the last day already paid, so a due case opens day claimed +
    // 1. With 13 claimed and three days gone by, the next gift is still day 14: missed days
    // neither skip a gift nor start the row again.
    struct Case { int claimed; std::string lastClaim; bool due; int cashGain; bool allVehicles; };
    const std::vector<Case> cases = {
        {1, todayPlus(0), false, 0, false},     // a second claim the same day gives nothing
        {1, todayPlus(1), false, 0, false},     // the clock set back gives nothing either
        {1, todayPlus(-1), true, 150, false},   // day 2
        {13, todayPlus(-3), true, 2000, false}, // day 14, days missed in between
        {14, todayPlus(-1), true, 0, true},     // day 15: every vehicle, no cash
        {15, todayPlus(-1), false, 0, false},   // day 16: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimed);
        store->setInt(DailyRewardCalendar::kDayKey, c.claimed);
        store->setString(DailyRewardCalendar::kLastClaimKey, c.lastClaim);
        // Takes back what the day 15 case handed out, which would otherwise count as owned in the
        // case after it. Vehicle 0 is left alone because the player has it from the start, hence
        // the expected 1 rather than 0 below.
        for (int v = 1; v < 12; ++v) DataStorage::VehicleStatus(v, 0);
        SceneManager::loadScene(game::Scenes::kMainMenu);
        frames(2);
        seconds(2.5f);
        // Cash is not reset between the cases, so each gain is measured from here.
        const int before = DataStorage::Cash();
        EXPECT_EQ(shown(kDialog), c.due) << "a waiting gift opens its dialog by itself";
        // With nothing due the dialog stays closed, and the bonus box is the player's way to open
        // it and find the gift box locked.
        if (!c.due) tapAt("Canvas/BonusBox");
        ASSERT_TRUE(shown(kDialog));
        EXPECT_EQ(whyNot(kBox), c.due ? "" : "not interactable") << "an empty box cannot be opened";
        if (c.due) openTheBox();
        EXPECT_EQ(DataStorage::Cash() - before, c.cashGain);
        EXPECT_EQ(store->getInt(DailyRewardCalendar::kDayKey), c.claimed + (c.due ? 1 : 0));
        int owned = 0;
        // Each status is 0 or 1, so the sum is the number of vehicles owned.
        for (int v = 0; v < 12; ++v) owned += DataStorage::VehicleStatus(v);
        EXPECT_EQ(owned, c.allVehicles ? 12 : 1);
    }
}

TEST_F(MainMenuTest, DailyRewardControllPaysByDay) {
    returningPlayer(500);
    MainMenu* menu = MainMenu::Instance();
    ASSERT_NE(menu, nullptr);
    // The cash field is the balance afterwards, not the gain: 500 + 100 = 600 on day 1 and 500 +
    // 2000 = 2500 on day 14. Days 0, 15 and 16 leave the 500 untouched even though an amount is
    // passed.
    struct Case { int day, amount, cash; };
    for (const Case& c : std::vector<Case>{{1, 100, 600}, {14, 2000, 2500}, {15, 999, 500}, {16, 999, 500}, {0, 50, 500}}) {
        SCOPED_TRACE(c.day);
        DataStorage::Cash(500);
        menu->DailyRewardControll(c.day, c.amount);
        EXPECT_EQ(DataStorage::Cash(), c.cash);
    }
}

TEST_F(MainMenuTest, TheActiveSchemeButtonCannotBePressedAndIsStored) {
    returningPlayer();
    tapAt("Canvas/MainMenuPanal/BottomRow/SettingsButton");
    ASSERT_TRUE(shown("Canvas/SettingsPanal"));
    // The position in this array is the scheme number that gets stored, so the order must not
    // change.
    const char* buttons[] = {"Canvas/SettingsPanal/Box/ControlTouch", "Canvas/SettingsPanal/Box/ControlWheel",
                             "Canvas/SettingsPanal/Box/ControlTilt"};
    EXPECT_EQ(whyNot(buttons[0]), "not interactable") << "touch buttons are the first scheme";
    // Scheme 0 is active at first and its button cannot be pressed, so it comes last; this way
    // each tap meets a button that is free at that moment.
    for (int scheme : {1, 2, 0}) {
        SCOPED_TRACE(scheme);
        tapAt(buttons[scheme]);
        EXPECT_EQ(DataStorage::DrivingSelection(), scheme);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(at(buttons[i])->getComponent<Button>()->interactable(), i != scheme);
    }
    // The loop ended on scheme 0, which is also the default. Another one is chosen here so that
    // the restart shows a stored value.
    tapAt(buttons[1]);
    relaunch(game::Scenes::kMainMenu);
    frames(2);
    EXPECT_FALSE(at(buttons[1])->getComponent<Button>()->interactable()) << "the stored scheme on the next visit";
}

TEST_F(MainMenuTest, SlidersDraggedByAFingerSetTheVolumes) {
    returningPlayer();
    tapAt("Canvas/MainMenuPanal/BottomRow/SettingsButton");
    // Read before the drags, because the expected changes are relative to wherever the sliders
    // start.
    const float music = DataStorage::MusicVolume(), sound = DataStorage::SoundVolume();
    dragSlider("Canvas/SettingsPanal/Box/MusicSlider", -150);
    dragSlider("Canvas/SettingsPanal/Box/SoundSlider", 120);
    EXPECT_LT(DataStorage::MusicVolume(), music - 0.2f);
    EXPECT_GT(DataStorage::SoundVolume(), std::min(1.0f, sound + 0.1f) - 0.11f);
    EXPECT_NE(DataStorage::SoundVolume(), sound);
    auto* sm = game::SoundManager::Instance();
    ASSERT_NE(sm, nullptr);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, DataStorage::MusicVolume()) << "the music follows at once";
    tapAt("Canvas/SettingsPanal/Box/CloseButton");
    EXPECT_TRUE(shown("Canvas/MainMenuPanal"));
}

TEST_F(MainMenuTest, BackAsksBeforeLeavingAndAskedTwiceChangesNothing) {
    returningPlayer();
    ASSERT_TRUE(shown("Canvas/BonusBox"));
    backKey();
    ASSERT_TRUE(shown("Canvas/ExitPanal"));
    EXPECT_TRUE(shown("Canvas/ExitPanal/Box/NativeAd"));
    EXPECT_FALSE(shown("Canvas/BonusBox"));
    EXPECT_FALSE(shown("Canvas/MainMenuPanal"));
    at("Canvas/ExitPanal/Box/NativeAd")->setActive(false);   // a second back must not bring it again
    backKey();
    EXPECT_TRUE(shown("Canvas/ExitPanal"));
    EXPECT_FALSE(shown("Canvas/ExitPanal/Box/NativeAd"));
    tapAt("Canvas/ExitPanal/Box/NoButton");
    EXPECT_TRUE(shown("Canvas/MainMenuPanal"));
    EXPECT_TRUE(shown("Canvas/BonusBox"));
    EXPECT_FALSE(shown("Canvas/ExitPanal"));
    tapAt("Canvas/MainMenuPanal/ExitButton");
    EXPECT_TRUE(shown("Canvas/ExitPanal"));
    // The placeholder was switched off by hand above, so it would be visible here only if
    // something had turned it on again.
    EXPECT_FALSE(shown("Canvas/ExitPanal/Box/NativeAd")) << "only the back key shows the ad placeholder";
}

TEST_F(MainMenuTest, LinksOpenTheirPagesAndPlayLeadsToTheModeSelection) {
    setSetting("links.moreGames", Value("https://more.example/"));
    setSetting("links.privacyPolicy.0", Value("https://policy.example/0"));
    returningPlayer();
    tapAt("Canvas/MainMenuPanal/BottomRow/MoreButton");
    tapAt("Canvas/MainMenuPanal/BottomRow/SettingsButton");
    tapAt("Canvas/SettingsPanal/Box/PrivacyButton");
    // The whole list is compared, so the order counts and an extra page opened along the way would
    // fail too.
    EXPECT_EQ(PlatformRecord::current().openedUrls, (std::vector<std::string>{"https://more.example/", "https://policy.example/0"}));
    EXPECT_TRUE(game::AdsManagerWrapper::Instance()->AdShown) << "leaving for a page spares the player the app-open ad";
    tapAt("Canvas/SettingsPanal/Box/CloseButton");
    tapAt("Canvas/MainMenuPanal/BottomRow/StartButton");
    // The target's name is set at the tap, while the scene itself follows later; until allows it 3
    // * 60 = 180 frames.
    EXPECT_EQ(DataStorage::sceneToBeLoadName, game::Scenes::kModeSelection);
    EXPECT_TRUE(until(game::Scenes::kModeSelection, 3)) << "through the loading screen";
}

TEST_F(MainMenuTest, HelpPagesWrapBothWays) {
    returningPlayer();
    tapAt("Canvas/MainMenuPanal/BottomRow/HelpButton");
    ASSERT_TRUE(shown("Canvas/HelpPanel"));
    EXPECT_FALSE(shown("Canvas/MainMenuPanal"));
    auto* help = at("Canvas/HelpPanel")->getComponent<game::HelpPanel>();
    const int pages = int(help->panels.size());
    // Stops here if the panels are missing, since the checks below index into them.
    ASSERT_GE(pages, 4);
    tapAt("Canvas/HelpPanel/Box/LeftButton");
    // With four pages, a step left from page 0 has to give 3, not -1; the step right further down
    // goes from 3 back to 0.
    EXPECT_EQ(help->page(), pages - 1) << "left of the first page is the last";
    for (int i = 0; i < pages; ++i) EXPECT_EQ(help->panels[size_t(i)]->activeSelf(), i == pages - 1);
    tapAt("Canvas/HelpPanel/Box/RightButton");
    EXPECT_EQ(help->page(), 0);
    tapAt("Canvas/HelpPanel/Box/RightButton");
    EXPECT_TRUE(help->panels[1]->activeSelf());
    tapAt("Canvas/HelpPanel/Box/CloseButton");
    EXPECT_FALSE(shown("Canvas/HelpPanel"));
    EXPECT_TRUE(shown("Canvas/MainMenuPanal"));
}

TEST_F(MainMenuTest, FourStarsOpenTheStorePageThreeOnlyThank) {
    setSetting("links.storePage", Value("https://store.example/skyramp"));
    returningPlayer();
    // Both ratings run in one visit, so the second pass also shows that an earlier rating does not
    // keep the button from opening the panel.
    for (int stars : {3, 4}) {
        SCOPED_TRACE(stars);
        // Emptied in each pass, so the count below belongs to this rating alone.
        PlatformRecord::current().openedUrls.clear();
        tapAt("Canvas/MainMenuPanal/BottomRow/RateButton");
        ASSERT_TRUE(shown("Canvas/RatePanel"));
        EXPECT_FALSE(shown("Canvas/RatePanel/Box/RateButton")) << "no rating before a star is chosen";
        tapAt("Canvas/RatePanel/Box/Stars/Star" + std::to_string(stars));
        // Stars are numbered from 1. Choosing the third fills Star1 to Star3 and leaves Star4 and
        // Star5 empty.
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(at("Canvas/RatePanel/Box/Stars/Star" + std::to_string(i) + "/Filled")->activeSelf(), i <= stars);
        tapAt("Canvas/RatePanel/Box/RateButton");
        EXPECT_TRUE(shown("Canvas/RatePanel/Box/ThankYou"));
        EXPECT_EQ(PlatformRecord::current().openedUrls.size(), stars >= 4 ? 1u : 0u);
        // The panel closes by itself after the thanks; nothing is tapped here.
        seconds(1.1f);
        EXPECT_FALSE(shown("Canvas/RatePanel"));
        EXPECT_EQ(store->getInt("Rate_Us"), 1);
    }
}

} // namespace
} // namespace menutest
