// The level selection as a player meets it: the row of each mode built from its counter (stars,
// highlight, the video marker, locks), play and the garage of the driver type, the pack error for pack
// levels, the locked dialog and the interstitial after it, the first derby visit, a level number past
// the derby on arrival, the video unlock that lasts one visit, and the row scrolled by a drag.
#include <chrono>
#include <thread>

#include "engine/services/ad_network.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "game/menus/level_selection/level_selection.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::LevelSelection;
namespace Mode = game::Mode;

constexpr const char* kPlay = "Canvas/PlayButton";
constexpr const char* kLocked = "Canvas/LockedDialog";

class LevelSelectionTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        gptest::registerStandInScenes({"Selection", "SuperSelection"});
        store->setInt("UserConsent", 1);   // a returning player: the ads run
        packWas_ = game::ConstantValues::AssetBundleLoaded;
    }
    void TearDown() override {
        // Tests that take the pack away put it back for the next.
        game::ConstantValues::AssetBundleLoaded = packWas_;
        MenuTest::TearDown();
    }
    // Arrives on the screen in `mode` with the mode's counter at `counter`.
    void arrive(int mode, int counter) {
        DataStorage::Current_Mode(mode);
        if (counter >= 0) DataStorage::setLevelCounter(mode, counter);
        if (!launched_) launch(game::Scenes::kLevelSelection);
        else SceneManager::loadScene(game::Scenes::kLevelSelection);
        launched_ = true;
        frames(2);
        // The installed game's pack is read at start-up; the player arrives with it loaded.
        if (!packWaited_) {
            // The pack is read off the main thread: given up to 30 s, so a busy machine does not fail it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!game::ConstantValues::AssetBundleLoaded && std::chrono::steady_clock::now() < deadline) {
                frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(game::ConstantValues::AssetBundleLoaded);
        }
        packWaited_ = true;
    }
    // A panel of the local ad network (kept across scenes, above every screen).
    static GameObject* adPanel(const std::string& name) {
        GameObject* root = GameObject::find("AdPanels");
        Transform* t = root ? root->transform().find(name) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    void waitForAds() {
        for (int i = 0; i < 600 && !game::AdsManagerWrapper::Instance()->InitSucceded; ++i) frames(1);
        ASSERT_TRUE(game::AdsManagerWrapper::Instance()->InitSucceded);
        frames(3);   // the last unit's load completes
    }
    // Drags the row (slowly, so it does not glide on) until the card's centre is in view.
    void bringIntoView(int level) {
        auto& es = Engine::current().service<EventSystem>();
        for (int attempt = 0; attempt < 6 && whyNot(card(level)) != ""; ++attempt) {
            const Vec2 middle = at(view(DataStorage::Current_Mode()) + "/Scroll")->getComponent<RectTransform>()->centerInReference();
            const float cardX = at(card(level))->getComponent<RectTransform>()->centerInReference().x;
            const float dx = std::clamp(middle.x - cardX, -500.0f, 500.0f);
            const Vec2 from = middle - Vec2(dx * 0.5f, 0);
            es.pointerDown(1, from);
            frames(1);
            for (int i = 1; i <= 12; ++i) {
                es.pointerMove(1, from + Vec2(dx * float(i) / 12.0f, 0));
                frames(1);
            }
            frames(10);
            es.pointerUp(1, from + Vec2(dx, 0));
            seconds(0.8f);
        }
        ASSERT_EQ(whyNot(card(level)), "") << "card " << level << " could not be scrolled into view";
    }
    static std::string view(int mode) { return "Canvas/Levels/View" + std::to_string(mode == Mode::Derby ? 5 : mode); }
    static std::string card(int level) {
        const int mode = level >= 50 ? Mode::Derby : level / 10;
        return view(mode) + "/Scroll/Viewport/Content/Level" + std::to_string(level);
    }
    static LevelSelection& ls() { return *LevelSelection::instance; }
    static bool starred(int level) {
        GameObject* holder = at(card(level) + "/Stars");
        for (int k = 0; k < 3; ++k)
            if (holder->transform().child(k)->gameObject().getComponent<Image>()->sprite != ls().stars_sprites[1]) return false;
        return true;
    }
    void tapCard(int level) {
        bringIntoView(level);
        tapAt(card(level));
    }
    bool launched_ = false;
    bool packWaited_ = false;
    bool packWas_ = true;
};

// What each card of the shown row carries, given the highest open level.
struct Row { int mode, counter, range; };

