// The mode selection as a player meets it: the driver-type panel, the tiles' counts, locks and
// texts by the featured mode and the progress in the store, the one-time reward panels, the locked
// tile's dialog, the secret mode's countdown and its opening, and where the buttons lead.
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/services/remote_config.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/menus/mode_selection/mode_selection.hpp"
#include "game/menus/mode_selection/super_mode_bool.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::ModeSelection;
using game::SecretTimer;
namespace Scenes = game::Scenes;

// Checks the mode selection and its secret countdown, from a seeded store through to what the
// screen shows, pays and loads. The fixture's tests go through open(), which starts the engine
// again on the same store with a chosen featured mode, so whatever is stored beforehand is read as
// at a real start. The screen begins with the driver-type panel, and the tiles can be tapped only
// after a choice there, which chooseStunt makes. The secret timer lives on across scenes and
// counts GameTime up towards TotalTime; tests move GameTime forward by hand rather than wait
// fifteen minutes.
constexpr const char* kPanel = "Canvas/ModeSelection";
// The position is the mode number, used alike for the tiles, the level counters and the expected
// values, so the order must stay: Jungle is 2, as in game::Mode::Jungle.
const char* const kTileNames[] = {"Mega Ramp", "Dragon", "Jungle", "Stunt", "Sci-Fi"};

// For 2 this gives "Canvas/ModeSelection/Tiles/Jungle". Finding a tile by name rather than by
// position matters because the featured tile is moved to the front of the row.
std::string tile(int m) { return std::string(kPanel) + "/Tiles/" + kTileNames[m]; }

