#pragma once
// The clocks behind Time; written only by the engine's frame loop.
#include <cstdint>

namespace engine::detail {

struct TimeState {
    float delta = 0, unscaledDelta = 0, scale = 1, fixedDelta = 0.02f, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0, levelLoadTime = 0;
    double fixedAccumulator = 0;
    int64_t frameCount = 0;
    bool inFixed = false;
};
TimeState& timeState();

} // namespace engine::detail
