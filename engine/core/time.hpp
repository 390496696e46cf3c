#pragma once
// Frame clocks. Scaled time stops at time scale 0; unscaled and real-time clocks keep going.
// In the headless runner "real time" is the sum of the fixed frame times, so waits are repeatable.
#include <cstdint>

namespace engine {

class Time {
public:
    // The fastest the game clock may run. Faster asks are clamped to it (and NaN to 0).
    static constexpr float kMaxTimeScale = 100.0f;
    // The most fixed steps one frame runs. A frame's scaled time is cut to what they cover, so no time
    // scale, frame time or fixed step makes a frame (and the wait for the next termination check) long.
    static constexpr int kMaxFixedStepsPerFrame = 64;

    static float deltaTime();           // scaled; the fixed step while inside fixedUpdate
    static float unscaledDeltaTime();
    static float timeScale();
    static void setTimeScale(float s);  // clamped to [0, kMaxTimeScale]
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float s);
    static float maximumDeltaTime();
    static float time();                // scaled seconds since start
    static float unscaledTime();
    static float timeSinceLevelLoad();
    static float realtimeSinceStartup();
    static float fixedTime();
    static int64_t frameCount();
    static bool inFixedTimeStep();
    static double timeExact();          // double precision for schedulers
    static double unscaledTimeExact();
};

} // namespace engine