class ModeSelectionTest : public MenuTest {
protected:
    // A start of the game with the remote featured mode `r` (and the extra tracks installed or not),
    // then the screen as the menu opens it.
    void open(int r = 2, bool pack = true) {
        // Written before the engine starts, so that this start finds the value; the first ASSERT
        // below confirms that it arrived.
        svctest::writeFile(dataDir() / "remote_config.json", "{\"ModeSelection\": " + std::to_string(r) + "}");
        startEngine();
        // Only the install folder differs between the two cases. The scenes are registered from
        // the content folder either way, so without the pack the screens still open and just the
        // extra tracks are absent.
        ServiceConfig::setInstallDir(pack ? std::filesystem::path(SKYRAMP_CONTENT_OUT) : installDir());
        game::registerContentScenes(SKYRAMP_CONTENT_OUT);
        DataStorage::OpenAd = false;
        launch(Scenes::kMainMenu);
        standIns();
        ASSERT_EQ(game::OstavoInitialization::RemoteModeSelection(), r);
        // Without the pack the loaded flag never turns true, so there the end of the request is
        // what to wait for.
        ASSERT_TRUE(stepUntil([pack] {
            return pack ? game::ConstantValues::AssetBundleLoaded : game::BundlesRetriever::Instance()->BundleRequest->isDone();
        }));
        frames(2);
        ASSERT_EQ(game::ConstantValues::AssetBundleLoaded, pack);
        if (noticeShown()) closeNotice();   // what the menu said about the pack is behind the player
        SceneManager::loadScene(Scenes::kModeSelection);
        frames(2);
        ASSERT_EQ(SceneManager::activeSceneName(), Scenes::kModeSelection);
    }
    // The pack's notice (kept across scenes, so not under the screen's roots).
    static GameObject* notice() { return game::BundlesRetriever::Instance()->ErrorObject.get(); }
    static bool noticeShown() { return notice() && notice()->activeInHierarchy(); }
    // Pressed through the object itself, as tapAt searches only the active scene's roots.
    void closeNotice() { tap(&notice()->transform().find("Box/CloseButton")->gameObject()); }
    // The screens the buttons lead to: stand-ins for those that are not in the build yet.
    static void standIns() {
        for (const char* s : {Scenes::kLevelSelection, Scenes::kEnvSelection, Scenes::kSelection, Scenes::kSuperSelection})
            if (!SceneManager::hasScene(s)) gptest::registerStandInScenes({s});
    }
    void chooseStunt() {
        if (noticeShown()) closeNotice();   // the missing pack's notice, answered
        tapAt("Canvas/DriverType/StuntButton");
        seconds(1.2f);   // the tiles' pop
    }
    // Returns a marker text instead of following a null pointer, so a wrong path shows up as a
    // readable mismatch next to the failure that at() reports.
    static std::string text(const std::string& path) {
        GameObject* g = at(path);
        Text* t = g ? g->getComponent<Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    static std::string count(int m) { return text(tile(m) + "/Face/Inner/Count"); }
    static float fill(int m) { return at(tile(m) + "/Face/Inner/Bar/Fill")->getComponent<Image>()->fillAmount(); }
    static ModeSelection& screen() { return *ModeSelection::Instance; }
    static bool itemShown(size_t i) { return screen().SecretModeItems[i]->activeInHierarchy(); }
};

// What the tiles say and which are open, by the featured mode and the store.
TEST_F(ModeSelectionTest, TilesShowTheFeaturedModeCountsAndLocks) {
    // The fields down to currentMode are put in place before the screen opens; the rest is what it
    // must show. The open list names just the tiles that the featured mode opens, and the loop
    // adds those opened by stored progress.
    struct Case {
        const char* what;
        int r;
        int counter[5];       // -1: not written
        int completed;        // "TotalLvlUnlocked"
        int currentMode;      // on arrival
        int wantMode;
        std::vector<int> open;
        std::vector<std::string> counts;
        std::vector<float> fills;
    };
    // Each mode's levels start at ten times its number, so a jungle counter of 24 shows 24 - 20 =
    // 4 and a fill of 0.4, and a sci-fi counter of 45 shows 5 and 0.5. The texts are compared
    // exactly: "0/10" without progress, but "4/ 10" with a space once there is some.
    const std::vector<Case> cases = {
        {"a first visit featuring dragon", 1, {-1, -1, -1, -1, -1}, 0, 0, 1, {1}, {"0/10", "0/10", "0/10", "0/10", "0/10"}, {0, 0, 0, 0, 0}},
        {"four jungle levels done", 2, {-1, -1, 24, -1, -1}, 4, 2, 2, {2}, {"0/10", "0/10", "4/ 10", "0/10", "0/10"}, {0, 0, 0.4f, 0, 0}},
        {"seven done, two modes open", 2, {3, 10, 27, -1, -1}, 7, 2, 2, {2}, {"3/ 10", "0/10", "7/ 10", "0/10", "0/10"}, {0.3f, 0, 0.7f, 0, 0}},
        {"back from a race", 1, {-1, -1, -1, -1, -1}, 0, game::Mode::Pvp, 1, {1}, {"0/10", "0/10", "0/10", "0/10", "0/10"}, {0, 0, 0, 0, 0}},
        {"featured sci-fi opens stunt too", 3, {-1, -1, -1, 30, 45}, 0, 0, 4, {3, 4}, {"0/10", "0/10", "0/10", "0/10", "5/ 10"}, {0, 0, 0, 0, 0.5f}},
        {"a featured value outside 0..4", 7, {-1, -1, -1, -1, -1}, 0, 3, 3, {}, {"0/10", "0/10", "0/10", "0/10", "0/10"}, {0, 0, 0, 0, 0}},
        {"outside 0..4, back from a race", 9, {-1, -1, -1, -1, -1}, 0, game::Mode::Pvp, 9, {}, {"0/10", "0/10", "0/10", "0/10", "0/10"}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, counters and opened modes from one case would carry over into the next,
        // since open() keeps the store.
        store->deleteAll();
        for (int m = 0; m < 5; ++m)
            if (c.counter[m] >= 0) DataStorage::setLevelCounter(m, c.counter[m]);
        if (c.counter[0] >= 0) DataStorage::Mode1Availability(1);
        // The dragon levels start at 10, so a counter of exactly 10 means nothing done yet and
        // leaves the mode locked.
        if (c.counter[1] > 10) DataStorage::Mode2Availability(1);
        DataStorage::SetTotalLvlUnlocked(c.completed);
        DataStorage::Current_Mode(c.currentMode);
        open(c.r);
        chooseStunt();
        // In these cases a featured 1 or 2 becomes the current mode and 3 leads to mode 4. The
        // value 7 leaves the stored mode 3 alone, but after a race there is no tile mode to go
        // back to and the raw 9 is taken.
        EXPECT_EQ(DataStorage::Current_Mode(), c.wantMode);
        for (int m = 0; m < 5; ++m) {
            SCOPED_TRACE(kTileNames[m]);
            const bool wantOpen = std::find(c.open.begin(), c.open.end(), m) != c.open.end() || (m == 0 && c.counter[0] >= 0) ||
                                  (m == 1 && c.counter[1] > 10);
            EXPECT_EQ(shown(tile(m) + "/Lock"), !wantOpen);
            // Checked besides the lock, because a hidden lock alone would not prove that the tile
            // can be tapped.
            EXPECT_EQ(whyNot(tile(m)) == "", wantOpen) << whyNot(tile(m));
            EXPECT_EQ(count(m), c.counts[size_t(m)]);
            EXPECT_NEAR(fill(m), c.fills[size_t(m)], 1e-4f);
        }
        if (c.r == 1) {
            // No case with this featured mode writes the dragon counter, so the 10 comes from
            // opening the screen.
            EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Dragon(), 10) << "raised to its first level";
        }
        // Values such as 7 and 9 have no sprite or tile to put in front. The other branch uses c.r
        // as an index and must not be reached with them.
        if (c.r < 0 || c.r > 4) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(screen().LineBarModesImage[size_t(i)]->sprite, screen().ModeSpriteGray[size_t(i)]) << "the strip as laid out";
        } else {
            EXPECT_EQ(screen().LineBarModesImage[0]->sprite, screen().ModeSprite[size_t(c.r)]) << "the featured mode leads the strip";
            EXPECT_EQ(at(std::string(kPanel) + "/Tiles")->transform().child(0), &at(tile(c.r))->transform()) << "and the row";
        }
    }
}

