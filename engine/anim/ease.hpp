#pragma once
// Easing kinds: a curve from progress 0..1 to eased progress, 0 at 0 and 1 at 1. Back and elastic
// kinds overshoot (values outside 0..1 in between), which is the point of them.
namespace engine {

enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// What a tween uses when no easing is set: slow start, slow finish.
inline constexpr Ease kDefaultEase = Ease::InOutQuad;

// Eased progress for `t`; `t` is clamped to 0..1 first.
float evaluateEase(Ease ease, float t);

// Names for files and automation ("Linear", "OutElastic", ...); registered by registerAnimTypes.
void reflectEaseNames();

} // namespace engine
