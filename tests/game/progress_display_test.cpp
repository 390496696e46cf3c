// The display helpers on text widgets: cash, the level label and the counting-up effect.
#include "engine/ui/register.hpp"
#include "engine/ui/text.hpp"
#include "game/progress/cash_increment.hpp"
#include "game/progress/current_level_display.hpp"
#include "game/progress/data_storage.hpp"
#include "game/progress/total_cash.hpp"
#include "game_test_support.hpp"

using namespace engine;
using game::DataStorage;

namespace {

// Shared set-up for the text helpers: labels to write on, counting effects whose completion events
// all land in one counter, and a teardown that puts the static level back to 0 before the base
// fixture's own.
class ProgressDisplayTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        registerUiTypes();
    }
    void TearDown() override {
        DataStorage::current_level(0);
        GameTest::TearDown();
    }
    Text* label(const std::string& initial = {}) {
        auto* t = GameObject::create("Label")->addComponent<Text>();
        t->text = initial;
        return t;
    }
    // A counting effect on a label that holds `text` when the effect starts.
    game::CashIncrement* counter(Text*& text, const std::string& initial) {
        // The label comes back through the reference while the effect sits on the label's own
        // object. No frame runs in here, so a test can still set `time` or `Behavior` before the
        // effect starts and reads the text.
        text = label(initial);
        auto* c = text->gameObject().addComponent<game::CashIncrement>();
        c->OnComplete.addListener([this] { ++completions; });
        return c;
    }
    int completions = 0;
};

TEST_F(ProgressDisplayTest, TotalCashShowsTheCashWithADollarSignEveryFrame) {
    Text* text = label("old");
    GameObject::create("Cash")->addComponent<game::totalCash>()->CashText = text;
    DataStorage::Cash(1500);
    frames(1);
    EXPECT_EQ(text->text, "1500$");
    // A second amount after the first shows that the label is rewritten on later frames, not only
    // at the start.
    DataStorage::Cash(0);
    frames(1);
    EXPECT_EQ(text->text, "0$");
}

TEST_F(ProgressDisplayTest, LevelLabelIsOneBasedAndCountsPvpLevelsInMode5) {
    struct Case {
        int mode, level, pvpLevel;
        const char* shows;
    };
    // Only mode 5 takes the PvP level: with level 20 and PvP level 3 it shows 3 + 1 = 4, where
    // mode 0 shows 20 + 1 = 21.
    const Case cases[] = {{0, 20, 3, "lvl 21"}, {5, 20, 3, "lvl 4"}, {7, 55, 3, "lvl 56"}, {2, 0, 19, "lvl 1"}};
    Text* text = label();
    auto* lvl = GameObject::create("Level")->addComponent<game::CurrentLevel>();
    lvl->text = text;
    for (const auto& c : cases) {
        DataStorage::Current_Mode(c.mode);
        DataStorage::current_level(c.level);
        DataStorage::current_MultiLVl(c.pvpLevel);
        // Holds because the label still carries the previous row's text, so two neighbouring rows
        // must not expect the same one.
        EXPECT_NE(text->text, c.shows) << "written only when enabled";
        lvl->setEnabled(false);
        lvl->setEnabled(true);
        EXPECT_EQ(text->text, c.shows) << "mode " << c.mode;
    }
}

TEST_F(ProgressDisplayTest, CountingReadsTheSumOfDigitGroupsAndClearsTheText) {
    struct Case {
        const char* text;
        const char* countsTo;
    };
    // Everything between digit groups only separates them, so "500 + 3000$" counts to 3500.
    // Without digits the sum is 0, which is still written.
    const Case cases[] = {
        {"1500$", "1500$"},
        {"500 + 3000$", "3500$"},
        {"Reward: 500$ Bonus: 3000$", "3500$"},
        {"no digits", "0$"},
        {"99999999999$ 5", "5$"},   // a group too long for a number is skipped
    };
    for (const auto& c : cases) {
        Text* text = nullptr;
        auto* effect = counter(text, c.text);
        effect->time = 0.1f;
        frames(1);   // starts: reads and clears
        EXPECT_EQ(text->text, "") << c.text;
        effect->Action(true);
        // Three frames of 0.05 s pass the 0.1 s duration, so the label has reached its final
        // amount.
        frames(3, 0.05f);
        EXPECT_EQ(text->text, c.countsTo) << c.text;
        destroy(&text->gameObject());
        frames(1);
    }
}

TEST_F(ProgressDisplayTest, CountingFollowsItsCurveAndCompletesOnce) {
    Text* text = nullptr;
    auto* effect = counter(text, "500 … 3000$");
    // Reaches the full amount halfway through, then holds.
    effect->Behavior = AnimationCurve::linear(0, 0, 0.5f, 1);
    effect->time = 1.0f;
    frames(1);
    effect->Action(true);
    std::vector<std::string> shown;
    // After 0.25 s of the one second the curve is at 0.5, giving 1750 of 3500; from 0.5 s on it
    // stays at 1. Six frames run to 1.5 s, past the end, where a repeated event would show.
    for (int i = 0; i < 6; ++i) {
        frames(1, 0.25f);
        shown.push_back(text->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1750$", "3500$", "3500$", "3500$", "3500$", "3500$"}));
    EXPECT_EQ(completions, 1);

    // Run again by the result panel: it re-reads a new amount, and with Reward set there is no event.
    text->text = "40$";
    effect->Start();
    effect->Reward = true;
    effect->Action(true);
    frames(2, 0.25f);
    EXPECT_EQ(text->text, "40$");
    // These frames carry the second run from 0.5 s past its end at 1 s, so the unchanged count
    // comes from `Reward` and not from an unfinished run.
    frames(4, 0.25f);
    EXPECT_EQ(completions, 1);
}

TEST_F(ProgressDisplayTest, CountingDoesNothingInPvpRaces) {
    // The mode has to be set before the first frame, in which the effect would otherwise read and
    // clear the label.
    DataStorage::Current_Mode(5);
    Text* text = nullptr;
    auto* effect = counter(text, "1500$");
    frames(1);
    EXPECT_EQ(text->text, "1500$") << "not read, not cleared";
    effect->Action(true);
    frames(10, 0.25f);
    EXPECT_EQ(text->text, "1500$");
    EXPECT_EQ(completions, 0);
}

} // namespace