// The counts of completed levels still needed sit on the locks of the modes they open; an opened
// mode's count is hidden with its lock.
TEST_F(ModeSelectionTest, SevenCompletedLevelsLeaveMinusTwoTwoAndThree) {
    DataStorage::SetTotalLvlUnlocked(7);
    // Opens the mega ramp, whose lock carries the text that goes negative; with the lock gone the
    // -2 is written but not seen.
    DataStorage::Mode1Availability(1);
    DataStorage::setLevelCounter(0, 5);
    open(2);
    chooseStunt();
    // The three texts are 5, 9 and 10 less the seven completed levels: -2, 2 and 3.
    EXPECT_EQ(screen().DrangonModeUnlockTxt->text, "AFTER -2 LEVELS");
    EXPECT_EQ(screen().JungleModeUnlockTxt->text, "AFTER 2 LEVELS");
    EXPECT_EQ(screen().ScifiModeUnlockTxt->text, "AFTER 3 LEVELS");
    EXPECT_FALSE(screen().DrangonModeUnlockTxt->gameObject().activeInHierarchy()) << "its mode (mega ramp) is open";
    EXPECT_TRUE(shown(tile(4) + "/Lock/UnlockSlot/ScifiUnlockText")) << "the ten-level count on the sci-fi lock";
}