TEST_F(LevelSelectionTest, EachRowIsBuiltFromItsCounter) {
    const std::vector<Row> rows = {
        {Mode::Ramp, 10, 9},     // all ten done: 9 highlighted, no marker
        {Mode::Dragon, 20, 19},  // the same past the dragon's last level
        {Mode::Jungle, 22, 22},
        {Mode::SciFi, 40, 40},   // nothing done yet
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        arrive(r.mode, r.counter);
        EXPECT_EQ(ls().level_range, r.range);
        EXPECT_EQ(ls().current_level, r.range);
        for (int v = 0; v < 6; ++v) EXPECT_EQ(shown(view(v == 5 ? Mode::Derby : v)), v == r.mode) << v;
        const int base = game::Levels::firstOf(r.mode);
        for (int i = base; i < base + 10; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown(card(i) + "/Glow"), i == r.range);
            EXPECT_EQ(shown(card(i) + "/WatchVideo"), i == r.range + 1);
            EXPECT_EQ(shown(card(i) + "/Lock"), i > r.range + 1);
            EXPECT_EQ(starred(i), i < r.range);
        }
        seconds(1.2f);
        EXPECT_NEAR(at(card(r.range))->transform().localScale().x, 1.1f, 0.01f) << "the highest open level pops";
    }
}

TEST_F(LevelSelectionTest, PlayTakesTheHighlightedLevelToTheGarageOfTheDriverType) {
    struct Case { int mode, counter; bool super; int level; const char* garage; };
    for (const Case& c : {Case{Mode::Dragon, 20, false, 19, "Selection"}, Case{Mode::Jungle, 21, true, 21, "SuperSelection"}}) {
        SCOPED_TRACE(c.level);
        DataStorage::SuperHeroMode = c.super;
        arrive(c.mode, c.counter);
        tapAt(kPlay);
        EXPECT_EQ(DataStorage::current_level(), c.level);
        EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLoading);
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.garage);
        EXPECT_TRUE(until(c.garage, 2));
    }
}

TEST_F(LevelSelectionTest, PackLevelsWaitForThePackAndInstalledOnesDoNot) {
    arrive(Mode::Jungle, 25);
    game::ConstantValues::AssetBundleLoaded = false;
    DataStorage::Current_Env(0);
    tapCard(24);   // installed for the gameplay loader, but a pack level on this screen
    auto* pack = game::BundlesRetriever::Instance();
    ASSERT_NE(pack, nullptr);
    ASSERT_TRUE(pack->ErrorObject);
    EXPECT_TRUE(pack->ErrorObject->activeSelf()) << "the pack error";
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLevelSelection) << "the player stays";
    EXPECT_EQ(DataStorage::Current_Env(), 0) << "the world is left as it was";
    pack->ErrorObject->setActive(false);

    tapCard(22);
    EXPECT_EQ(DataStorage::Current_Env(), game::World::Jungle);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "Selection");
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLoading);
}

TEST_F(LevelSelectionTest, DerbyLevelsNeedNoPackAndTheFirstVisitOpensLevelFifty) {
    arrive(Mode::Derby, -1);
    game::ConstantValues::AssetBundleLoaded = false;
    EXPECT_EQ(DataStorage::Mode7Availability(), 1);
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Derbi(), 50);
    EXPECT_TRUE(shown(card(50) + "/Glow"));
    EXPECT_TRUE(shown(card(51) + "/WatchVideo"));
    EXPECT_TRUE(shown(card(52) + "/Lock"));
    tapCard(50);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "Selection");
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLoading);
}

TEST_F(LevelSelectionTest, ALevelTwoAboveTheRangeShowsTheLockedDialogThenAnInterstitial) {
    arrive(Mode::Jungle, 21);
    waitForAds();
    tapCard(23);
    EXPECT_TRUE(shown(kLocked));
    EXPECT_FALSE(shown("Canvas/Levels"));
    EXPECT_TRUE(at(card(21) + "/Glow")->activeSelf()) << "the highlight stays";
    EXPECT_FALSE(at(card(23) + "/Glow")->activeSelf());
    EXPECT_EQ(ls().current_level, 21);
    seconds(1.2f);
    EXPECT_EQ(ls().previousObj.get(), at(card(23))) << "the tapped card is the one scaled back next";
    EXPECT_NEAR(at(card(23))->transform().localScale().x, 1.1f, 0.01f) << "the tapped card still pops";

    const size_t before = adRecords("_inter", "show").size();
    tapAt(std::string(kLocked) + "/Box/OkButton");
    EXPECT_FALSE(shown(kLocked));
    EXPECT_TRUE(shown("Canvas/Levels"));
    seconds(0.9f);
    EXPECT_EQ(adRecords("_inter", "show").size(), before) << "not before a second";
    seconds(0.3f);
    EXPECT_EQ(adRecords("_inter", "show").size(), before + 1);
}

