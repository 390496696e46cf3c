#pragma once
// The level countdown: a static timer the gameplay controller drives, and a label that shows a
// fixed duration in the same "mm:ss" form.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class TimeSystem {
public:
    static float time;        // seconds left; may end slightly below 0 on the last frame
    static float TotalTime;   // every second granted in this level (its own time plus extensions)
    static bool check;        // the countdown runs only while set
    static std::string timeFormat;   // the last text produced

    static void Reset();
    static void SetTime(float t);
    // Grants t more seconds on top of what is left (none when the count has run out) and restarts
    // the countdown: the rewarded extra time, which may be taken while time is still left.
    static void AddTime(float t);
    static void TimeStopResume(bool value);
    static void UpdateTime();       // one tick of the frame step
    static void timeConsume();      // the time used, to the completion panel
    static float timeConsumed();
    // "{0:00}:{1:00}": whole minutes, whole seconds within the minute (truncated toward zero).
    static std::string format(float seconds);

    static void reflect(TypeInfo<TimeSystem>& t);
};

class ShowTime : public Behaviour {
public:
    int TimeInSec = 0;
    void onEnable() override;
    static void reflect(TypeInfo<ShowTime>& t);
};

} // namespace game
