// Free mode's rules on a manager of its own (no arena, so minutes of play stay fast): the ad break's
// timing and its real-time countdown over a frozen game, the pickup sets and the closing report.
#include "engine/services/analytics.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::FreemodeManager;

// These tests build a small FreemodeManager by hand, with pickup sets, panel objects and texts,
// and step it through long stretches of play in coarse frames. SetUp readies analytics first,
// because several rules are checked through the events sent. The manager reacts to elapsed level
// time, to DeactivePickup, to GameContinue and to being switched off; the tests trigger these and
// then read its fields and the objects it shows or hides.
class FreeMode : public RunSetupTest {
protected:
    void SetUp() override {
        RunSetupTest::SetUp();
        readyAnalytics();
        DataStorage::Current_Mode(game::Mode::Free);
    }
    // A manager with `sets` pickup sets of `children[k]` places each, eleven pickups and the panel.
    FreemodeManager* manager(std::vector<int> children) {
        GameObject* root = GameObject::create("FreeModeEnv");
        // The root stays inactive while the lists and references are filled, so the manager starts
        // with them complete. Activating it earlier would let it start on empty lists.
        root->setActive(false);
        auto* fm = root->addComponent<FreemodeManager>();
        for (size_t k = 0; k < children.size(); ++k) {
            GameObject* set = GameObject::create("Set " + std::to_string(k), &root->transform());
            // Place j of set k lies at x = 50k + j, so place 5 of set 1 is at 55. No two places
            // coincide, and a comparison of positions tells which set is laid out.
            set->transform().setPosition(Vec3(float(k) * 50, 1, 0));
            for (int j = 0; j < children[k]; ++j)
                GameObject::create("P" + std::to_string(j), &set->transform())->transform().setLocalPosition(Vec3(float(j), 0, 0));
            fm->ParentDiamondPosers.push_back(&set->transform());
        }
        for (int j = 0; j < FreemodeManager::kPickups; ++j)
            fm->Picksups.push_back(&GameObject::create("Pickup " + std::to_string(j), &root->transform())->transform());
        fm->DiretionArrow = GameObject::create("Arrow");
        fm->AdShowingPanel = GameObject::create("AdPanel");
        fm->AdShowingPanel->setActive(false);
        fm->showadstext_Obj = GameObject::create("AdText");
        fm->ContinueButton = GameObject::create("Continue");
        fm->Title = GameObject::create("Title")->addComponent<Text>();
        fm->ADTimeDisplayer_Text = GameObject::create("Digit")->addComponent<Text>();
        root->setActive(true);
        // One frame lets the manager lay out the first set before a test looks at it.
        frames(1);
        return fm;
    }
    bool pickupShown(FreemodeManager* fm, int j) { return fm->Picksups[size_t(j)]->gameObject().activeSelf(); }
};

TEST_F(FreeMode, TheBreakComesAfter121SecondsOfPlayFreezesTheGameAndCountsDownInRealTime) {
    FreemodeManager* fm = manager({11});
    const float start = Time::timeSinceLevelLoad();
    // Steps of 0.1 s keep minutes of play short: 1205 steps reach 120.5 s, and six more reach
    // 121.1 s, just past the limit.
    frames(int(120.5f * 10), 0.1f);
    EXPECT_FALSE(fm->showadsbool);
    frames(6, 0.1f);
    ASSERT_TRUE(fm->showadsbool) << "at " << Time::timeSinceLevelLoad() - start << " s";
    EXPECT_TRUE(fm->AdShowingPanel->activeSelf());
    EXPECT_EQ(fm->Title->text, "Please wait");
    EXPECT_EQ(fm->ads_watched, 1);
    EXPECT_EQ(eventCount("FreeMode_Ad_Watched"), 1);

    // Frozen game, running countdown: 3, 2, 1, the ad, then the continue button.
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const float frozenAt = Time::timeSinceLevelLoad();
    // The waits add up to 0.5, 1.5, 2.5, 3.5 and 4.55 s, so the digits are read mid-second, away
    // from their changes. At 3.5 s the ad's turn has come and the digit stays at 1; the button is
    // there by 4.55 s.
    struct Step {
        float after;
        const char* digit;
        bool continueShown;
    } steps[] = {{0.5f, "3", false}, {1.0f, "2", false}, {1.0f, "1", false}, {1.0f, "1", false}, {1.05f, "1", true}};
    for (const Step& s : steps) {
        frames(int(std::round(s.after * 60)));
        EXPECT_EQ(fm->ADTimeDisplayer_Text->text, s.digit);
        EXPECT_EQ(fm->ContinueButton->activeSelf(), s.continueShown);
    }
    // Exact equality is right here, since a time scale of zero adds nothing to the level's clock.
    EXPECT_EQ(Time::timeSinceLevelLoad(), frozenAt) << "no game time passes during the break";
    EXPECT_EQ(fm->Title->text, "Continue Freemode");
    EXPECT_FALSE(fm->showadstext_Obj->activeSelf());

    fm->GameContinue();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(fm->AdShowingPanel->activeSelf());
    // The digit is set back on leaving, ready for the next break.
    EXPECT_EQ(fm->ADTimeDisplayer_Text->text, "3");
    // The next break: 121 s of play after the press, not after the first one.
    frames(int(120.5f * 10), 0.1f);
    EXPECT_FALSE(fm->showadsbool);
    frames(6, 0.1f);
    EXPECT_TRUE(fm->showadsbool);
    EXPECT_EQ(fm->ads_watched, 2);
}

