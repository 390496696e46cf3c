// The world selection as a player meets it: the worlds opened by completed levels and the newest one
// preselected, a locked world's bar and dead play button, an open world starting the run, the
// celebration of a world just opened, back by driver type, and the tiles' pop-in.
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/env_selection/env_selection.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

using game::EnvSelection;

// Scene path of the tile for world `w`, 0 to 3. Tests append a child's name to it, so `tile(1) +
// "/LockBar"` becomes "Canvas/Worlds/World1/LockBar".
std::string tile(int w) { return "Canvas/Worlds/World" + std::to_string(w); }
constexpr const char* kPlay = "Canvas/PlayButton";

// `arrive` sets the progress and brings up the screen; the static helpers then read the result
// from the scene without tapping anything.
class EnvSelectionTest : public MenuTest {
protected:
    // Arrives on the screen with `completed` levels done, the tiles popped in.
    void arrive(int completed, int storedWorld = 0) {
        // Both values go in before the scene loads, because the screen picks its preselected world
        // from them on arrival.
        DataStorage::SetTotalLvlUnlocked(completed);
        DataStorage::Current_Env(storedWorld);
        // Only the first arrival of a test launches; later ones, as in the case loops, reload the
        // scene. The flag starts false in every test because gtest builds a new fixture object for
        // each.
        if (!launched_) launch(game::Scenes::kEnvSelection);
        else SceneManager::loadScene(game::Scenes::kEnvSelection);
        launched_ = true;
        frames(1);
        // Long enough for the pop-in to finish: at 0.6 s the last tile is still almost at scale
        // zero.
        seconds(2.5f);
    }
    bool launched_ = false;
    static bool playOpen() { return at(kPlay)->getComponent<Button>()->interactable(); }
    // The one world whose glow is lit (-1 for none or several).
    static int litWorld() {
        // -1 means none found yet, -2 more than one. Glows on worlds 0 and 2 give 0, then -2,
        // returned as -1; a third glow keeps it at -2.
        int lit = -1;
        for (int w = 0; w < 4; ++w)
            if (shown(tile(w) + "/Glow")) lit = lit == -1 ? w : -2;
        return lit < 0 ? -1 : lit;
    }
};

TEST_F(EnvSelectionTest, CompletedLevelsOpenWorldsAndPreselectTheNewest) {
    struct Case { int completed, stored, selected; const char* flag; bool dialogShown; };
    // In these cases 3, 6 and 9 completed levels preselect worlds 1, 2 and 3, even over another
    // stored world. The numbers in the flag names do not follow the tile index.
    const std::vector<Case> cases = {
        {2, 0, 0, nullptr, false},        // the stored world stays, no dialog
        {2, 5, 0, nullptr, false},        // a world of another mode's levels has no tile: the first is taken
        {3, 0, 1, "NewWorld5", false},
        {6, 0, 2, "NewWorld2", false},
        {9, 1, 3, "NewWorld7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        // The store outlives a pass of the loop, so a flag left by the 3-level case would make the
        // sum below 2 in the 6-level case.
        for (const char* k : {"NewWorld5", "NewWorld2", "NewWorld7"}) store->deleteKey(k);
        arrive(c.completed, c.stored);
        EXPECT_EQ(litWorld(), c.selected);
        EXPECT_EQ(DataStorage::Current_Env(), c.selected);
        EXPECT_TRUE(playOpen()) << "the preselected world is open";
        EXPECT_TRUE(shown(std::string(kPlay) + "/Lit"));
        if (c.flag) {
            EXPECT_EQ(store->getInt(c.flag), 1);
        }
        // With 9 levels done, worlds 1 and 2 have been passed as well, yet the sum must still be
        // 1.
        int flags = 0;
        for (const char* k : {"NewWorld5", "NewWorld2", "NewWorld7"}) flags += store->getInt(k);
        EXPECT_EQ(flags, c.flag ? 1 : 0) << "only the preselected world's flag";
        EXPECT_EQ(shown("Canvas/UnlockDialog"), c.dialogShown);
        for (int w = 1; w < 4; ++w) EXPECT_FALSE(shown(tile(w) + "/LockBar")) << "bars show for the selected world only";
        EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kEnvSelection);
    }
}

