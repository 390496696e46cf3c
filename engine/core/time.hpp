#pragma once
// Frame clocks. Scaled time stops at time scale 0; unscaled and real-time clocks keep going.
// In the headless runner "real time" is the sum of the fixed frame times, so waits are repeatable.
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();           // scaled; the fixed step while inside fixedUpdate
    static float unscaledDeltaTime();
    static float timeScale();
    static void setTimeScale(float s);  // negative values are refused (clamped to 0)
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