TEST_F(ModeSelectionTest, EachRewardPanelShowsOnceAndClaimingPaysAThousand) {
    // Here pending is the number waiting in the store, panel the position in ModeRewards, and
    // claim the same panel's path in the scene.
    struct Case { int pending; size_t panel; const char* claim; };
    const Case cases[] = {{5, 0, "Canvas/MegaRampReward"}, {9, 1, "Canvas/DragonReward"}, {10, 2, "Canvas/ScifiReward"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        store->setInt("ModeReward", c.pending);
        DataStorage::Cash(100);
        open(2);
        // Asks for each object's own switch, so the answer does not depend on whether its parents
        // are showing.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(screen().ModeRewards[i]->activeSelf(), i == c.panel);
        // The fourth entry is no panel but a badge that accompanies whichever of the three is up.
        EXPECT_TRUE(screen().ModeRewards[3]->activeSelf());
        // Reset when the screen opens, before anything is claimed. That is why loading the scene
        // again further down shows no panel.
        EXPECT_EQ(store->getInt("ModeReward"), 0) << "consumed";
        chooseStunt();
        tapAt(std::string(c.claim) + "/Box/ClaimButton");
        EXPECT_FALSE(shown(c.claim));
        EXPECT_EQ(DataStorage::Cash(), 1100);
        // Claiming the first or second panel leaves the badge on; the third switches it off.
        EXPECT_EQ(screen().ModeRewards[3]->activeSelf(), c.panel != 2) << "the last of the three takes the badge along";
        SceneManager::loadScene(Scenes::kModeSelection);
        frames(2);
        for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(screen().ModeRewards[i]->activeSelf()) << "once only";
    }
}

TEST_F(ModeSelectionTest, LockedTileExplainsItselfAndTheTilesLeadOn) {
    open(2, false);
    chooseStunt();
    // The locked tile itself takes no taps, but its lock does, and that is what leads to the
    // dialog.
    tapAt(tile(1) + "/Lock");
    EXPECT_FALSE(shown("Canvas/LockDialog")) << "after half a second";
    seconds(0.6f);
    ASSERT_TRUE(shown("Canvas/LockDialog"));
    tapAt("Canvas/LockDialog/Box/OkButton");
    seconds(0.6f);
    EXPECT_FALSE(shown("Canvas/LockDialog"));
    EXPECT_EQ(SceneManager::activeSceneName(), Scenes::kModeSelection);

    // The race needs the extra tracks: the notice, and the player stays.
    tapAt(std::string(kPanel) + "/Others/RaceButton");
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), Scenes::kModeSelection);
    ASSERT_TRUE(noticeShown()) << "the pack notice";
    // The refused race must leave no trace, or the next mode chosen would start as a multiplayer
    // one.
    EXPECT_FALSE(DataStorage::MultiPlayerMode);
    closeNotice();

    // A pack mode's tile says so too, and goes on (the level selection asks again before a run).
    DataStorage::current_level(5);
    DataStorage::Mode1Availability(1);
    // The mode was opened in the store while the screen was already up, so the screen is loaded
    // again to show the tile without its lock.
    SceneManager::loadScene(Scenes::kModeSelection);
    frames(2);
    chooseStunt();
    tapAt(tile(0));
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(DataStorage::sceneToBeLoadName, Scenes::kLevelSelection);
    closeNotice();
    SceneManager::loadScene(Scenes::kModeSelection);
    frames(2);
    chooseStunt();
    // The jungle has installed tracks: no notice.
    tapAt(tile(2));
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(DataStorage::Current_Mode(), game::Mode::Jungle);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, Scenes::kLevelSelection);
    // The mega ramp tile had already set the same scene name, so it is the arrival that shows the
    // jungle tile leading on.
    EXPECT_TRUE(until(Scenes::kLevelSelection, 3));
}

TEST_F(ModeSelectionTest, OtherWaysToPlayAndTheBackKey) {
    struct Case { const char* button; int mode; const char* scene; };
    const Case cases[] = {{"FreeRideButton", game::Mode::Free, Scenes::kSelection},
                          {"DerbyButton", game::Mode::Derby, Scenes::kLevelSelection},
                          {"RaceButton", game::Mode::Pvp, Scenes::kSelection}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Every button leaves the screen, so each case needs a start of its own.
        open(2);
        ASSERT_TRUE(game::ConstantValues::AssetBundleLoaded);
        chooseStunt();
        tapAt(std::string(kPanel) + "/Others/" + c.button);
        EXPECT_EQ(DataStorage::Current_Mode(), c.mode);
        EXPECT_EQ(DataStorage::MultiPlayerMode, c.mode == game::Mode::Pvp);
        EXPECT_TRUE(until(c.scene, 3));
    }
    open(2);
    backKey();
    EXPECT_TRUE(until(Scenes::kMainMenu, 3)) << "from the driver-type panel";
    open(2);
    chooseStunt();
    tapAt(tile(1) + "/Lock");
    // The lock dialog comes half a second after the tap; a back key pressed earlier would find
    // nothing on top and leave the screen.
    seconds(0.6f);
    backKey();
    EXPECT_FALSE(shown("Canvas/LockDialog")) << "the back key closes what is on top first";
    EXPECT_EQ(SceneManager::activeSceneName(), Scenes::kModeSelection);
    backKey();
    EXPECT_TRUE(until(Scenes::kMainMenu, 3));
}