TEST_F(FreeMode, ASetWithoutAGemShowsNoArrowAndStaysLaidOut) {
    FreemodeManager* fm = manager({3, 11});
    // Three places fill pickups 0 to 2 and the rest are hidden. The gem is pickup 5, so a set
    // needs at least six places to have one.
    for (int j = 0; j < FreemodeManager::kPickups; ++j) EXPECT_EQ(pickupShown(fm, j), j < 3) << "pickup " << j;
    // A zero vector means that there is no gem to point to, and the arrow stays hidden.
    EXPECT_EQ(fm->CurrentDiamond, Vec3(0));
    frames(1);
    EXPECT_FALSE(fm->DiretionArrow->activeSelf());
    fm->DeactivePickup(1);   // a plain pickup does not move the sets on
    // Longer than the two-second wait before a new layout, so a delayed move would show as well.
    seconds(2.5f);
    EXPECT_EQ(fm->SequenceIndex, 0);
}

TEST_F(FreeMode, TakingTheGemLaysOutTheNextSetTwoSecondsLaterAndTheLastSetLeadsBackToTheFirst) {
    // Both sets reach place 5 and so have a gem, but the second has only eight places: pickups 8
    // to 10 must vanish with it and return with the first.
    FreemodeManager* fm = manager({11, 8});
    EXPECT_EQ(fm->CurrentDiamond, fm->ParentDiamondPosers[0]->child(5)->position());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("gem " + std::to_string(round + 1));
        // Round 0 expects set 1 and round 1 expects set 0, which is the step from the last set
        // back to the first.
        const int next = (round + 1) % 2;
        // No vehicle touches the gem here, so the test hides it itself; when it shows again, the
        // new layout must have done it.
        fm->Picksups[5]->gameObject().setActive(false);
        fm->DeactivePickup(FreemodeManager::kGem);
        // The index, the gem's position and the arrow change at once; only the laying out waits.
        EXPECT_EQ(fm->SequenceIndex, next);
        EXPECT_EQ(fm->CurrentDiamond, Vec3(0));
        EXPECT_FALSE(fm->DiretionArrow->activeSelf());
        // The waits end at 1.9 s and 2.1 s, either side of the two seconds.
        seconds(1.9f);
        EXPECT_FALSE(pickupShown(fm, 5)) << "the next set waits two seconds";
        seconds(0.2f);
        const int places = fm->ParentDiamondPosers[size_t(next)]->childCount();
        for (int j = 0; j < FreemodeManager::kPickups; ++j) EXPECT_EQ(pickupShown(fm, j), j < places) << "pickup " << j;
        EXPECT_EQ(fm->Picksups[5]->position(), fm->ParentDiamondPosers[size_t(next)]->child(5)->position());
        EXPECT_TRUE(fm->DiretionArrow->activeSelf());
    }
    EXPECT_EQ(fm->Gems_Acquired, 2);
    EXPECT_EQ(eventCount("FreeMode_Gem_Acquired"), 2);
}

TEST_F(FreeMode, TheClosingReportBucketsThePlayTimeByWholeMinutes) {
    struct Case {
        float seconds;
        // 59 s is still no whole minute and gives 0. Ten minutes fall into the bucket named 8Mins,
        // so the name is not simply the minute count there.
        const char* bucket;
    } cases[] = {{59, "TotalFreemode_GameTime_0Mins"}, {600, "TotalFreemode_GameTime_8Mins"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bucket);
        registerStandInScenes({"FreeModeBuckets"});
        SceneManager::loadScene("FreeModeBuckets");   // the clock of the level starts again
        frames(1);
        FreemodeManager* fm = manager({11});
        // Otherwise a break would come at 121 s, freeze the clock and keep the 600 s case from
        // being reached.
        fm->FreeMode_AdTime = 1e9f;   // no break in the way
        fm->Gems_Acquired = 3;
        // The level's clock has already run a little during setup, so only the remainder is
        // stepped.
        frames(int((c.seconds - Time::timeSinceLevelLoad()) * 10), 0.1f);
        // Earlier events, including those of the previous case, stay in the list, so the report is
        // found by its offset from this size.
        const size_t before = eventNames().size();
        // Switching the object off is what sends the report: three events in a fixed order, with
        // the values written into their names.
        fm->gameObject().setActive(false);
        const auto names = eventNames();
        ASSERT_EQ(names.size(), before + 3);
        EXPECT_EQ(names[before], "TotalFreemode_Gems_Acquired3");
        EXPECT_EQ(names[before + 1], c.bucket);
        EXPECT_EQ(names[before + 2], "Total_AdsWatched0");
    }
}

} // namespace gptest

namespace gptest {

// In the run the mini-map is switched on after the first set is laid out (the manager shows it), so
// the first gem must still get its dot.
TEST_F(FreeMode, AMapEnabledAfterTheFirstSetStillShowsTheGem) {
    // The manager has laid out its gem before a map exists, so the marker cannot come from that
    // moment; it must be added once the map is there.
    FreemodeManager* fm = manager({11});
    GameObject* mapObject = GameObject::create("Map");
    auto* map = mapObject->addComponent<engine::MiniMap>();
    frames(1);
    ASSERT_EQ(engine::MiniMap::current(), map);
    EXPECT_TRUE(map->hasMarker(*fm->Picksups[size_t(FreemodeManager::kGem)]));
    EXPECT_FALSE(map->hasMarker(*fm->Picksups[0])) << "only the gem is marked";
}

} // namespace gptest
