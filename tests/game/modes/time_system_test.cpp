// The level countdown: its display format, the time-out, the modes without a countdown and the
// time used over an extension.
#include <algorithm>

#include "engine/ui/text.hpp"
#include "game/modes/time_system.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace {

using namespace engine;
using game::TimeSystem;

TEST(TimeSystemFormat, MinutesAndSecondsTruncatedTowardZero) {
    struct Case {
        float seconds;
        const char* shown;
    };
    const Case cases[] = {
        {75.9f, "01:15"}, {-0.2f, "00:00"}, {90, "01:30"},   {0, "00:00"},
        {59.99f, "00:59"}, {60, "01:00"},   {3599.5f, "59:59"}, {6000, "100:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"}, {std::numeric_limits<float>::infinity(), "00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(TimeSystem::format(c.seconds), c.shown) << c.seconds;
}

// Ticks the countdown every frame, as the gameplay controller does.
class Ticker : public Behaviour {
public:
    void update() override { TimeSystem::UpdateTime(); }
};

class TimeSystemTest : public gsvctest::GameServicesTest {
protected:
    void SetUp() override {
        GameServicesTest::SetUp();
        game::DataStorage::Current_Mode(2);
        TimeSystem::Reset();
        make<Ticker>("Ticker");
    }
    void TearDown() override {
        TimeSystem::time = TimeSystem::TotalTime = 0;
        TimeSystem::check = false;
        GameServicesTest::TearDown();
    }
};

TEST_F(TimeSystemTest, ResetAndSetTimeAccumulateGrantedSeconds) {
    TimeSystem::SetTime(30);
    TimeSystem::SetTime(120);
    EXPECT_FLOAT_EQ(TimeSystem::TotalTime, 150);
    EXPECT_FLOAT_EQ(TimeSystem::time, 120);
    EXPECT_TRUE(TimeSystem::check);
    TimeSystem::TimeStopResume(false);
    EXPECT_FALSE(TimeSystem::check);
    TimeSystem::Reset();
    EXPECT_FLOAT_EQ(TimeSystem::TotalTime, 0);
    EXPECT_FLOAT_EQ(TimeSystem::time, 0);
    EXPECT_TRUE(TimeSystem::check);
}

// The rewarded extra time comes on top of what is left; a count that ran out (even a little below
// zero) goes on from the extra time alone. The time used, counted up to the limit, stays as it was.
TEST_F(TimeSystemTest, AddTimeGrantsOnTopOfWhatIsLeft) {
    struct Case {
        float left, granted, add;
        float leftAfter, grantedAfter;
    };
    const Case cases[] = {
        {30, 80, 120, 150, 200},   // taken early: nothing lost
        {0, 80, 120, 120, 200},    // at the time-out
        {-0.3f, 80, 120, 120, 200}, // the last frame ran over
        {5, 200, 120, 125, 320},   // a second extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        TimeSystem::time = c.left;
        TimeSystem::TotalTime = c.granted;
        TimeSystem::check = false;
        const float used = c.granted - std::max(c.left, 0.0f);
        TimeSystem::AddTime(c.add);
        EXPECT_FLOAT_EQ(TimeSystem::time, c.leftAfter);
        EXPECT_FLOAT_EQ(TimeSystem::TotalTime, c.grantedAfter);
        EXPECT_FLOAT_EQ(TimeSystem::timeConsumed(), used);
        EXPECT_TRUE(TimeSystem::check) << "the countdown runs again";
    }
}

// The time used counts the level's own seconds and the used part of the extension.
TEST_F(TimeSystemTest, TimeConsumedOverOneExtension) {
    TimeSystem::SetTime(3);
    frames(200);
    EXPECT_FALSE(TimeSystem::check);
    EXPECT_LE(TimeSystem::time, 0);
    EXPECT_GT(TimeSystem::time, -0.02f) << "it stops on the frame it reaches zero";
    TimeSystem::SetTime(120);
    frames(150);   // 2.5 s of the extension
    EXPECT_FLOAT_EQ(TimeSystem::TotalTime, 123);
    EXPECT_NEAR(TimeSystem::timeConsumed(), 5.5f, 0.03f);
    TimeSystem::timeConsume();
    EXPECT_EQ(TimeSystem::timeFormat, "00:05");
}

TEST_F(TimeSystemTest, ShowTimeWritesItsDurationWhenEnabled) {
    GameObject* obj = GameObject::create("Label");
    auto* text = obj->addComponent<Text>();
    obj->setActive(false);
    auto* show = obj->addComponent<game::ShowTime>();
    show->TimeInSec = 75;
    obj->setActive(true);
    EXPECT_EQ(text->text, "01:15");
    show->TimeInSec = 3600;
    obj->setActive(false);
    obj->setActive(true);
    EXPECT_EQ(text->text, "60:00");
}

class TimeSystemRunTest : public gptest::GameplayTest {
protected:
    Text* timeText() { return ms()->CanvasObj.TimeText.get(); }
};

// A level's countdown reaches zero once; it then stays stopped until the run starts it again.
TEST_F(TimeSystemRunTest, CountdownTimesOutOnceAndWaitsForRestart) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    ASSERT_NE(timeText(), nullptr);
    Time::setTimeScale(1);
    ms()->FreeMode = false;
    TimeSystem::Reset();
    TimeSystem::SetTime(90);
    EXPECT_EQ(timeText()->text, "01:30") << "shown as soon as it is granted";
    frames(1);
    EXPECT_EQ(timeText()->text, "01:29");
    EXPECT_EQ(TimeSystem::timeFormat, "01:29");

    TimeSystem::SetTime(1);
    int timeOuts = 0;
    for (int i = 0; i < 120; ++i) {
        const bool was = TimeSystem::check;
        frames(1);
        if (was && !TimeSystem::check) ++timeOuts;
    }
    EXPECT_EQ(timeOuts, 1);
    EXPECT_EQ(timeText()->text, "00:00");
    const float stoppedAt = TimeSystem::time;
    EXPECT_LE(stoppedAt, 0);
    frames(30);
    EXPECT_FLOAT_EQ(TimeSystem::time, stoppedAt) << "stopped until SetTime or TimeStopResume(true)";
    TimeSystem::TimeStopResume(true);
    frames(1);
    EXPECT_LT(TimeSystem::time, stoppedAt);
    EXPECT_FALSE(TimeSystem::check) << "resumed past zero, it times out again at once";

    TimeSystem::SetTime(120);
    EXPECT_EQ(timeText()->text, "02:00");
    frames(1);
    EXPECT_TRUE(TimeSystem::check);
    EXPECT_EQ(timeText()->text, "01:59");
    EXPECT_FLOAT_EQ(TimeSystem::TotalTime, 211);
}

// Free mode and derby runs (FreeMode), the race (5) and the derby (7) have no countdown.
TEST_F(TimeSystemRunTest, NoCountdownInFreeModeRaceAndDerby) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);
    struct Case {
        const char* what;
        bool freeMode;
        int mode;
    };
    for (const Case c : {Case{"free mode flag", true, 2}, Case{"race", false, 5}, Case{"derby", false, 7}}) {
        ms()->FreeMode = c.freeMode;
        game::DataStorage::Current_Mode(c.mode);
        TimeSystem::SetTime(90);
        timeText()->text = "--";
        frames(20);
        EXPECT_FLOAT_EQ(TimeSystem::time, 90) << c.what;
        EXPECT_EQ(timeText()->text, "--") << c.what;
        EXPECT_TRUE(TimeSystem::check) << c.what;
    }
}

} // namespace