TEST_F(LevelSelectionTest, ALevelNumberPastTheDerbyIsBroughtBackOnArrival) {
    DataStorage::current_level(63);
    DataStorage::Mode7Availability(1);
    arrive(Mode::Derby, 55);
    EXPECT_EQ(DataStorage::current_level(), 59);
    EXPECT_EQ(ls().level_range, 55) << "the row still follows the counter";
}

TEST_F(LevelSelectionTest, AVideoOpensTheNextLevelForThisVisitOnly) {
    arrive(Mode::Jungle, 21);
    waitForAds();
    tapCard(22);
    GameObject* panel = adPanel("Rewarded");
    ASSERT_TRUE(panel && panel->activeInHierarchy()) << "the marker plays the video";
    seconds(float(Settings::current().getNumber("ads.rewardedWatchSeconds", 5)) + 0.2f);
    tap(&panel->transform().find("CloseButton")->gameObject());
    frames(2);
    EXPECT_EQ(ls().level_range, 22);
    EXPECT_EQ(ls().current_level, 22);
    EXPECT_EQ(DataStorage::Level(), 22);
    EXPECT_TRUE(shown(card(22) + "/Glow"));
    EXPECT_FALSE(shown(card(21) + "/Glow"));
    EXPECT_FALSE(shown(card(22) + "/WatchVideo"));
    EXPECT_TRUE(shown(card(23) + "/WatchVideo")) << "the marker moves one level on";
    EXPECT_FALSE(shown(card(23) + "/Lock"));
    EXPECT_EQ(DataStorage::GetHowMuchLevelsUnlocked_Jungle(), 21) << "the counter is not changed";
    tapAt(kPlay);
    EXPECT_EQ(DataStorage::current_level(), 22);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "Selection");

    // Left without playing it: the next visit has it behind its marker again.
    SceneManager::loadScene(game::Scenes::kLevelSelection);
    frames(2);
    EXPECT_EQ(ls().level_range, 21);
    EXPECT_TRUE(shown(card(22) + "/WatchVideo"));
    EXPECT_TRUE(shown(card(23) + "/Lock"));
}

TEST_F(LevelSelectionTest, TheRowScrollsByDragAndStartsAtTheFurthestLevelInRamps) {
    DataStorage::Level(4);
    arrive(Mode::Ramp, 4);
    auto* content = ls().scrollContent.get();
    ASSERT_NE(content, nullptr);
    EXPECT_NEAR(content->anchoredPosition().x, LevelSelection::kRowOrigin - LevelSelection::kRowStep * 4, 0.01f);
    EXPECT_EQ(whyNot(card(4)), "") << "the furthest level is in view";
    EXPECT_NE(whyNot(card(9)), "") << "the last one is scrolled away";

    auto& es = Engine::current().service<EventSystem>();
    const Vec2 from = at(card(4))->getComponent<RectTransform>()->centerInReference();
    es.pointerDown(1, from);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        es.pointerMove(1, from - Vec2(100.0f * float(i), 0));
        frames(1);
    }
    es.pointerUp(1, from - Vec2(1000, 0));
    seconds(1.5f);
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLevelSelection) << "a drag over a card does not tap it";
    EXPECT_EQ(whyNot(card(9)), "") << "dragged to the end of the row";
    // Past its end the row springs back: the last card is not dragged off.
    EXPECT_GT(content->anchoredPosition().x, LevelSelection::kRowOrigin - LevelSelection::kRowStep * 9.5f);

    // The mouse wheel over a card: up brings the row back to its first level, down goes on again.
    const Vec2 middle = at(view(Mode::Ramp) + "/Scroll")->getComponent<RectTransform>()->centerInReference();
    EXPECT_EQ(es.scroll(middle, Vec2(0, 40)), at(view(Mode::Ramp) + "/Scroll"));
    frames(2);
    EXPECT_EQ(whyNot(card(0)), "");
    EXPECT_NE(whyNot(card(9)), "");
    es.scroll(middle, Vec2(0, -2));
    frames(2);
    EXPECT_NEAR(content->anchoredPosition().x, LevelSelection::kRowOrigin - 160, 0.5f) << "two steps of 80";
}

} // namespace
} // namespace menutest
