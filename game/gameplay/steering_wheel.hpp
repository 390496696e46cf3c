#pragma once
// The on-screen steering wheel of the steering-wheel scheme, on the touch steering area (`mobileDrag`).
// A finger put down on the area turns the wheel as it circles the wheel's centre; the wheel's angle,
// up to `maxDegrees` either way, is the steering (clockwise on screen steers right). Let go, the wheel
// springs back to straight ahead at `returnDegreesPerSecond`.
#include "engine/core/behaviour.hpp"
#include "engine/ui/pointer.hpp"

namespace game {

using namespace engine;

class SteeringWheel : public Behaviour, public PointerPressHandler, public DragHandler {
public:
    Ref<GameObject> Wheel;   // the drawn wheel, turned with the angle
    float maxDegrees = 120;
    float returnDegreesPerSecond = 420;

    float degrees() const { return degrees_; }

    void handlePointerDown(const PointerEvent& e) override;
    void handlePointerUp(const PointerEvent& e) override;
    void handleDrag(const PointerEvent& e) override;
    bool dragsWithoutThreshold() const override { return true; }
    void update() override;
    void onDisable() override;

    static void reflect(TypeInfo<SteeringWheel>& t);

private:
    void follow(Vec2 position);
    void apply();

    float degrees_ = 0;
    float lastPointerDegrees_ = 0;
    int holder_ = -1;   // the pointer turning the wheel, -1 when none
};

} // namespace game
