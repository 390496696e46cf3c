#pragma once

namespace engine {

// One set of driver commands, whoever gives them (player, AI, automation).
struct DriveInputs {
    float throttle = 0;    // 0..1 forward, negative = reverse
    float brake = 0;       // 0..1
    float steer = 0;       // -1 full left .. 1 full right
    float handBrake = 0;   // 0..1
    bool nitro = false;
};

} // namespace engine
