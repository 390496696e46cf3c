/*
 * Compares evaluateEase with a table of known values, one row per easing kind. One test checks
 * both ends and two points between them, the other checks progress outside 0 to 1 and NaN. A new
 * kind is covered by both once it has a row in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/ease.hpp"

using engine::Ease;
using engine::evaluateEase;

namespace {

// One row of the table; the name only labels failures.
struct EaseCase {
    const char* name;
    Ease ease;
    float atHalf;      // value at t = 0.5
    // Needed beside the midpoint because every InOut kind, like Linear, gives 0.5 there; only the
    // quarter tells them apart.
    float atQuarter;   // value at t = 0.25
};

// Reference values of the standard easing equations.
const EaseCase kCases[] = {
    {"Linear", Ease::Linear, 0.5f, 0.25f},
    {"InQuad", Ease::InQuad, 0.25f, 0.0625f},
    {"OutQuad", Ease::OutQuad, 0.75f, 0.4375f},
    {"InOutQuad", Ease::InOutQuad, 0.5f, 0.125f},
    {"InCubic", Ease::InCubic, 0.125f, 0.015625f},
    {"OutCubic", Ease::OutCubic, 0.875f, 0.578125f},
    {"InOutCubic", Ease::InOutCubic, 0.5f, 0.0625f},
    {"InQuart", Ease::InQuart, 0.0625f, 0.003906f},
    {"OutQuart", Ease::OutQuart, 0.9375f, 0.683594f},
    {"InOutQuart", Ease::InOutQuart, 0.5f, 0.03125f},
    {"InSine", Ease::InSine, 0.292893f, 0.076120f},
    {"OutSine", Ease::OutSine, 0.707107f, 0.382683f},
    {"InOutSine", Ease::InOutSine, 0.5f, 0.146447f},
    {"InExpo", Ease::InExpo, 0.03125f, 0.005524f},
    {"OutExpo", Ease::OutExpo, 0.96875f, 0.823223f},
    {"InOutExpo", Ease::InOutExpo, 0.5f, 0.015625f},
    {"InCirc", Ease::InCirc, 0.133975f, 0.031754f},
    {"OutCirc", Ease::OutCirc, 0.866025f, 0.661438f},
    {"InOutCirc", Ease::InOutCirc, 0.5f, 0.066987f},
    {"InBack", Ease::InBack, -0.087698f, -0.064137f},
    {"OutBack", Ease::OutBack, 1.087697f, 0.817410f},
    {"InOutBack", Ease::InOutBack, 0.5f, -0.099682f},
    {"InElastic", Ease::InElastic, -0.015625f, -0.005524f},
    {"OutElastic", Ease::OutElastic, 1.015625f, 0.911612f},
    {"InOutElastic", Ease::InOutElastic, 0.5f, 0.011969f},
    {"InBounce", Ease::InBounce, 0.234375f, 0.027344f},
    {"OutBounce", Ease::OutBounce, 0.765625f, 0.472656f},
    {"InOutBounce", Ease::InOutBounce, 0.5f, 0.117188f},
};

TEST(Ease, EveryKindStartsAtZeroEndsAtOneAndPassesItsReferenceValues) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
        // The table is rounded to six decimals, hence the tolerance. For OutCubic at 0.25 the
        // value is 1 - 0.75^3 = 0.578125.
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.25f), c.atQuarter, 1e-5f);
    }
}

// The results must be exactly 0 and 1, even for the Back and Elastic kinds, which leave that range
// between the ends.
TEST(Ease, ProgressOutsideTheRangeIsClampedAndNaNCountsAsTheStart) {
    for (const EaseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(evaluateEase(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(evaluateEase(c.ease, 1.5f), 1.0f);
        // NaN fails every ordered comparison, so a clamp made of comparisons alone could let it
        // through.
        EXPECT_EQ(evaluateEase(c.ease, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

} // namespace
