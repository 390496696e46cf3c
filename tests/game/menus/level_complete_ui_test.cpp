// The completion panel's buttons: the one-time announcements keyed on the furthest level reached,
// the destinations they give way to.
#include "engine/prefs/preference_store.hpp"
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

} // namespace gptest
