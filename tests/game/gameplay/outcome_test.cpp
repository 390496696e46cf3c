// The end of a run: what completions open, the reward, the result and fail panels, and the ways out.
#include <map>

#include "engine/prefs/preference_store.hpp"
#include "engine/services/remote_config.hpp"
#include "engine/ui/text.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

namespace {

int pref(const char* key) { return PreferenceStore::current()->getInt(key); }

// A child of `parent` by name (the panels' buttons).
GameObject* childNamed(GameObject* parent, const std::string& name) {
    GameObject* found = nullptr;
    parent->visit([&](GameObject& g) {
        if (g.name() != name) return false;
        found = &g;
        return true;
    });
    return found;
}

// Everything the unlock rules may write, read back by name.
std::map<std::string, int> unlockState() {
    return {{"Ramps", DataStorage::GetHowMuchLevelsUnlocked_Ramps()},
            {"Mode1Availability", DataStorage::Mode1Availability()},
            {"Mode2Availability", DataStorage::Mode2Availability()},
            {"Mode3Availability", DataStorage::Mode3Availability()},
            {"Mode5Availability", DataStorage::Mode5Availability()},
            {"Dragon", DataStorage::GetHowMuchLevelsUnlocked_Dragon()},
            {"Jungle", DataStorage::GetHowMuchLevelsUnlocked_Jungle()},
            {"Scifi", DataStorage::GetHowMuchLevelsUnlocked_Scifi()},
            {"Vehicle1", DataStorage::VehicleStatus(1)},
            {"newEnvUnlocked", pref("newEnvUnlocked")},
            {"NewWorld7", pref("NewWorld7")},
            {"NewWorld2", pref("NewWorld2")},
            {"FreeModeAvailable", pref("FreeModeAvailable")}};
}

} // namespace

// T first-time completions with the featured mode b open exactly what is listed; everything else
// stays shut (a rule firing for the wrong b or T shows up as an extra entry).
TEST_F(GameplayTest, UnlockRulesOpenModesWorldsAndVehicleByCompletionsAndFeaturedMode) {
    struct Case {
        int b, T, rampCounter;
        std::map<std::string, int> opened;
    };
    const std::vector<Case> cases = {
        {2, 5, 1, {{"Mode1Availability", 1}, {"Ramps", 0}}},
        {2, 9, 1, {{"Mode2Availability", 1}, {"Dragon", 10}}},
        {2, 10, 1, {{"Mode5Availability", 1}, {"Scifi", 40}}},
        {7, 5, 1, {}},
        {7, 9, 1, {}},
        {7, 10, 1, {}},
        {0, 5, 1, {{"Mode2Availability", 1}, {"Dragon", 10}}},
        {0, 9, 1, {{"Mode3Availability", 1}, {"Jungle", 20}}},
        {3, 10, 1, {{"Mode3Availability", 1}, {"Jungle", 20}}},
        {2, 6, 1, {{"NewWorld7", 1}}},
        {2, 7, 1, {{"Vehicle1", 1}}},
        {2, 8, 1, {{"NewWorld2", 1}}},
        {2, 15, 1, {{"FreeModeAvailable", 1}}},
        // The first world's announcement takes the place of the T = 5 mode opening.
        {2, 5, 3, {{"newEnvUnlocked", 1}}},
    };
    for (const Case& c : cases) {
        PreferenceStore::current()->deleteAll();
        DataStorage::SetTotalLvlUnlocked(c.T);
        DataStorage::SetHowMuchLevelsUnlocked_Ramps(c.rampCounter);
        MainScript::applyUnlockRules(c.b);
        std::map<std::string, int> expected = unlockState();   // the same keys, filled below
        for (auto& [k, v] : expected) v = 0;
        expected["Ramps"] = c.rampCounter;
        for (const auto& [k, v] : c.opened) expected[k] = v;
        EXPECT_EQ(unlockState(), expected) << "b = " << c.b << ", T = " << c.T;
    }
}

