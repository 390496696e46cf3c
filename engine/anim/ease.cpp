/*
 * Turns a progress value from 0 to 1 into an eased one, and registers the text names of the curves
 * with reflection. The evaluator settles the two ends first, so the formulas in its switch see
 * only progress strictly between 0 and 1. Bounce curves share one helper, which the in and in-out
 * kinds mirror or rescale. Nothing here keeps state between calls.
 */
#include "engine/anim/ease.hpp"

#include <cmath>

#include "engine/core/math.hpp"
#include "engine/core/reflection.hpp"

namespace engine {

namespace {

// The classic overshoot constants: back kinds overshoot by about 10 %, elastic kinds ring three
// times a cycle.
constexpr float kBack = 1.70158f;
// The in-out form halves its curve, which would halve the overshoot too; the larger constant
// brings it back to about 10 %.
constexpr float kBackInOut = kBack * 1.525f;
// The sine's argument runs over 10 * t, so one swing takes 3 of those 10 units, or 0.3 of the
// progress.
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

// Four parabolas with the same steepness. Since n = d * d, the first reaches 1 at t = 1/d, and
// each later offset makes its arc start and end at 1 too, so the pieces join. For t = 0.5 the
// second arc applies: t becomes about -0.045 and the result is 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

} // namespace

// Results can leave 0..1 in between for the back and elastic kinds, so callers must not rely on
// that range.
float evaluateEase(Ease e, float t) {
    if (!(t > 0.0f)) return 0.0f;   // NaN counts as the start
    // Exact ends matter because some formulas miss them: OutExpo would give about 0.999 at 1.
    // Beyond 1 the circular kinds would take the root of a negative number.
    if (t >= 1.0f) return 1.0f;
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    // InBack mirrored: u runs from -1 to 0, and the curve peaks near 1.1 at about t = 0.58 before
    // settling.
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack:
        return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                        : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
    case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
    // Both halves give 0.5 at t = 0.5, where the sine is -1; the 11.125 phase is what makes them
    // meet.
    case Ease::InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that matches no case; it eases linearly.
    return t;
}

// A new kind needs a row here as well as a case in evaluateEase.
void reflectEaseNames() {
    reflectEnum<Ease>({{"Linear", int(Ease::Linear)},
                       {"InQuad", int(Ease::InQuad)},
                       {"OutQuad", int(Ease::OutQuad)},
                       {"InOutQuad", int(Ease::InOutQuad)},
                       {"InCubic", int(Ease::InCubic)},
                       {"OutCubic", int(Ease::OutCubic)},
                       {"InOutCubic", int(Ease::InOutCubic)},
                       {"InQuart", int(Ease::InQuart)},
                       {"OutQuart", int(Ease::OutQuart)},
                       {"InOutQuart", int(Ease::InOutQuart)},
                       {"InSine", int(Ease::InSine)},
                       {"OutSine", int(Ease::OutSine)},
                       {"InOutSine", int(Ease::InOutSine)},
                       {"InExpo", int(Ease::InExpo)},
                       {"OutExpo", int(Ease::OutExpo)},
                       {"InOutExpo", int(Ease::InOutExpo)},
                       {"InCirc", int(Ease::InCirc)},
                       {"OutCirc", int(Ease::OutCirc)},
                       {"InOutCirc", int(Ease::InOutCirc)},
                       {"InBack", int(Ease::InBack)},
                       {"OutBack", int(Ease::OutBack)},
                       {"InOutBack", int(Ease::InOutBack)},
                       {"InElastic", int(Ease::InElastic)},
                       {"OutElastic", int(Ease::OutElastic)},
                       {"InOutElastic", int(Ease::InOutElastic)},
                       {"InBounce", int(Ease::InBounce)},
                       {"OutBounce", int(Ease::OutBounce)},
                       {"InOutBounce", int(Ease::InOutBounce)}});
}

} // namespace engine
