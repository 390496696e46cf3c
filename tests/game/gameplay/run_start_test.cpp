// Run start: the frozen objective panel and its texts, the ramp texture rotation, the level
// introductions by level, and the countdown's timings: the level timer from 4 s, the controls and the
// start event from 9 s.
#include "tests/game/gameplay_fixture.hpp"

#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/gameplay/run_start_helpers.hpp"

namespace gptest {
namespace {

class RunStartTest : public RunSetupTest {
protected:
    // Steps game time to `t` seconds after `since` (frames of 1/60 s).
    void gameTimeTo(float since, float t) {
        for (int i = 0; i < 100000 && Time::time() < since + t - 1e-4f; ++i) frames(1);
    }
    GameObject* playButton() { return GameObject::find("Canvas/ObjectivePanel/Box/Play"); }
};

// Each run shows the next ramp texture and wraps round; an index the list cannot reach starts over.
TEST_F(RunStartTest, RampTexturesRotateFromRunToRun) {
    PreferenceStore::current()->setInt("TextureIndex", 0);
    startRun(2, 20, 0);
    ms()->rampTextures.resize(3);   // three textures from here on
    const std::vector<std::shared_ptr<Texture>> textures = ms()->rampTextures;
    std::vector<std::shared_ptr<Texture>> seen{ms()->rampMaterial->mainTexture()};
    for (int run = 0; run < 3; ++run) {
        ms()->ContinueGame();
        seen.push_back(ms()->rampMaterial->mainTexture());
    }
    EXPECT_EQ(seen, (std::vector<std::shared_ptr<Texture>>{textures[0], textures[1], textures[2], textures[0]}));
    EXPECT_EQ(PreferenceStore::current()->getInt("TextureIndex"), 1);

    PreferenceStore::current()->setInt("TextureIndex", 7);
    ms()->ContinueGame();
    EXPECT_EQ(ms()->rampMaterial->mainTexture(), textures[0]);
    EXPECT_EQ(PreferenceStore::current()->getInt("TextureIndex"), 1);
}

// Free mode: its objective over a frozen game; the panel's button starts the countdown in the same
// frame, with no level introduction, and sets the arena camera.
TEST_F(RunStartTest, FreeModeObjectiveThenCountdownAtOnce) {
    readyAnalytics();
    startRun(6, 0, 0);
    EXPECT_TRUE(shown(ms()->CanvasObj.ObjectivePanel));
    EXPECT_EQ(ms()->ObjectiveText->text, "PERFORM STUNTS AND COLLECT AS MANY GEMS AS YOU CAN");
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(shown(ms()->StartCount));
    EXPECT_EQ(eventCount("FreeMode6"), 1);

    tap(playButton());
    EXPECT_FALSE(shown(ms()->CanvasObj.ObjectivePanel));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(shown(ms()->StartCount));
    EXPECT_TRUE(shown(ms()->countDownTimer[0]));
    EXPECT_FALSE(shown(ms()->skipBtn));
    EXPECT_EQ(ms()->CutsceneObj, nullptr);
    EXPECT_TRUE(ms()->FreeMode);
    EXPECT_FALSE(shown(ms()->TimeUi));
    EXPECT_FLOAT_EQ(ms()->CameraRef->farClipPlane, 380.0f);
    EXPECT_FLOAT_EQ(ms()->Camera->settings.distance, 8.0f);
    EXPECT_FLOAT_EQ(ms()->playerController()->maxspeed, 100.0f) << "the arena's top speed, whatever the level set";
    EXPECT_TRUE(shown(ms()->LevelStartingAnimation[23]));
    EXPECT_EQ(eventCount("Level_0_CutScene"), 0);
}

// Closing the panel starts the level's introduction: level 2 shows its own object without a lookup,
// other levels find theirs by name.
TEST_F(RunStartTest, LevelIntroductionByLevel) {
    readyAnalytics();
    struct Case {
        int mode, level;
        const char* named;   // null: CutScenelvl3
    };
    for (const Case& c : {Case{0, 2, nullptr}, Case{2, 20, "JungleModeLvl20"}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        startRun(c.mode, c.level, 0);
        tap(playButton());
        EXPECT_TRUE(shown(ms()->skipBtn));
        if (!c.named) {
            EXPECT_TRUE(shown(ms()->CutScenelvl3));
            EXPECT_EQ(ms()->CutsceneObj, nullptr) << "no object is looked up for level 2";
            EXPECT_FALSE(shown(ms()->startingAnim[2]));
        } else {
            ASSERT_NE(ms()->CutsceneObj, nullptr);
            EXPECT_EQ(ms()->CutsceneObj->name(), c.named);
            EXPECT_TRUE(shown(ms()->CutsceneObj));
            EXPECT_FALSE(shown(ms()->CutScenelvl3));
        }
        EXPECT_FALSE(shown(ms()->StartCount)) << "the countdown waits for the introduction";
        EXPECT_EQ(eventCount("Level_" + std::to_string(c.level) + "_CutScene"), 1);
    }
}

// The countdown: the level timer runs from 4 s, the controls, the engine and the start event come at
// 9 s, so the timer has run 5 s by then. The first level's event counts from 1.
TEST_F(RunStartTest, CountdownHandsOverAfterNineSeconds) {
    readyAnalytics();
    openExtraTracks();
    DataStorage::Cash(1234);
    startRun(0, 0, 0);
    ASSERT_NE(ms()->GameThings[0].Obj, nullptr);
    const float granted = float(ms()->GameThings[0].Time);
    EXPECT_FALSE(game::TimeSystem::check) << "stopped until the countdown";
    tap(playButton());
    ms()->skipBtnFun();   // the introduction ends
    const float t0 = Time::time();
    ASSERT_TRUE(shown(ms()->StartCount));
    EXPECT_TRUE(shown(ms()->LevelStartingAnimation[0]));

    gameTimeTo(t0, 3.9f);
    EXPECT_FALSE(game::TimeSystem::check);
    gameTimeTo(t0, 4.1f);
    EXPECT_TRUE(game::TimeSystem::check);

    gameTimeTo(t0, 8.95f);
    EXPECT_FALSE(shown(ms()->CanvasObj.GamePlayScreen));
    EXPECT_FALSE(ms()->isGameStarted);
    EXPECT_EQ(eventCount("Level_Start_No_1"), 0);
    EXPECT_FALSE(ms()->playerController()->engineRunning());

    gameTimeTo(t0, 9.02f);
    EXPECT_TRUE(shown(ms()->CanvasObj.GamePlayScreen));
    // The stored scheme is the touch buttons: the wheel's area stays away from the < > buttons.
    EXPECT_FALSE(shown(ms()->mobileDrag));
    EXPECT_TRUE(ms()->CanvasObj.GamePlayScreen->transform().find("Left")->gameObject().activeInHierarchy());
    EXPECT_EQ(ms()->CanvasObj.TotalCash->text, "1234$") << "the HUD shows the player's cash";
    ms()->Player->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 25));   // 90 km/h
    frames(1);
    EXPECT_NEAR(ms()->CanvasObj.SpeedBar->fillAmount(), ms()->playerController()->speed() / ms()->playerController()->maxspeed, 0.02f);
    EXPECT_GT(ms()->CanvasObj.SpeedBar->fillAmount(), 0.3f) << "the speed bar follows the speed";
    EXPECT_FALSE(shown(ms()->UICam));
    EXPECT_TRUE(ms()->Camera->gameObject().activeSelf());
    EXPECT_TRUE(ms()->isGameStarted);
    EXPECT_TRUE(ms()->playerController()->engineRunning());
    EXPECT_FALSE(shown(ms()->LevelStartingAnimation[0]));
    EXPECT_NEAR(game::TimeSystem::time, granted - 5.0f, 0.1f);
    EXPECT_EQ(eventCount("Level_Start_No_1"), 1);
    EXPECT_EQ(eventCount("Level_Start_No_0"), 0);
}

// A race starts both engines and frees the opponent; races log no level start.
TEST_F(RunStartTest, RaceStartReleasesTheOpponent) {
    readyAnalytics();
    DataStorage::MultiPlayerMode = true;
    DataStorage::current_MultiLVl(5);
    startRun(5, 0, 0);
    ASSERT_NE(ms()->Opponent, nullptr);
    tap(playButton());
    EXPECT_TRUE(shown(ms()->StartCount)) << "no introduction in a race";
    EXPECT_TRUE(shown(ms()->LevelStartingAnimation[10])) << "race 5's starting animation";
    gameSeconds(9.1f);
    EXPECT_TRUE(ms()->Opponent->getComponent<VehicleController>()->engineRunning());
    EXPECT_EQ(ms()->Opponent->getComponent<Rigidbody>()->constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(ms()->playerController()->engineRunning());
    for (const std::string& e : eventNames()) EXPECT_EQ(e.rfind("Level_Start_No_", 0), std::string::npos) << e;
}

} // namespace
} // namespace gptest


