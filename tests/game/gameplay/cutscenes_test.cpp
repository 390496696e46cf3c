// Mode and level introductions: when the mode keys are stored, what the skip-by-video does, how long
// each level introduction lasts and what its end switches, the skip button's delay, the reset of the
// keys, the animation-event operations, and the fly-over's path.
#include "tests/game/gameplay_fixture.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/services/analytics.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/gameplay/cutscene_behaviours.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace gptest {
namespace {

using game::LevelFlyOver;
using game::ModeIntroduction;

GameObject* anyNamed(const std::string& name) {
    for (GameObject* g : GameObject::allObjects())
        if (g->name() == name) return g;
    return nullptr;
}

int pref(const std::string& key) { return PreferenceStore::current()->getInt(key, 0); }

class CutscenesTest : public GameplayTest {
protected:
    // Game time in coarse frames, so a minute-long introduction passes in a few hundred steps. Stops
    // early if the game is frozen.
    void advance(float s, float dt = 0.1f) {
        const float until = Time::time() + s;
        for (int i = 0; i < int(s / dt) + 20 && Time::time() < until - 1e-4f; ++i) frames(1, dt);
    }
    // Analytics ready and the ad manager open with its units loaded, as the start-up scenes leave them.
    void startServices() {
        setSetting("ads.loadLatencySeconds", Value(0.0));
        make<game::OstavoInitialization>("OstavoInitialization");
        ads = make<game::AdsManagerWrapper>("AdsManagerWrapper");
        ads->initialize(true);
        ASSERT_TRUE(stepUntil([&] { return ads->InitSucceded && game::OstavoInitialization::isReady(); }, 400));
        frames(2);
    }
    // The extra-track pack opened, as the menus require before a pack level.
    void openPack() {
        make<game::BundlesRetriever>("BundlesRetriever");
        ASSERT_TRUE(stepUntil([] { return game::ConstantValues::AssetBundleLoaded; }, 3000));
    }
    static int events(const std::string& name) {
        int n = 0;
        for (const auto& r : Analytics::current().records()) n += r.name == name;
        return n;
    }
    Ref<GameObject> modeIntro(int mode) {
        const Ref<GameObject> all[5] = {ms()->Mode0CutScene, ms()->Mode1CutScene, ms()->Mode2CutScene, ms()->Mode3CutScene,
                                        ms()->Mode4CutScene};
        return all[mode];
    }

    game::AdsManagerWrapper* ads = nullptr;
};

// ---- the scene's introduction objects ----

TEST_F(CutscenesTest, EveryTrackLevelHasItsIntroductionUnderTheNameTheStartLooksFor) {
    startRun(2, 20, 0);
    const std::vector<std::pair<int, std::string>> names = {
        {0, "CutSceneLvl0"},     {1, "CutSceneLvl1"},     {3, "CutSceneLvl4"},     {8, "CutSceneLvl9"},
        {9, "CutSceneLvl10"},    {10, "CutSceneLvl11"},   {19, "CutSceneLvl20"},   {20, "JungleModeLvl20"},
        {29, "JungleModeLvl29"}, {30, "StuntModeLvl30"},  {38, "StuntModeLvl38"},  {49, "ScifiModeLvl49"},
    };
    for (const auto& [level, name] : names) {
        GameObject* g = anyNamed(name);
        ASSERT_NE(g, nullptr) << name;
        EXPECT_FALSE(g->activeSelf()) << name << " waits hidden until its level starts";
        auto* fly = g->getComponent<LevelFlyOver>();
        ASSERT_NE(fly, nullptr) << name;
        EXPECT_EQ(fly->level, level) << name;
        EXPECT_TRUE(fly->Cam && fly->Cam->transform().isChildOf(g->transform())) << name << " flies its own camera";
    }
    auto* lvl2 = ms()->CutScenelvl3 ? ms()->CutScenelvl3->getComponent<LevelFlyOver>() : nullptr;
    ASSERT_NE(lvl2, nullptr);
    EXPECT_EQ(lvl2->level, 2);
    for (int m = 0; m < 5; ++m) {
        auto* intro = modeIntro(m) ? modeIntro(m)->getComponent<ModeIntroduction>() : nullptr;
        ASSERT_NE(intro, nullptr) << m;
        EXPECT_EQ(intro->mode, m);
    }
    auto* act = ms()->skipBtn->getComponent<game::SkipBtnActivation>();
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->SkipBtn.get(), ms()->skipBtn->getComponent<Button>());
    GameObject* skipIntro = anyNamed("SkipIntro");
    ASSERT_NE(skipIntro, nullptr);
    const auto& calls = skipIntro->getComponent<Button>()->onClick.calls;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "SkipModeCutScene");
    EXPECT_EQ(calls[0].target.get(), static_cast<Object*>(&ms()->gameObject()));
}

