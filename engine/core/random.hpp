#pragma once
// One seeded generator for the whole game; tests and the headless runner fix the seed.
#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

class Random {
public:
    static void seed(uint32_t s);
    static int range(int minInclusive, int maxExclusive);         // min when max <= min
    static float range(float minInclusive, float maxInclusive);
    static float value();                                        // [0, 1]
    static Vec3 insideUnitSphere();
};

} // namespace engine
