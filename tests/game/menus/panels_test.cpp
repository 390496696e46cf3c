// The small panels that act when they are shown: the button offered after the first levels, the
// progress marker by completed levels, and the driving hints.
#include "game/common/numbering.hpp"
#include "game/menus/panels/button_dsabler.hpp"
#include "game/menus/panels/help_things.hpp"
#include "game/menus/panels/progress_bar_handler.hpp"
#include "tests/game/menus/menu_fixture.hpp"

namespace menutest {
namespace {

// Builds bare objects around three panel components and reads back which of them are active. The
// level and marker tests follow one order: store the progress values, create the object hidden,
// add and configure the component, then show it, so the component first acts on finished data. The
// hint test keeps its host active and steps frames instead, because there the stage is checked
// while the panel is running.
class PanelsTest : public MenuTest {};

TEST_F(PanelsTest, TheButtonAfterTheFirstLevelsStaysFromLevelThree) {
    for (const auto& [level, stays] : std::vector<std::pair<int, bool>>{{2, false}, {3, true}}) {
        SCOPED_TRACE(level);
        DataStorage::current_level(level);
        GameObject* b = GameObject::create("Garage");
        b->setActive(false);
        b->addComponent<game::ButtonDsabler>();
        b->setActive(true);
        // Read straight after showing, with no frame between, so the hiding at level 2 has to
        // happen within the activation itself.
        EXPECT_EQ(b->activeSelf(), stays);
    }
}

TEST_F(PanelsTest, TheProgressMarkerSwitchesByCompletedLevels) {
    struct Case { int mode, completed; std::vector<bool> children; };
    // Children start hidden except the "not yet" marker; 2 and 3 celebrate the exact count only.
    const std::vector<Case> cases = {
        {game::Mode::Jungle, 4, {true, false, false, false}},
        {game::Mode::Jungle, 5, {false, true, true, true}},
        {game::Mode::Jungle, 6, {false, true, false, false}},
        {game::Mode::Pvp, 5, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.completed));
        DataStorage::Current_Mode(c.mode);
        DataStorage::SetTotalLvlUnlocked(c.completed);
        GameObject* marker = GameObject::create("Marker");
        marker->setActive(false);
        // Creation order fixes the index that child(i) reads below. Only child 0 starts active, so
        // an expected row of true, false, false, false means the marker left its children alone.
        for (int i = 0; i < 4; ++i) GameObject::create("Child" + std::to_string(i), &marker->transform())->setActive(i == 0);
        // The threshold is set while the marker is still hidden. Completed counts 4, 5 and 6 then
        // fall below, on and above it.
        marker->addComponent<game::ProgressBarHandler>()->CurrentUnlockValue = 5;
        marker->setActive(true);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(marker->transform().child(i)->gameObject().activeSelf(), c.children[size_t(i)]) << i;
    }
}

TEST_F(PanelsTest, OneHintAtATimeAndNoneWhenTheStageIsNone) {
    GameObject* host = GameObject::create("Hints");
    auto* hints = host->addComponent<game::HelpThings>();
    for (int i = 0; i < 3; ++i) hints->HelpObj.push_back(GameObject::create("Hint" + std::to_string(i), &host->transform()));
    hints->HelpStage = game::Stage::Left;
    hints->ActivateHelp(1);
    frames(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hints->HelpObj[size_t(i)]->activeSelf(), i == 1);
    EXPECT_EQ(game::HelpThings::Instance(), hints);
    // No hint has index -1, so this call hides them all, and does so without waiting for a frame.
    hints->ActivateHelp(-1);
    for (auto& h : hints->HelpObj) EXPECT_FALSE(h->activeSelf());
    hints->HelpStage = game::Stage::None;
    // Switched on directly rather than through ActivateHelp, so only the frame run with stage None
    // can account for it being hidden again.
    hints->HelpObj[2]->setActive(true);
    frames(1);
    EXPECT_FALSE(hints->HelpObj[2]->activeSelf());
}

} // namespace
} // namespace menutest
