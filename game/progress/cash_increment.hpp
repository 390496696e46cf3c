#pragma once
// The counting-up effect of the result panel, on a text widget: it reads the amount the panel wrote
// into the text and then counts from 0 up to it along an easing curve. Does nothing in PVP races.
#include "engine/core/behaviour.hpp"
#include "engine/core/curve.hpp"

namespace game {

using namespace engine;

class CashIncrement : public Behaviour {
public:
    AnimationCurve Behavior = AnimationCurve::linear(0, 0, 1, 1);   // progress 0..1 to amount 0..1
    float time = 1.0f;                                              // seconds to count up
    SceneEvent OnComplete;                                          // when the count is done, unless Reward
    bool Reward = false;

    // The reset-and-read step, run when the effect starts and again by the result panel after it
    // rewrites the text: the sum of every group of digits in the text becomes the target amount, and
    // the text is cleared.
    void Start();
    // Starts (or stops) counting from 0.
    void Action(bool a);

    void start() override { Start(); }
    void update() override;

    static void reflect(TypeInfo<CashIncrement>& t);

private:
    bool action = false;
    int number = 0;
    int tempNum = 0;
    float t = 0.0f;
};

} // namespace game
