// The heads-up display of a run in the generated gameplay scene: the clock against the level's
// limit (the bar, the limit text, the warnings) and the speed dial under a held gas pedal.
#include <cmath>

#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/gameplay/hud_clock.hpp"
#include "game/gameplay/speed_dial.hpp"
#include "game/modes/time_system.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {
namespace {

using game::HudClock;
using game::TimeSystem;

class HudTest : public GameplayTest {
protected:
    void TearDown() override {
        TimeSystem::time = TimeSystem::TotalTime = 0;
        TimeSystem::check = false;
        GameplayTest::TearDown();
    }
    // Jungle level 20 from its objective panel to the controls, as a player starts it.
    void driveOff() {
        startRun(2, 20, 0);
        ASSERT_NE(ms(), nullptr);
        tap(GameObject::find("Canvas/ObjectivePanel/Box/Play"));
        gameSeconds(5.1f);
        tap(ms()->skipBtn.get());
        gameSeconds(9.2f);
        ASSERT_TRUE(ms()->isGameStarted);
    }
    static GameObject* hud(const char* path) {
        Transform* t = MainScript::Instance()->CanvasObj.GamePlayScreen->transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    static HudClock* clock() { return hud("TimeUi")->getComponent<HudClock>(); }
    static float barFill() { return hud("TimeUi/TimeBar/Fill")->getComponent<Image>()->fillAmount(); }
    static std::string text(const char* path) { return hud(path)->getComponent<Text>()->text; }
};

// What the clock shows for the time left against the seconds granted (the countdown held still so
// each case is read as set).
TEST_F(HudTest, ClockShowsTheTimeLeftAgainstTheLimit) {
    driveOff();
    EXPECT_EQ(text("TimeUi/Limit"), "/ 01:20") << "the level's own 80 s";
    EXPECT_NEAR(barFill(), 75.0f / 80.0f, 0.01f) << "5 s of the countdown gone at the hand-over";
    TimeSystem::check = false;
    struct Case {
        float left, granted;
        float fill;
        const char* limit;
        int warning;
        bool dimmed;
    };
    const Case cases[] = {
        {80, 80, 1, "/ 01:20", HudClock::Calm, false},
        {40, 80, 0.5f, "/ 01:20", HudClock::Calm, false},
        {20.5f, 80, 20.5f / 80, "/ 01:20", HudClock::Calm, false},
        {15, 80, 15.0f / 80, "/ 01:20", HudClock::Low, false},
        {9.8f, 80, 9.8f / 80, "/ 01:20", HudClock::Critical, false},   // the bright half of a second
        {9.3f, 80, 9.3f / 80, "/ 01:20", HudClock::Critical, true},    // the dim half
        {-0.2f, 80, 0, "/ 01:20", HudClock::Critical, false},          // run out: red and steady
        {150, 200, 0.75f, "/ 03:20", HudClock::Calm, false},           // after +TIME
        {0, 0, 0, "/ 00:00", HudClock::Calm, false},                   // nothing granted yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " of " << c.granted);
        TimeSystem::time = c.left;
        TimeSystem::TotalTime = c.granted;
        frames(1);
        EXPECT_NEAR(barFill(), c.fill, 1e-4f);
        EXPECT_EQ(text("TimeUi/Limit"), c.limit);
        EXPECT_EQ(clock()->warning(), c.warning);
        EXPECT_EQ(clock()->dimmed(), c.dimmed);
        const Color shown = hud("TimeUi/TimeText")->getComponent<Text>()->color;
        EXPECT_EQ(shown.a < 0.5f, c.dimmed) << "the blink is the clock's own alpha";
        if (c.warning == HudClock::Calm) EXPECT_EQ(shown.r, shown.b) << "white while calm";
        else EXPECT_GT(shown.r, shown.b) << "amber or red";
    }
}

// The clock and its +TIME show only where a countdown runs: not in free mode, the derby or the race.
TEST_F(HudTest, TheClockAndItsExtraTimeShowOnlyWhereACountdownRuns) {
    struct Case {
        int mode, level;
        bool race, shown;
    };
    const Case cases[] = {{2, 20, false, true}, {6, 0, false, false}, {7, 50, false, false}, {5, 0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DataStorage::MultiPlayerMode = c.race;
        startRun(c.mode, c.level, 0);
        ASSERT_NE(ms(), nullptr);
        tap(GameObject::find("Canvas/ObjectivePanel/Box/Play"));
        if (!c.race && c.mode == 2) {
            gameSeconds(5.1f);
            tap(ms()->skipBtn.get());
        }
        gameSeconds(9.2f);
        ASSERT_TRUE(shown(ms()->CanvasObj.GamePlayScreen));
        EXPECT_EQ(shown(ms()->TimeUi), c.shown);
        EXPECT_EQ(shown(ms()->rewardVideoObjButton), c.shown);
        resetRunFlags();
    }
}

// The dial under a held gas pedal: the digits are the car's whole km/h, the arc its share of the
// top speed and the needle turned from the left end by that share.
TEST_F(HudTest, SpeedDialShowsTheKmhInDigitsWhileTheGasIsHeld) {
    driveOff();
    EXPECT_EQ(text("Speed/Digits"), "0") << "standing at the start";
    GameObject* gas = hud("Gas");
    ASSERT_NE(gas, nullptr);
    auto& es = Engine::current().service<EventSystem>();
    const Vec2 at = gas->getComponent<RectTransform>()->centerInReference();
    es.pointerDown(3, at);
    gameSeconds(2.5f);
    VehicleController* vc = ms()->playerController();
    ASSERT_NE(vc, nullptr);
    const float kmh = vc->speed();
    EXPECT_GT(kmh, 20) << "the gas drives the car";
    EXPECT_EQ(text("Speed/Digits"), std::to_string(std::lround(kmh)));
    const float share = kmh / vc->maxspeed;
    EXPECT_NEAR(ms()->CanvasObj.SpeedBar->fillAmount(), share, 1e-3f);
    EXPECT_NEAR(hud("Speed/Needle")->transform().localEulerAngles().z, 90 - 180 * share, 0.2f);
    es.pointerUp(3, at);
    frames(1);
}

} // namespace
} // namespace gptest