// ---- mode introductions ----

struct ModeIntroCase {
    const char* name;
    int mode, level;
    float seconds;
    bool keyAtOnce;   // stored when the introduction starts, not at its end
    const char* title;
};

class ModeIntroTest : public CutscenesTest, public ::testing::WithParamInterface<ModeIntroCase> {};

TEST_P(ModeIntroTest, PlaysItsLengthThenLoadsTheLevel) {
    const ModeIntroCase& c = GetParam();
    const std::string key = "Mode" + std::to_string(c.mode) + "CutScene";
    openPack();
    startRun(c.mode, c.level, 0, true);
    ASSERT_TRUE(shown(modeIntro(c.mode)));
    EXPECT_FALSE(shown(ms()->CanvasObj.GamePlayScreen));
    EXPECT_FALSE(ms()->Camera->gameObject().activeSelf()) << "the chase camera rig is off during the introduction";
    EXPECT_EQ(pref(key), c.keyAtOnce ? 1 : 0);
    GameObject* overlay = anyNamed("ModeIntro");
    ASSERT_TRUE(overlay && overlay->activeInHierarchy());
    auto* intro = modeIntro(c.mode)->getComponent<ModeIntroduction>();
    EXPECT_EQ(intro->Title->text, c.title);
    EXPECT_TRUE(intro->Cam->isActiveAndEnabled());

    // The tips take over from the title and change as the shots do.
    advance(8);
    EXPECT_FALSE(intro->Title->gameObject().activeSelf());
    const std::string firstTip = intro->Tip->text;
    EXPECT_FALSE(firstTip.empty());
    const Vec3 shotA = intro->Cam->transform().position();
    advance(6);
    EXPECT_NE(intro->Tip->text, firstTip);
    EXPECT_GT(glm::length(intro->Cam->transform().position() - shotA), 1.0f);

    advance(c.seconds - 14 - 0.3f);
    EXPECT_TRUE(shown(modeIntro(c.mode))) << "still playing just before its length";
    EXPECT_EQ(pref(key), c.keyAtOnce ? 1 : 0);
    EXPECT_EQ(ms()->LevelsParent->transform().childCount(), 0) << "no level before the introduction ends";

    advance(0.6f);
    EXPECT_EQ(pref(key), 1);
    EXPECT_FALSE(shown(modeIntro(c.mode)));
    EXPECT_FALSE(overlay->activeSelf()) << "the skip offer leaves with the introduction";
    EXPECT_EQ(ms()->LevelsParent->transform().childCount(), 1);
    EXPECT_TRUE(shown(ms()->CanvasObj.ObjectivePanel));
}

// Leaving during the introduction (the scene is loaded anew) replays it only where the key waits
// for the end.
TEST_P(ModeIntroTest, LeavingDuringItReplaysItOnlyIfTheKeyWaitsForTheEnd) {
    const ModeIntroCase& c = GetParam();
    openPack();
    startRun(c.mode, c.level, 0, true);
    ASSERT_TRUE(shown(modeIntro(c.mode)));
    advance(10);
    startRun(c.mode, c.level, 0, true);
    EXPECT_EQ(shown(modeIntro(c.mode)), !c.keyAtOnce);
    EXPECT_EQ(shown(ms()->CanvasObj.ObjectivePanel), c.keyAtOnce);
}

