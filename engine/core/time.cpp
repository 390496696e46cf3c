/*
 * Answers time queries from a single shared state, which is created on first use. During a fixed
 * step deltaTime() and time() switch to the fixed clock, so the same game code works in both kinds
 * of update; timeExact() does not switch. The float getters narrow their result, so long-running
 * comparisons belong on the exact ones.
 */
#include "engine/core/time.hpp"

#include "engine/core/time_state.hpp"

#include <algorithm>

namespace engine {

detail::TimeState& detail::timeState() {
    static TimeState s;
    return s;
}

using detail::timeState;

float Time::deltaTime() {
    auto& s = timeState();
    return s.inFixed ? s.fixedDelta : s.delta;
}
float Time::unscaledDeltaTime() { return timeState().unscaledDelta; }
float Time::timeScale() { return timeState().scale; }
// A negative or NaN scale fails the comparison and becomes 0.
void Time::setTimeScale(float v) { timeState().scale = v >= 0 ? std::min(v, kMaxTimeScale) : 0.0f; }
float Time::fixedDeltaTime() { return timeState().fixedDelta; }
void Time::setFixedDeltaTime(float v) {
    // Smaller steps, zero and negatives are ignored and the old step stays.
    if (v > 0.0001f) timeState().fixedDelta = v;
}
float Time::maximumDeltaTime() { return timeState().maxDelta; }
float Time::time() {
    auto& s = timeState();
    return float(s.inFixed ? s.fixedTime : s.time);
}
float Time::unscaledTime() { return float(timeState().unscaledTime); }
float Time::timeSinceLevelLoad() { return float(timeState().time - timeState().levelLoadTime); }
float Time::realtimeSinceStartup() { return float(timeState().unscaledTime); }
float Time::fixedTime() { return float(timeState().fixedTime); }
int64_t Time::frameCount() { return timeState().frameCount; }
bool Time::inFixedTimeStep() { return timeState().inFixed; }
double Time::timeExact() { return timeState().time; }
double Time::unscaledTimeExact() { return timeState().unscaledTime; }

} // namespace engine