// The featured mode is read from the remote value at each completion.
TEST_F(GameplayTest, CompletionReadsTheFeaturedModeFromRemoteConfiguration) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    RemoteConfig::current().setDefault("ModeSelection", Value(7));
    DataStorage::SetTotalLvlUnlocked(4);
    DataStorage::SetHowMuchLevelsUnlocked_Jungle(20);
    ms()->OnLevelComplete(0);
    EXPECT_EQ(DataStorage::GetTotalLvlUnlocked(), 5);
    EXPECT_EQ(DataStorage::Mode1Availability(), 0) << "b = 7 opens nothing at five completions";
}

// A first completion moves the counter and the total once; replaying the level moves neither. The
// run is marked complete, three stars stored, the level reached raised and the result shown.
TEST_F(GameplayTest, FirstCompletionCountsOnceAndShowsTheResult) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    DataStorage::Current_Mode(0);
    DataStorage::current_level(4);
    DataStorage::SetHowMuchLevelsUnlocked_Ramps(4);
    DataStorage::SetTotalLvlUnlocked(0);
    ms()->OnLevelComplete(0);
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Ramps(), 5);
    EXPECT_EQ(DataStorage::GetTotalLvlUnlocked(), 1);
    EXPECT_TRUE(DataStorage::level_complete);
    EXPECT_EQ(DataStorage::Stars(4), 3);
    EXPECT_EQ(DataStorage::Level(), 5);
    EXPECT_FALSE(shown(ms()->CanvasObj.GamePlayScreen));
    frames(1);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelCompleteScreen));

    ms()->OnLevelComplete(0);
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Ramps(), 5);
    EXPECT_EQ(DataStorage::GetTotalLvlUnlocked(), 1);
}

// The race counter wraps after its last level; the last derby level keeps the counter below 60 and
// announces the finished mode after the panel's delay.
TEST_F(GameplayTest, RaceCounterWrapsAndLastDerbyLevelStaysAt59) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    DataStorage::Current_Mode(5);
    DataStorage::current_MultiLVl(19);
    ms()->levelCompleteScreen(0);
    EXPECT_EQ(DataStorage::current_MultiLVl(), 0);
    EXPECT_FALSE(shown(ms()->CanvasObj.MultiPlayerCompScreen));
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelCompleteScreen)) << "the race result opens at once";
    ms()->CanvasObj.LevelCompleteScreen->setActive(false);

    Time::setTimeScale(1);   // the objective panel holds the game; the delays run in game time
    DataStorage::Current_Mode(7);
    DataStorage::current_level(59);
    DataStorage::SetHowMuchLevelsUnlocked_Derbi(59);
    const int total = DataStorage::GetTotalLvlUnlocked();
    ms()->levelCompleteScreen(2);
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Derbi(), 59);
    EXPECT_EQ(DataStorage::GetTotalLvlUnlocked(), total);
    gameSeconds(1.5f);
    EXPECT_FALSE(shown(ms()->CanvasObj.StuntModeComplete));
    gameSeconds(0.6f);
    EXPECT_TRUE(shown(ms()->CanvasObj.StuntModeComplete));
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelCompleteScreen));
}

// What each kind of run pays and how the result shows it.
TEST_F(GameplayTest, RewardDependsOnModeAndRaceOutcome) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    const int jungle = ms()->GameThings.at(20).RewardCash;
    ASSERT_GT(jungle, 0);
    struct Case {
        int mode;
        bool enemyWon;
        std::string text;
        int paid;
    };
    const std::vector<Case> cases = {
        {5, true, "500 $", 500},
        {5, false, "3000 $", 3000},
        {7, false, "3000 $", 3000},
        {2, false, std::to_string(jungle) + "$", jungle},
    };
    for (const Case& c : cases) {
        DataStorage::Current_Mode(c.mode);
        DataStorage::current_level(20);
        DataStorage::EnemyWinn = c.enemyWon;
        DataStorage::Cash(1000);
        ms()->AddReward();
        EXPECT_EQ(ms()->CanvasObj.CashText->text, c.text) << "mode " << c.mode;
        EXPECT_EQ(DataStorage::Cash(), 1000 + c.paid) << "mode " << c.mode;
        EXPECT_EQ(ms()->CanvasObj.TotalCash->text, std::to_string(1000 + c.paid) + "$") << "mode " << c.mode;
    }
}