INSTANTIATE_TEST_SUITE_P(Cutscenes, ModeIntroTest,
                         ::testing::Values(ModeIntroCase{"Ramp", 0, 0, 62, true, "RAMP MODE"},
                                           ModeIntroCase{"Dragon", 1, 10, 42, false, "DRAGON MODE"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutscenesTest, SkippingModeThreeByVideoStoresTheKeyAndLoadsTheLevelOnce) {
    openPack();
    startServices();
    startRun(3, 30, 0, true);
    ASSERT_TRUE(shown(ms()->Mode3CutScene));
    EXPECT_EQ(events("Mode_3_CutScene"), 1);
    advance(5);
    tap(anyNamed("SkipIntro"));
    ASSERT_EQ(AdNetwork::current().currentAd(), ads->_rewarded);
    frames(2 * 60);
    EXPECT_EQ(pref("Mode3CutScene"), 0) << "nothing is skipped before the reward";
    EXPECT_TRUE(shown(ms()->Mode3CutScene));
    frames(int(3.5f * 60));   // past the watch time
    AdNetwork::current().closeCurrent();
    frames(30);

    EXPECT_EQ(pref("Mode3CutScene"), 1);
    EXPECT_FALSE(shown(ms()->Mode3CutScene));
    EXPECT_FALSE(anyNamed("ModeIntro")->activeSelf());
    EXPECT_FALSE(ms()->isRoutineRunning(ms()->routineHandle)) << "the waiting routine is stopped";
    EXPECT_EQ(ms()->LevelsParent->transform().childCount(), 1) << "the level loads at once";
    EXPECT_TRUE(shown(ms()->CanvasObj.ObjectivePanel));

    // Past the introduction's length nothing loads a second level, and a late second reward does
    // nothing either.
    Time::setTimeScale(1);
    advance(55);
    ms()->SkipModeCutSceneByVideoAd();
    frames(2);
    EXPECT_EQ(ms()->LevelsParent->transform().childCount(), 1);
}

// ---- level introductions ----

struct LevelIntroCase {
    int level;
    float seconds;   // negative: no introduction routine
};

// The introduction object each level's start shows; level 2 uses the controller's own field.
class LevelIntroTest : public CutscenesTest, public ::testing::WithParamInterface<LevelIntroCase> {};

TEST_P(LevelIntroTest, EndsAfterItsLengthAndStartsTheRun) {
    const LevelIntroCase& c = GetParam();
    startRun(2, 20, 0);
    // The state the objective panel's button leaves: game running, the introduction and skip shown.
    if (ms()->CanvasObj.ObjectivePanel) ms()->CanvasObj.ObjectivePanel->setActive(false);
    Time::setTimeScale(1);
    DataStorage::current_level(c.level);
    GameObject* other = GameObject::create("OtherIntro");
    Ref<GameObject> intro = c.level == 2 ? ms()->CutScenelvl3 : Ref<GameObject>(other);
    if (c.level != 2) ms()->CutsceneObj = other;
    intro->setActive(true);
    ms()->skipBtn->setActive(true);
    ms()->startCutsceneQuill();

    if (c.seconds < 0) {
        advance(3);
        EXPECT_TRUE(shown(intro)) << "no routine ends it: the run waits for the skip button";
        EXPECT_TRUE(ms()->skipBtn->activeSelf());
        EXPECT_FALSE(shown(ms()->StartCount));
        return;
    }
    advance(c.seconds - 0.2f);
    EXPECT_TRUE(shown(intro)) << "still playing 0.2 s before its length";
    EXPECT_FALSE(shown(ms()->StartCount));
    advance(0.4f);
    EXPECT_FALSE(shown(intro));
    EXPECT_FALSE(ms()->skipBtn->activeSelf());
    EXPECT_TRUE(shown(ms()->StartCount)) << "the countdown follows";
}

INSTANTIATE_TEST_SUITE_P(Cutscenes, LevelIntroTest,
                         ::testing::Values(LevelIntroCase{2, 31.5f}, LevelIntroCase{38, 57}, LevelIntroCase{20, 16.7f},
                                           LevelIntroCase{45, 28.4f}, LevelIntroCase{50, -1}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(CutscenesTest, LevelThirtyEightHasTheLongestIntroduction) {
    int longest = 0;
    for (int l = 0; l < 50; ++l)
        if (game::levelIntroSeconds(l) > game::levelIntroSeconds(longest)) longest = l;
    EXPECT_EQ(longest, 38);
    EXPECT_FLOAT_EQ(game::levelIntroSeconds(38), 57);
}

// The real start of a jungle level: the fly-over runs over the loaded route; the skip button
// cannot be pressed during its first 5 s, and pressing it later starts the run exactly once.
TEST_F(CutscenesTest, SkipButtonIsInertAtFirstThenEndsTheIntroductionAndStartsTheRunOnce) {
    startServices();
    startRun(2, 20, 0);
    ms()->StartGameNow();
    GameObject* intro = anyNamed("JungleModeLvl20");
    ASSERT_TRUE(intro && intro->activeInHierarchy());
    auto* fly = intro->getComponent<LevelFlyOver>();
    EXPECT_GT(fly->route().length(), 100.0f) << "the level's route was found";
    EXPECT_TRUE(fly->Cam->isActiveAndEnabled());
    const Vec3 startCam = fly->Cam->transform().position();
    auto* button = ms()->skipBtn->getComponent<Button>();

    advance(4.8f);
    EXPECT_FALSE(button->interactable()) << "inert for the first 5 s";
    EXPECT_GT(glm::length(fly->Cam->transform().position() - startCam), 20.0f) << "the camera flies on";
    advance(0.4f);
    EXPECT_TRUE(button->interactable());
    tap(ms()->skipBtn.get());
    EXPECT_FALSE(intro->activeSelf());
    EXPECT_FALSE(ms()->skipBtn->activeSelf());
    EXPECT_TRUE(shown(ms()->StartCount));

    advance(25);   // past the introduction's own end and the countdown
    EXPECT_EQ(events("Level_Start_No_21"), 1) << "the stopped routine does not start the run again";
    EXPECT_FALSE(shown(ms()->fadeLayer)) << "the black layer fades away";
}

// Level 1's introduction flies a plane in over the start: its chain hook crossing the landing point
// shows the black layer during the closing shot of the start; the end of the introduction removes
// the plane.
TEST_F(CutscenesTest, LevelOnesPlaneCrossesTheStartInTheClosingShotAndShowsTheLandingFade) {
    startServices();
    openPack();   // the track comes from the pack
    startRun(0, 1, 0);
    GameObject* plane = anyNamed("animatedPlan");
    ASSERT_NE(plane, nullptr);
    const Vec3 waiting = plane->transform().position();
    ms()->StartGameNow();
    const game::FlyOverTiming timing = game::FlyOverTiming::of(game::levelIntroSeconds(1));
    const float begun = Time::time();
    advance(timing.flight * 0.5f);
    EXPECT_GT(glm::length(plane->transform().position() - waiting), 100.0f) << "the introduction started its ride";
    EXPECT_FALSE(shown(ms()->fadeLayer)) << "not while the plane is still far off";
    float fadedAt = -1;
    for (int i = 0; i < 60 * 12 && fadedAt < 0; ++i) {
        frames(1);
        if (shown(ms()->fadeLayer)) fadedAt = Time::time() - begun;
    }
    EXPECT_GT(fadedAt, timing.flight) << "during the closing shot";
    EXPECT_LT(fadedAt, timing.flight + timing.closing);
    advance(timing.flight + timing.closing - fadedAt + 0.5f);
    EXPECT_FALSE(plane->activeInHierarchy()) << "the end of the introduction removes the plane";
    EXPECT_EQ(anyNamed("PlaneRide"), nullptr);
}

// ---- small behaviours ----

TEST_F(CutscenesTest, SkipBtnActivationCountsFromTheFirstTimeTheButtonIsShown) {
    GameObject* g = GameObject::create("Skip");
    g->setActive(false);
    auto* b = g->addComponent<Button>();
    g->addComponent<game::SkipBtnActivation>()->SkipBtn = b;
    advance(8);   // hidden: the delay has not begun
    g->setActive(true);
    frames(1);
    EXPECT_FALSE(b->interactable());
    advance(2);
    g->setActive(false);   // hidden meanwhile: the delay still runs out
    advance(2.8f);
    g->setActive(true);
    EXPECT_FALSE(b->interactable());
    advance(0.4f);
    EXPECT_TRUE(b->interactable());
    g->setActive(false);
    g->setActive(true);
    EXPECT_TRUE(b->interactable()) << "only the first showing waits";
}

TEST_F(CutscenesTest, CutSceneResetClearsEveryModeKeyEachTimeItIsShown) {
    GameObject* g = GameObject::create("Reset");
    g->setActive(false);
    g->addComponent<game::CutSceneReset>();
    for (int round = 0; round < 2; ++round) {
        for (int m = 0; m < 5; ++m) PreferenceStore::current()->setInt("Mode" + std::to_string(m) + "CutScene", 1);
        g->setActive(true);
        for (int m = 0; m < 5; ++m) EXPECT_EQ(pref("Mode" + std::to_string(m) + "CutScene"), 0) << m << " round " << round;
        g->setActive(false);
    }
}

struct TutorialCase {
    const char* name;
    int mode, level;
    bool hasPlan, planOn, playerOn;
    // afterwards
    bool planAfter, playerAfter, dummyAfter, talk123After, talk4After;
};

class SkipTutorialTest : public CutscenesTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(SkipTutorialTest, HidesTheTutorialPiecesOfItsLevel) {
    const TutorialCase& c = GetParam();
    startRun(2, 20, 0);
    DataStorage::Current_Mode(c.mode);
    DataStorage::current_level(c.level);
    GameObject* player = GameObject::create("TestPlayer");
    player->setActive(c.playerOn);
    ms()->Player = player;
    GameObject* plan = c.hasPlan ? GameObject::create("animatedPlan") : nullptr;
    if (plan) plan->setActive(c.planOn);
    GameObject* dummy = GameObject::create("dummyCar");
    GameObject* clipCam = GameObject::create("AnimClipCamera");
    std::vector<GameObject*> talk;
    for (int i = 1; i <= 4; ++i) talk.push_back(GameObject::create("talkPlayer" + std::to_string(i)));
    ms()->startingAnim[size_t(c.level)]->setActive(true);
    DataStorage::Level_Fail = true;

    GameObject::create("Events")->addComponent<game::AnimationControlScript>()->skipTuttorialFun();

    if (plan) {
        EXPECT_EQ(plan->activeSelf(), c.planAfter);
    }
    EXPECT_EQ(player->activeSelf(), c.playerAfter);
    EXPECT_EQ(dummy->activeSelf(), c.dummyAfter);
    EXPECT_EQ(clipCam->activeSelf(), c.dummyAfter);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(talk[size_t(i)]->activeSelf(), c.talk123After) << i + 1;
    EXPECT_EQ(talk[3]->activeSelf(), c.talk4After);
    EXPECT_EQ(ms()->startingAnim[size_t(c.level)]->activeSelf(), c.mode != 0) << "mode 0 hides the idle intro";
    EXPECT_FALSE(DataStorage::Level_Fail) << "the run flags are cleared";
}

INSTANTIATE_TEST_SUITE_P(
    Cutscenes, SkipTutorialTest,
    ::testing::Values(
        //           name                  mode lvl  plan   on     player  | plan   player dummy  talk   talk4
        TutorialCase{"Mode0Level5Talks", 0, 5, false, false, true, false, true, true, false, true},
        TutorialCase{"Mode0Level2AllTalks", 0, 2, true, true, true, false, true, true, false, false},
        TutorialCase{"Level1PlaneHidesWhenBothShown", 1, 1, true, true, true, false, true, true, true, true},
        TutorialCase{"Level1HiddenPlayerKeepsPlane", 1, 1, true, true, false, true, false, true, true, true},
        TutorialCase{"Level1NoPlaneShowsPlayer", 1, 1, false, false, false, false, true, false, true, true},
        TutorialCase{"Level2HiddenPlayerComesBack", 2, 2, true, true, false, false, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the fly-over's path ----

TEST_F(CutscenesTest, FlyOverFliesTheFirstStretchBackToTheVehicleAndEndsBehindIt) {
    const std::vector<Vec3> pts = {{0, 0, 0}, {0, 0, 0}, {0, 5, 120}, {80, 10, 160}, {80, 0, 300}, {80, 0, 900}};
    const game::FlyOverRoute route(pts);
    ASSERT_EQ(route.points().size(), 5u) << "the repeated start point is dropped";
    float length = 0;
    for (size_t i = 1; i < pts.size(); ++i) length += glm::length(pts[i] - pts[i - 1]);
    EXPECT_NEAR(route.length(), length, 1e-3f);
    EXPECT_EQ(route.at(-5), pts[0]);
    EXPECT_EQ(route.at(1e6f), pts.back());

    auto* fly = make<LevelFlyOver>("FlyOver");
    const Vec3 start = pts[0], forward(0, 0, 1), up(0, 1, 0);
    // Each level's length (the shortest, a middling one, the longest) over this route, and the
    // shortest over a route shorter than its flight would cover.
    struct Case {
        float total;
        float routeEnd;   // metres of the route used
    };
    for (const Case c : {Case{13.6f, 1e9f}, Case{21.8f, 1e9f}, Case{57, 1e9f}, Case{13.6f, 60}}) {
        SCOPED_TRACE(c.total);
        std::vector<Vec3> cut;
        for (float d = 0; d <= std::min(c.routeEnd, route.length()); d += 5) cut.push_back(route.at(d));
        const game::FlyOverRoute r(cut);
        const auto timing = game::FlyOverTiming::of(c.total);
        EXPECT_FLOAT_EQ(timing.flight + timing.closing, c.total);
        EXPECT_GT(timing.flight, 3 * timing.closing) << "most of it is the flight";
        const float stretch = fly->stretchLength(timing.flight, r.length());
        EXPECT_LE(stretch, r.length()) << "never beyond the route";
        EXPECT_LT(stretch, 0.8f * route.length()) << "the first stretch, not the whole level";

        // It begins over the far end of the stretch, looking back along the road.
        const auto first = fly->pose(0, c.total, r, start, forward);
        EXPECT_LT(glm::length(first.position - (r.at(stretch) + up * fly->height)), 1e-3f);
        EXPECT_LT(first.target.y, first.position.y) << "looks a little down";

        // Frame by frame it moves smoothly (no cut between the flight and the closing shot) and
        // comes ever nearer the vehicle along the road.
        const float dt = 1.0f / 60, peak = 1.6f * std::max(stretch / timing.flight, fly->frontDistance * 3.2f / timing.closing);
        Vec3 last = first.position;
        for (float t = dt; t <= c.total; t += dt) {
            const auto p = fly->pose(t, c.total, r, start, forward);
            ASSERT_LE(glm::length(p.position - last), peak * dt + 1e-3f) << "at " << t;
            ASSERT_GT(p.position.y, start.y + 2.0f) << "above the road at " << t;
            last = p.position;
        }
        // It ends behind the vehicle, near it, looking on along the road.
        const auto end = fly->pose(c.total, c.total, r, start, forward);
        EXPECT_LT(glm::dot(end.position - start, forward), -fly->chaseDistance + 0.1f);
        EXPECT_NEAR(end.position.y - start.y, fly->chaseHeight, 1e-3f);
        EXPECT_GT(glm::dot(end.target - end.position, forward), 0) << "looks ahead";
    }
    // A longer introduction flies a longer stretch of the same route.
    EXPECT_GT(fly->stretchLength(game::FlyOverTiming::of(57).flight, route.length()),
              fly->stretchLength(game::FlyOverTiming::of(21.8f).flight, route.length()));
}

} // namespace
} // namespace gptest
