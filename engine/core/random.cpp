/*
 * Draws every value from one shared generator that starts at seed 1, so the same seed and the same
 * order of calls repeat the same sequence.
 */
#include "engine/core/random.hpp"

#include <random>

namespace engine {
namespace {
std::mt19937& gen() {
    static std::mt19937 g(1);
    return g;
}
} // namespace

void Random::seed(uint32_t s) { gen().seed(s); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The distribution includes both ends, so range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(gen());
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    // Closed interval: draw on [0,1] and scale, so both ends can come out.
    const float u = float(gen()() - gen().min()) / float(gen().max() - gen().min());
    return lo + (hi - lo) * u;
}

float Random::value() { return range(0.0f, 1.0f); }

// Draws points in the cube and rejects those outside the ball, which keeps the density even; the
// number of draws per call varies.
Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

} // namespace engine
