// The surprise level: the completion panel's video, the level it draws from a later world, where
// the regular progression goes on afterwards, and the way back once it is won.
#include "engine/services/ad_network.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/modes/set_surprise_level.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/constant_values.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {
namespace {

using game::SetSurpriseLevel;

class SurpriseLevelTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        setSetting("ads.loadLatencySeconds", Value(0.0));
        setSetting("ads.rewardedWatchSeconds", Value(0.5));
        game::ConstantValues::AssetBundleLoaded = true;
        // The ad service of the run, before the first scene (it stays across loads).
        ads = GameObject::create("AdsManagerWrapper")->addComponent<game::AdsManagerWrapper>();
        ads->initialize(true);
        ASSERT_TRUE(stepUntil([&] { return ads->InitSucceded; }, 400));
        frames(1);
    }
    // The completion panel of level `level` in mode `mode`, world `world`.
    void completed(int mode, int level, int world) {
        DataStorage::Current_Env(world);
        startRun(mode, level, 0);
        ASSERT_NE(ms(), nullptr);
        ms()->CanvasObj.LevelCompleteScreen->setActive(true);
        DataStorage::current_level(level);
        frames(1);
    }
    // The surprise video watched to its end.
    void watchSurpriseVideo() {
        GameObject* button = GameObject::find("Canvas/LevelCompleteScreen/Box/CompleteScreen/SurpriseLevel");
        ASSERT_NE(button, nullptr);
        tapUi(button);
        for (int i = 0; i < 120 && AdNetwork::current().currentAd(); ++i) frames(1);
        if (AdNetwork::current().currentAd()) AdNetwork::current().closeCurrent();
        frames(2);
    }
    void tapUi(GameObject* g) {
        auto& es = Engine::current().service<EventSystem>();
        ASSERT_EQ(es.whyNotTappable(*g), "") << g->path();
        const Vec2 at = g->getComponent<RectTransform>()->centerInReference();
        es.pointerDown(1, at);
        frames(1);
        es.pointerUp(1, at);
        frames(1);
    }
    game::AdsManagerWrapper* ads = nullptr;
};

} // namespace

TEST_F(SurpriseLevelTest, TheVideoStartsALaterWorldsLevelAndRemembersWhereToGoOn) {
    struct Case {
        int mode, level, world;
        int first, end;               // the draw's range
        int lastEnv, lastMode, lastLevel;
    };
    const Case cases[] = {
        {3, 33, 5, 40, 49, 5, 3, 34},    // stunt: a sci-fi level, played as mode 4 in world 6
        {0, 9, 2, 10, 49, 1, 1, 10},     // a mode's last level: on into the next mode's world
        {2, 29, 4, 30, 49, 5, 3, 30},
        {4, 49, 6, 0, 39, 6, 4, 49},     // the very last level stays where it is
        {1, 15, 3, 20, 49, 3, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        completed(c.mode, c.level, c.world);
        watchSurpriseVideo();
        ASSERT_TRUE(DataStorage::SurpriseLevel);
        const int drawn = DataStorage::current_level();
        EXPECT_GE(drawn, c.first);
        EXPECT_LT(drawn, c.end);
        int mode = 0, world = 0;
        SetSurpriseLevel::modeAndWorldOf(drawn, mode, world);
        EXPECT_EQ(DataStorage::Current_Mode(), mode);
        EXPECT_EQ(DataStorage::Current_Env(), world);
        EXPECT_EQ(DataStorage::lastEnv, c.lastEnv);
        EXPECT_EQ(DataStorage::lastMode, c.lastMode);
        EXPECT_EQ(DataStorage::lastLevel, c.lastLevel);
        EXPECT_EQ(SceneManager::activeSceneName(), "GamePlay");
        if (c.mode == 3) {
            EXPECT_EQ(mode, game::Mode::SciFi);
            EXPECT_EQ(world, game::World::SciFi);
        }
        // Won: back where the progression goes on, through the surprise panel.
        ASSERT_NE(ms(), nullptr);
        ms()->OnLevelComplete(0);
        EXPECT_TRUE(shown(ms()->CanvasObj.SurpriseLevelComplete));
        EXPECT_FALSE(DataStorage::SurpriseLevel);
        EXPECT_EQ(DataStorage::Current_Mode(), c.lastMode);
        EXPECT_EQ(DataStorage::Current_Env(), c.lastEnv);
        EXPECT_EQ(DataStorage::current_level(), c.lastLevel);
        EXPECT_TRUE(AdNetwork::current().currentAd()) << "an interstitial after it";
        if (AdNetwork::current().currentAd()) AdNetwork::current().closeCurrent();
        frames(2);
        resetRunFlags();
    }
}

// Every draw from the stunt mode is a sci-fi level short of the last; a mode without surprise
// levels (the derby) starts nothing.
TEST_F(SurpriseLevelTest, DrawsStayInTheirRangeAndOtherModesGetNone) {
    completed(3, 33, 5);
    auto* s = SetSurpriseLevel::Instance.get();
    ASSERT_NE(s, nullptr);
    std::vector<int> seen(50, 0);
    for (int i = 0; i < 300; ++i) {
        DataStorage::Current_Mode(3);
        DataStorage::current_level(33);
        s->GiveSurpriseLevel();
        ASSERT_GE(s->RandomNumber, 40);
        ASSERT_LE(s->RandomNumber, 48);
        ++seen[size_t(s->RandomNumber)];
    }
    for (int l = 40; l <= 48; ++l) EXPECT_GT(seen[size_t(l)], 0) << l << " is drawn too";
    frames(2);

    resetRunFlags();
    completed(game::Mode::Derby, 52, 0);
    watchSurpriseVideo();
    EXPECT_FALSE(DataStorage::SurpriseLevel);
    EXPECT_EQ(DataStorage::current_level(), 52);
    EXPECT_EQ(DataStorage::Current_Mode(), game::Mode::Derby);
}

TEST_F(SurpriseLevelTest, ANumberOutsideTheTracksIsRefused) {
    completed(2, 20, 4);
    Log::clearRecent();
    SetSurpriseLevel::Instance->StartSurpriseLevelNow(77);
    EXPECT_TRUE(logged("77 is not a track level"));
    EXPECT_FALSE(DataStorage::SurpriseLevel);
    EXPECT_EQ(DataStorage::current_level(), 20);
}

} // namespace gptest
