// (being written) level timer
#include "game/modes/time_system.hpp"

namespace game {
float TimeSystem::time = 0;
float TimeSystem::TotalTime = 0;
bool TimeSystem::check = false;
std::string TimeSystem::timeFormat;
void TimeSystem::Reset() {}
void TimeSystem::SetTime(float) {}
void TimeSystem::TimeStopResume(bool) {}
void TimeSystem::UpdateTime() {}
void TimeSystem::timeConsume() {}
float TimeSystem::timeConsumed() { return 0; }
std::string TimeSystem::format(float) { return {}; }
void TimeSystem::reflect(TypeInfo<TimeSystem>&) {}
void ShowTime::onEnable() {}
void ShowTime::reflect(TypeInfo<ShowTime>&) {}
} // namespace game