namespace gptest {
namespace {

// The small start-up behaviours: race-only hiding at creation, and an item switched a while after
// each appearance of its object.
TEST_F(GameplayTest, RunStartHelpersActAtTheirMoment) {
    for (bool race : {false, true}) {
        SCOPED_TRACE(race ? "race" : "track run");
        DataStorage::MultiPlayerMode = race;
        DataStorage::Current_Mode(race ? 5 : 2);
        GameObject* label = GameObject::create("LevelText");
        label->addComponent<game::TurnOffLevelTxtPvp>();
        GameObject* a = GameObject::create("A");
        GameObject* b = GameObject::create("B");
        GameObject* host = GameObject::create("Host");
        host->setActive(false);
        host->addComponent<game::TurnOffObjects>()->ObjectsToClose = {a, b};
        host->setActive(true);
        frames(1);
        EXPECT_EQ(label->activeSelf(), !race);
        EXPECT_EQ(a->activeSelf(), !race);
        EXPECT_EQ(b->activeSelf(), !race);
    }

    GameObject* item = GameObject::create("Item");
    item->setActive(false);
    GameObject* owner = GameObject::create("Owner");
    owner->setActive(false);
    auto* d = owner->addComponent<game::DelayAppear>();
    d->item = item;
    d->delay = 1.5f;
    owner->setActive(true);
    seconds(1.4f);
    EXPECT_FALSE(item->activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(item->activeSelf());
    // Each appearance counts again; this time it hides the item.
    d->show = false;
    owner->setActive(false);
    owner->setActive(true);
    seconds(1.4f);
    EXPECT_TRUE(item->activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(item->activeSelf());
}

} // namespace
} // namespace gptest
