#pragma once
// Shared by the animation tests: one engine per test, stepped at 1/64 s so times add up exactly.
#include <gtest/gtest.h>

#include "engine/anim/register.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"

namespace anim_test {

inline constexpr float kDt = 1.0f / 64;

class AnimTest : public ::testing::Test {
protected:
    AnimTest() { engine::registerAnimTypes(); }

    // Runs whole frames for `seconds` of unscaled time.
    void run(float seconds) {
        const int frames = int(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) eng.step(kDt);
    }
    void frame() { eng.step(kDt); }

    engine::Engine eng;
};

inline void expectVec(const engine::Vec3& got, const engine::Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

} // namespace anim_test