// Each reason shows its own hint and only that one; the fail panel follows after the delay. A
// declined second chance shows the panel at once.
TEST_F(GameplayTest, FailureShowsTheHintOfItsReason) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    auto& hints = ms()->CanvasObj.failGuid;
    ASSERT_EQ(hints.size(), 3u);
    Time::setTimeScale(1);       // the objective panel holds the game; the delay runs in game time
    hints[0]->setActive(true);   // left over from an earlier failure
    ms()->OnLevelFail("Low Health", 0.5f);
    EXPECT_FALSE(hints[0]->activeSelf());
    EXPECT_TRUE(hints[1]->activeSelf());
    EXPECT_FALSE(hints[2]->activeSelf());
    EXPECT_TRUE(DataStorage::Level_Fail);
    EXPECT_FALSE(game::TimeSystem::check);
    EXPECT_FALSE(shown(ms()->CanvasObj.GamePlayScreen));
    EXPECT_FALSE(shown(ms()->CanvasObj.LevelFailScreen));
    gameSeconds(0.6f);
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelFailScreen));

    ms()->CanvasObj.LevelFailScreen->setActive(false);
    ms()->CanvasObj.ReSpawnByVideoScreen->setActive(true);
    ms()->OnLevelFails();
    EXPECT_TRUE(shown(ms()->CanvasObj.LevelFailScreen));
    EXPECT_FALSE(shown(ms()->CanvasObj.ReSpawnByVideoScreen));

    tap(childNamed(ms()->CanvasObj.LevelFailScreen.get(), "Retry"));
    EXPECT_FALSE(DataStorage::Level_Fail);
    EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "GamePlay");
}

// The result's "Next" offers a vehicle trial first; declining it moves on to the next level.
TEST_F(GameplayTest, NextOffersTheTrialThenTheNextLevel) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    DataStorage::SetTotalLvlUnlocked(1);
    ms()->OnLevelComplete(0);
    EXPECT_EQ(DataStorage::GetTotalLvlUnlocked(), 2);
    frames(1);
    tap(childNamed(ms()->Buttons.get(), "Next"));
    EXPECT_FALSE(shown(ms()->CanvasObj.LevelCompleteScreen));
    ASSERT_TRUE(shown(ms()->CanvasObj.TryVehicle));
    tap(childNamed(ms()->CanvasObj.TryVehicle.get(), "NO"));
    EXPECT_EQ(DataStorage::current_level(), 21);
    EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "GamePlay");
}

// "Garage" on level 1 with two completions moves to level 2 but stays on the panel, remembering the
// garage for the popup's continue; a destination that is not in the build is logged and changes
// nothing; one that is goes through "Loading".
TEST_F(GameplayTest, CompletionDestinationsStayOrGoThroughLoading) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    DataStorage::current_level(1);
    DataStorage::SetTotalLvlUnlocked(2);
    DataStorage::sceneToBeLoadName = "GamePlay";
    ms()->OfferClose("Garage");
    frames(1);
    EXPECT_EQ(DataStorage::current_level(), 2);
    EXPECT_EQ(SceneManager::activeSceneName(), "GamePlay");
    EXPECT_EQ(ms()->sceneStr, "GarageSelection");
    EXPECT_EQ(ms()->value, "GarageSelection");

    Log::clearRecent();
    Time::setTimeScale(0);
    EXPECT_FALSE(MainScript::goToScene("NoSuchScreen"));
    frames(1);
    EXPECT_TRUE(logged("\"NoSuchScreen\"")) << "one line names the missing screen";
    EXPECT_EQ(SceneManager::activeSceneName(), "GamePlay");
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "GamePlay");
    EXPECT_EQ(Time::timeScale(), 0.0f);

    registerStandInScenes({"Selection"});
    Time::setTimeScale(1);
    ms()->ContinoueBtnFun();
    frames(1);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "Selection");
    EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
}

} // namespace gptest