TEST_F(ModeSelectionTest, DriverTypeSetsTheGarage) {
    // Marks the introduction as seen, so the choice of super cars leads straight to the modes; the
    // film has its own test below.
    store->setInt(game::SuperModeBool::kPlayedKey, 1);
    open(2);
    EXPECT_TRUE(shown("Canvas/DriverType"));
    EXPECT_FALSE(shown(kPanel));
    tapAt("Canvas/DriverType/SuperButton");
    EXPECT_TRUE(DataStorage::SuperHeroMode);
    // The stored number runs opposite to the flag: 0 for super cars, 1 for stunt vehicles.
    EXPECT_EQ(DataStorage::CurrentSuperMode(), 0);
    EXPECT_FALSE(shown("SuperCarsIntro")) << "already seen: straight to the modes";
    EXPECT_FALSE(shown("Canvas/DriverType"));
    EXPECT_TRUE(shown(kPanel));
    // Glow is indexed by mode number, and open(2) made mode 2 the current one.
    EXPECT_TRUE(screen().Glow[2]->gameObject().activeSelf()) << "the current mode glows";
    EXPECT_FALSE(screen().Glow[0]->gameObject().activeSelf());

    open(2);
    tapAt("Canvas/DriverType/StuntButton");
    EXPECT_FALSE(DataStorage::SuperHeroMode);
    EXPECT_EQ(DataStorage::CurrentSuperMode(), 1);
    EXPECT_TRUE(shown(kPanel));
}

// On a fresh install the first tap on super cars plays their introduction: opening the screen (or
// choosing stunt vehicles) marks nothing, and it is marked seen only once skipped or watched to its
// end; the music stops meanwhile and comes back at its volume. The next visit goes straight on.
TEST_F(ModeSelectionTest, TheIntroductionPlaysOnTheFirstChoiceOfSuperCarsUntilSkippedOrOver) {
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        // The pass before has marked the film as seen, and open() keeps the store, so the mark has
        // to go first.
        store->deleteKey(game::SuperModeBool::kPlayedKey);
        open(2);
        seconds(1);
        EXPECT_EQ(store->getInt(game::SuperModeBool::kPlayedKey), 0) << "opening the screen marks nothing";
        chooseStunt();
        // Opened again because the choice of stunt vehicles has already closed the driver-type
        // panel.
        open(2);
        EXPECT_EQ(store->getInt(game::SuperModeBool::kPlayedKey), 0) << "nor does a choice of stunt vehicles";
        tapAt("Canvas/DriverType/SuperButton");
        frames(1);
        ASSERT_TRUE(shown("SuperCarsIntro"));
        EXPECT_FALSE(shown(kPanel));
        EXPECT_FALSE(shown("Canvas/DriverType")) << "nothing of the panel shows through the film";
        auto* smb = GameObject::find("Script")->getComponent<game::SuperModeBool>();
        auto* music = game::SoundManager::Instance()->AudioObject.get();
        EXPECT_EQ(music->volume, 0.0f) << "silent";
        EXPECT_FALSE(smb->Camera->activeSelf());
        if (skip) {
            seconds(2);
            EXPECT_EQ(store->getInt(game::SuperModeBool::kPlayedKey), 0) << "not yet seen while it plays";
            tapAt("SuperCarsIntro/IntroCanvas/SkipButton");
        } else {
            // Pins the film's length from both sides: still running after 53.5 seconds, over one
            // second later.
            seconds(53.5f);
            EXPECT_TRUE(shown("SuperCarsIntro"));
            EXPECT_EQ(store->getInt(game::SuperModeBool::kPlayedKey), 0);
            seconds(1.0f);
        }
        EXPECT_FALSE(shown("SuperCarsIntro"));
        EXPECT_EQ(store->getInt(game::SuperModeBool::kPlayedKey), 1);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_EQ(music->volume, DataStorage::MusicVolume()) << "the music back at its volume";
        EXPECT_TRUE(smb->Camera->activeSelf());
        EXPECT_TRUE(shown(kPanel));

        // A new start on the same store, so it is the stored mark that skips the film.
        open(2);
        tapAt("Canvas/DriverType/SuperButton");
        frames(1);
        EXPECT_FALSE(shown("SuperCarsIntro")) << "seen once is enough";
        EXPECT_TRUE(shown(kPanel));
    }
}

