// The completion panel's buttons: the one-time announcements keyed on the furthest level reached,
// the destinations they give way to.
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::LevelCompleteUI;

namespace {

class LevelCompleteTest : public GameplayTest {
protected:
    // A finished run of level 20 with the furthest level reached at `reached`, its panel open.
    LevelCompleteUI* completedRun(int reached) {
        startRun(2, 20, 0);
        EXPECT_NE(ms(), nullptr);
        if (!ms()) return nullptr;
        DataStorage::Level(reached);
        ms()->CanvasObj.LevelCompleteScreen->setActive(true);
        DataStorage::current_level(20);
        return LevelCompleteUI::instance.get();
    }

    // A run won the way the finish line wins it, up to the moment the panel's row takes taps.
    void wonRun(int mode, int level, int vehicle) {
        startRun(mode, level, vehicle);
        ASSERT_NE(ms(), nullptr);
        ms()->OnLevelComplete(0);
        for (int i = 0; i < 900 && whyNot(row("Garage")) != ""; ++i) frames(1);
        ASSERT_EQ(whyNot(row("Garage")), "");
    }
    static std::string row(const std::string& button) { return "Canvas/LevelCompleteScreen/Box/Buttons/" + button; }
    static std::string whyNot(const std::string& path) {
        GameObject* g = GameObject::find(path);
        return g ? Engine::current().service<EventSystem>().whyNotTappable(*g) : "missing";
    }
    // A finger on the element's centre: down, a frame, up.
    void tap(const std::string& path) {
        GameObject* g = GameObject::find(path);
        ASSERT_NE(g, nullptr) << path;
        ASSERT_EQ(whyNot(path), "") << path;
        auto& es = Engine::current().service<EventSystem>();
        const Vec2 at = g->getComponent<RectTransform>()->centerInReference();
        es.pointerDown(1, at);
        frames(1);
        es.pointerUp(1, at);
        frames(1);
    }
};

} // namespace

TEST_F(LevelCompleteTest, AnnouncementsShowOnceThenTheButtonsLeave) {
    struct Case {
        int reached;
        bool vehicleOwned;
        std::string button;
        Ref<GameObject> MainScript::*popup;   // null: no announcement, straight on
        std::string destination;
    };
    const std::vector<Case> cases = {
        {7, false, "Garage", &MainScript::newVehicleOpenPopup, "Selection"},
        {3, false, "Environment", &MainScript::newWorldOpenPopup, "EnvSelection"},
        {7, true, "Home", nullptr, "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        registerStandInScenes({"Selection", "EnvSelection", "MainMenu"});
        LevelCompleteUI* panel = completedRun(c.reached);
        ASSERT_NE(panel, nullptr);
        DataStorage::VehicleStatus(1, c.vehicleOwned ? 1 : 0);
        DataStorage::current_vehicle(0);
        if (c.popup) {
            panel->ButtonPress(c.button);
            frames(1);
            EXPECT_EQ(SceneManager::activeSceneName(), "GamePlay") << "the announcement stays on the panel";
            EXPECT_TRUE(shown(ms()->*c.popup));
            if (c.button == "Garage") {
                EXPECT_EQ(DataStorage::VehicleStatus(1), 1);
                EXPECT_EQ(DataStorage::current_vehicle(), 1);
            }
        }
        panel->ButtonPress(c.button);
        EXPECT_EQ(DataStorage::current_level(), 21) << "the panel moves the level on once";
        frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.destination);
    }
}

// Before any button the rating prompt's close only hides the two screens; a destination missing from
// the build leaves the panel and its buttons in place.
TEST_F(LevelCompleteTest, NothingPressedKeepsThePanelAndGarageLeavesForTheGarage) {
    LevelCompleteUI* panel = completedRun(12);
    ASSERT_NE(panel, nullptr);
    panel->RateUsScreen->setActive(true);
    panel->OfferClose();
    EXPECT_FALSE(shown(panel->RateUsScreen));
    EXPECT_TRUE(shown(panel->CompleteScreen));
    EXPECT_EQ(DataStorage::current_level(), 20);

    panel->ButtonPress("Garage");
    frames(1);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, "Selection");
    EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
}

// The row of a won run leads back into the screens the run came through: the garage the vehicle was
// chosen in (the super-car garage for a super car, in every mode that has it), the next level with the
// same vehicle (through the trial offer, declined), the next race's versus screen, the main menu.
TEST_F(LevelCompleteTest, TheRowLeadsBackIntoTheScreensTheRunCameThrough) {
    struct Case {
        const char* what;
        int mode, level, vehicle;
        std::string button;
        std::string destination;   // "GamePlay": the next level, reloaded
    };
    const Case cases[] = {
        {"jungle garage", 2, 20, 0, "Garage", "Selection"},
        {"jungle super-car garage", 2, 20, 15, "Garage", "SuperSelection"},
        {"jungle super-car garage, another car", 2, 21, 17, "Garage", "SuperSelection"},
        {"derby garage", 7, 50, 0, "Garage", "Selection"},
        {"derby super-car garage", 7, 50, 16, "Garage", "SuperSelection"},
        {"race garage", 5, 20, 3, "Garage", "Selection"},
        {"jungle next", 2, 20, 0, "Next", "GamePlay"},
        {"jungle super-car next", 2, 20, 15, "Next", "GamePlay"},
        {"derby next", 7, 50, 16, "Next", "GamePlay"},
        {"race next", 5, 20, 0, "Next", "VsScreen"},
        {"jungle home", 2, 20, 15, "Menu", "MainMenu"},
        {"derby home", 7, 50, 0, "Menu", "MainMenu"},
        {"race home", 5, 20, 0, "Menu", "MainMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRunFlags();
        DataStorage::Level(12);   // past the one-time announcements
        DataStorage::VehicleStatus(1, 1);
        DataStorage::MultiPlayerMode = c.mode == 5;
        wonRun(c.mode, c.level, c.vehicle);
        if (HasFatalFailure()) return;
        tap(row(c.button));
        if (c.destination == "GamePlay") {
            // The next level first offers a vehicle for a video; declining keeps the run's own.
            ASSERT_TRUE(shown(ms()->CanvasObj.TryVehicle));
            tap("Canvas/TryVehicle/Box/NO");
            frames(1);
            EXPECT_EQ(DataStorage::current_level(), c.level + 1);
            EXPECT_EQ(DataStorage::current_vehicle(), c.vehicle);
        }
        frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "Loading");
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.destination);
    }
}

} // namespace gptest
