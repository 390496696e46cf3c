#pragma once
// An easing curve mapping time to value through keys with tangents (cubic Hermite between keys).
#include <vector>

namespace engine {

struct AnimationCurve {
    struct Key {
        float time = 0, value = 0, inTangent = 0, outTangent = 0;
    };
    std::vector<Key> keys;

    // Clamped outside the first and last key; 0 for an empty curve.
    float evaluate(float t) const;
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
};

} // namespace engine