// ---- the secret mode ----

// Both fields two digits: a single seconds digit ("15:0", "14:5") reads as a cut-off time.
TEST(SecretCountdown, ShowsWholeMinutesAndSecondsEachTwoDigits) {
    // Fractions are dropped, not rounded: 899.5 counts as 899 = 14 * 60 + 59. For 845 the rest is
    // 5 and needs its leading zero, and a time already overrun stays at zero instead of turning
    // negative.
    const std::pair<float, const char*> cases[] = {{900, "15:00"}, {899.5f, "14:59"}, {845, "14:05"}, {840, "14:00"},
                                                   {65, "01:05"},  {0.5f, "00:00"},   {-3, "00:00"}};
    for (const auto& [left, want] : cases) EXPECT_EQ(SecretTimer::format(left), want) << left;
}

TEST_F(ModeSelectionTest, SecretCountdownCountsPlayNotFrozenTimeAndOpensOnlyOnItsScreens) {
    open(2);
    SecretTimer* timer = SecretTimer::Instance.get();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->TotalTime, 900) << "a fresh install";
    EXPECT_EQ(store->getFloat("SecretTime"), 900);
    chooseStunt();
    const std::string label = std::string(kPanel) + "/SecretEntry/Countdown/Time";
    EXPECT_TRUE(shown(std::string(kPanel) + "/SecretEntry"));
    while (timer->GameTime < 59.5f) frames(1);   // a minute since the screen opened
    // With 59.5 seconds counted, 900 - 59.5 = 840.5 are left, shown as 840 = 14 * 60. The label
    // stays at this value until 60 seconds are passed, which leaves the next checks about half a
    // second of play.
    EXPECT_EQ(text(label), "14:00") << "after a minute of play";
    EXPECT_EQ(text(tile(3) + "/Lock/Countdown/Time"), "14:00");
    Time::setTimeScale(0);
    seconds(30);
    // Has to be set back before going on, as the countdown below needs running time.
    Time::setTimeScale(1);
    EXPECT_EQ(text(label), "14:00") << "frozen time does not count";
    tapAt(std::string(kPanel) + "/SecretEntry");
    EXPECT_TRUE(shown("Canvas/SecretInfo"));
    EXPECT_EQ(text("Canvas/SecretInfo/Box/Countdown/Time"), "14:00");
    tapAt("Canvas/SecretInfo/Box/CloseButton");
    EXPECT_TRUE(shown(std::string(kPanel) + "/SecretEntry"));

    // In the main menu the countdown goes on but opens nothing; back on the screen it does.
    SecretTimer::Instance->GameTime = SecretTimer::Instance->TotalTime - 5;
    SceneManager::loadScene(Scenes::kMainMenu);
    // Five seconds were left, so the countdown runs out here, on a screen that must not open the
    // mode.
    seconds(10);
    EXPECT_EQ(store->getInt("RewardMode"), 0);
    EXPECT_EQ(DataStorage::Mode4Availability(), 0);
    SceneManager::loadScene(Scenes::kModeSelection);
    frames(2);
    EXPECT_EQ(store->getInt("RewardMode"), 1);
    // The reward mark is there within two frames of arriving; the mode itself gets a little
    // longer.
    seconds(0.2f);
    EXPECT_EQ(DataStorage::Mode4Availability(), 1);
    // The stunt levels start at 30, so the opened mode begins at its first level.
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Stunt(), 30);
    ASSERT_TRUE(shown("Canvas/SecretOpened"));
    EXPECT_FALSE(itemShown(0));
    tapAt("Canvas/DriverType/StuntButton");
    tapAt("Canvas/SecretOpened/Box/OkButton");
    EXPECT_FALSE(shown(tile(3) + "/Lock")) << "the start step runs again: the tile opens";
    EXPECT_EQ(whyNot(tile(3)), "");
    EXPECT_TRUE(shown(tile(3) + "/Unlocked"));

    // The next start has nothing left to count.
    relaunch(Scenes::kModeSelection);
    // With the mode already open no timer is created, so code that uses Instance has to expect
    // null.
    EXPECT_EQ(SecretTimer::Instance.get(), nullptr);
    EXPECT_FALSE(itemShown(0));
    EXPECT_FALSE(shown(tile(3) + "/Lock"));
}

