#include "game/modes/time_system.hpp"

#include <cmath>
#include <cstdio>

#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

float TimeSystem::time = 0;
float TimeSystem::TotalTime = 0;
bool TimeSystem::check = false;
std::string TimeSystem::timeFormat;

void TimeSystem::Reset() {
    time = 0;
    check = true;
    TotalTime = 0;
}

void TimeSystem::SetTime(float t) {
    TotalTime += t;
    time = t;
    check = true;
    // The heads-up display shows the granted time from the moment it is granted, not only from
    // the first tick (the countdown may start seconds later).
    timeFormat = format(time);
    if (RunContext* ms = RunContext::current(); ms && ms->CanvasObj.TimeText) ms->CanvasObj.TimeText->text = timeFormat;
}

void TimeSystem::AddTime(float t) {
    // The count goes on from left + t while the seconds granted grow by t alone, so the time used
    // (TotalTime - time) is unchanged by the grant; a count that ran out goes on from t.
    const float left = time > 0 ? time : 0;
    SetTime(left + t);
    TotalTime -= left;
}

void TimeSystem::TimeStopResume(bool value) { check = value; }

void TimeSystem::UpdateTime() {
    if (!check) return;
    RunContext* ms = RunContext::current();
    // Free mode and derby runs set FreeMode; the race and the derby have no countdown either.
    if (ms && ms->FreeMode) return;
    const int mode = DataStorage::Current_Mode();
    if (mode == Mode::Pvp || mode == Mode::Derby) return;

    time -= Time::deltaTime();
    timeFormat = format(time);
    if (ms && ms->CanvasObj.TimeText) ms->CanvasObj.TimeText->text = timeFormat;
    if (time <= 0) {
        // Stop first: the time-out offer may restart the countdown itself.
        check = false;
        if (ms) ms->TimeRewardedPanel();
    }
}

void TimeSystem::timeConsume() {
    timeFormat = format(timeConsumed());
    if (RunContext* ms = RunContext::current(); ms && ms->CanvasObj.LCTimeText)
        ms->CanvasObj.LCTimeText->text = timeFormat;
}

float TimeSystem::timeConsumed() { return TotalTime - time; }

std::string TimeSystem::format(float seconds) {
    // A value that is not a number (a broken level time) shows as no time rather than garbage.
    if (!std::isfinite(seconds)) seconds = 0;
    const long long minutes = static_cast<long long>(std::trunc(seconds / 60.0f));
    const long long secs = static_cast<long long>(std::trunc(std::fmod(seconds, 60.0f)));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%02lld:%s%02lld", minutes < 0 ? "-" : "", minutes < 0 ? -minutes : minutes,
                  secs < 0 ? "-" : "", secs < 0 ? -secs : secs);
    return buf;
}

void TimeSystem::reflect(TypeInfo<TimeSystem>& t) {
    using T = TimeSystem;
    t.staticField("time", &T::time)
        .staticField("TotalTime", &T::TotalTime)
        .staticField("check", &T::check)
        .staticField("timeFormat", &T::timeFormat)
        .staticMethod("Reset", &T::Reset)
        .staticMethod("SetTime", &T::SetTime)
        .staticMethod("AddTime", &T::AddTime)
        .staticMethod("TimeStopResume", &T::TimeStopResume)
        .staticMethod("UpdateTime", &T::UpdateTime)
        .staticMethod("timeConsume", &T::timeConsume)
        .staticMethod("timeConsumed", &T::timeConsumed)
        .staticMethod("format", &T::format);
}

void ShowTime::onEnable() {
    if (auto* text = getComponent<Text>()) text->text = TimeSystem::format(float(TimeInSec));
}

void ShowTime::reflect(TypeInfo<ShowTime>& t) { t.field("TimeInSec", &ShowTime::TimeInSec); }

} // namespace game