TEST_F(EnvSelectionTest, ALockedWorldShowsItsBarAndPlayDoesNothing) {
    // One level short of the 3 that world 1 asks for.
    arrive(2);
    tapAt(tile(1));
    EXPECT_TRUE(shown(tile(1) + "/LockBar"));
    EXPECT_TRUE(shown(tile(1) + "/Lock"));
    EXPECT_EQ(at(tile(1) + "/LockBar/Text")->getComponent<Text>()->text, "FINISH 3 LEVELS");
    EXPECT_EQ(litWorld(), 1);
    EXPECT_EQ(DataStorage::Current_Env(), 1) << "a locked world is stored too";
    EXPECT_FALSE(playOpen());
    EXPECT_FALSE(shown(std::string(kPlay) + "/Lit"));
    EXPECT_EQ(whyNot(kPlay), "not interactable");
    // The button cannot be tapped while it is not interactable, so the handler is called directly
    // to show that it refuses by itself.
    EnvSelection::instance->NextButton();
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kEnvSelection) << "play does nothing on a locked world";

    // Back to an open one: its bar and lock go, play comes back.
    tapAt(tile(3));
    EXPECT_FALSE(shown(tile(1) + "/LockBar"));
    EXPECT_FALSE(shown(tile(1) + "/Lock"));
    // World 3 is locked too with 2 levels done, so its bar takes over from world 1's.
    EXPECT_TRUE(shown(tile(3) + "/LockBar"));
    EXPECT_EQ(DataStorage::Current_Env(), 3);
}

TEST_F(EnvSelectionTest, TappingAnOpenWorldStartsTheRunAtOnce) {
    arrive(0, 2);
    tapAt(tile(0));
    EXPECT_EQ(DataStorage::Current_Env(), 0);
    // The run is reached through the loading scene, so the destination is checked by the name left
    // for it.
    EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLoading);
    EXPECT_EQ(DataStorage::sceneToBeLoadName, game::Scenes::kGamePlay);
}

TEST_F(EnvSelectionTest, BackGoesToTheGarageOfTheDriverType) {
    // `superBadge` is the opposite of `super`: the screen offers the button of the driver type not
    // in use.
    struct Case { bool super; const char* garage; bool superBadge; };
    for (const Case& c : {Case{true, "SuperSelection", false}, Case{false, "Selection", true}}) {
        SCOPED_TRACE(c.garage);
        DataStorage::SuperHeroMode = c.super;
        arrive(4);
        EXPECT_EQ(shown("Canvas/SuperDriverBtn"), c.superBadge);
        EXPECT_EQ(shown("Canvas/StuntDriverBtn"), !c.superBadge);
        tapAt("Canvas/BackButton");
        EXPECT_EQ(SceneManager::activeSceneName(), game::Scenes::kLoading);
        EXPECT_EQ(DataStorage::sceneToBeLoadName, c.garage);
        // Waits for the garage to arrive, so the next case does not load its scene in the middle
        // of this change.
        ASSERT_TRUE(until(c.garage, 2));
    }
}

TEST_F(EnvSelectionTest, AJustOpenedWorldIsCelebratedOnce) {
    store->setInt("newEnvUnlocked", 1);
    DataStorage::SetTotalLvlUnlocked(3);
    // Launched directly, since `arrive` would let 2.5 s pass before the particles and the dialog
    // could be checked.
    launch(game::Scenes::kEnvSelection);
    frames(2);
    // Arriving uses up the mark, which is why the reload further down shows no dialog.
    EXPECT_EQ(store->getInt("newEnvUnlocked"), 0);
    EXPECT_TRUE(EnvSelection::instance->unlockParticles->isPlaying());
    ASSERT_TRUE(shown("Canvas/UnlockDialog"));
    EXPECT_EQ(at("Canvas/UnlockDialog/Box/Text")->getComponent<Text>()->text, "GALAXY IS OPEN!");
    seconds(2.5f);
    tapAt("Canvas/UnlockDialog/Box/OkButton");
    EXPECT_FALSE(shown("Canvas/UnlockDialog"));

    SceneManager::loadScene(game::Scenes::kEnvSelection);
    frames(2);
    EXPECT_FALSE(shown("Canvas/UnlockDialog")) << "the next visit has nothing to celebrate";
    EXPECT_FALSE(EnvSelection::instance->unlockParticles->isPlaying());
}

TEST_F(EnvSelectionTest, TilesPopInOneAfterAnotherThenPulse) {
    launch(game::Scenes::kEnvSelection);
    EXPECT_NE(whyNot(tile(0)), "") << "the tiles start at nothing";
    seconds(0.6f);
    const float first = at(tile(0))->transform().localScale().x, last = at(tile(3))->transform().localScale().x;
    EXPECT_GT(first, 0.5f);
    EXPECT_LT(last, 0.05f) << "the last tile has not started";
    // About 2.8 s in all since launch, so the pop-in is over and only the pulse moves the scale.
    seconds(2.2f);
    // Both start outside the range a tile reaches, so the first sample replaces them.
    float low = 10, high = 0;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        const float s = at(tile(2))->transform().localScale().x;
        low = std::min(low, s), high = std::max(high, s);
    }
    EXPECT_NEAR(low, 1.1f, 0.01f);
    EXPECT_NEAR(high, 1.12f, 0.01f) << "an endless pulse between 1.1 and 1.12";
}

} // namespace
} // namespace menutest