TEST_F(ModeSelectionTest, ABadStoredCountdownIsRefusedAndCountedFromTheStart) {
    // The first value is far above the full 900 seconds. NaN compares false with everything, so a
    // plain check for "too large" would let it through.
    for (float bad : {1e9f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        store->setFloat("SecretTime", bad);
        // Without this, the message logged in the first pass would satisfy the check in the
        // second.
        Log::clearRecent();
        open(2);
        EXPECT_TRUE(gptest::logged("SecretTimer: the stored \"SecretTime\""));
        EXPECT_EQ(SecretTimer::Instance->TotalTime, 900);
    }
}

// Counted time is kept when the game quits (also time counted outside the four screens).
TEST_F(ModeSelectionTest, CountdownLeftIsKeptAtQuit) {
    open(2);
    SceneManager::loadScene(Scenes::kMainMenu);
    seconds(90);
    const float left = SecretTimer::Instance->TotalTime - SecretTimer::Instance->GameTime;
    // 900 - 90 = 810; the tolerance takes in the frames spent before the menu.
    EXPECT_NEAR(left, 810, 1);
    // Quitting is what writes the remaining time here, so the store is read only afterwards.
    Engine::current().quit();
    EXPECT_NEAR(store->getFloat("SecretTime"), left, 0.01f);
}

// An open stunt mode (here featured) leaves the secret items as they are.
TEST_F(ModeSelectionTest, UnlockingAnOpenSecretModeChangesNothing) {
    open(4);
    chooseStunt();
    ASSERT_EQ(DataStorage::Mode4Availability(), 1);
    // Past the first level on purpose: an unlock that ran again would put the counter back to 30
    // and lose four levels.
    DataStorage::SetHowMuchLevelsUnlocked_Stunt(34);
    screen().UnlockSecretModeNow();
    EXPECT_TRUE(itemShown(0));
    for (size_t i : {1u, 2u, 5u}) EXPECT_FALSE(itemShown(i)) << i;
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Stunt(), 34);
}

} // namespace
} // namespace menutest

namespace menutest {
namespace {

// The countdown goes on in a run, shows under the heads-up bars, and opens the mode there too.
TEST_F(ModeSelectionTest, SecretCountdownRunsAndOpensInARun) {
    for (int m = 0; m < 5; ++m) store->setInt("Mode" + std::to_string(m) + "CutScene", 1);
    open(2);
    chooseStunt();
    // Taken once and used on through the run, since the timer is kept across the scene change.
    SecretTimer* timer = SecretTimer::Instance.get();
    DataStorage::current_level(20);
    SceneManager::loadScene(Scenes::kGamePlay);
    frames(2);
    ASSERT_EQ(SceneManager::activeSceneName(), Scenes::kGamePlay);
    tapAt("Canvas/ObjectivePanel/Box/Play");
    const std::string hud = "Canvas/GamePlayScreen/SecretCountdown";
    const float before = timer->GameTime;
    // Gives up after 1800 frames, so a countdown that never shows fails the check below instead of
    // hanging the test.
    for (int i = 0; i < 60 * 30 && !shown(hud); ++i) frames(1);   // the level's introduction, then the controls
    EXPECT_GT(timer->GameTime, before + 5) << "the run's time counts";
    timer->GameTime = 70.5f;
    seconds(0.2f);
    ASSERT_TRUE(shown(hud));
    // 900 - 70.5 leaves 829.5, and after 0.2 seconds more about 829.3; 829 = 13 * 60 + 49.
    EXPECT_EQ(text(hud + "/Time"), "13:49");
    // Half a second left and a full second played, so the countdown ends during the run.
    timer->GameTime = timer->TotalTime - 0.5f;
    seconds(1);
    EXPECT_EQ(store->getInt("RewardMode"), 1);
    EXPECT_EQ(DataStorage::Mode4Availability(), 1) << "opened in the run, without the mode selection";
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Stunt(), 30);
    EXPECT_FALSE(shown(hud)) << "the countdown is over";
}

} // namespace
} // namespace menutest
