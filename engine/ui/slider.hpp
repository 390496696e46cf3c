#pragma once
// A slider: a value between minValue and maxValue, set by pressing or dragging along the slider. The
// fill rectangle stretches from the start to the value and the handle sits at the value (their anchors
// are driven). onValueChanged fires with the new value as its argument whenever the value changes while
// the slider is active and enabled (setting up a scene fires nothing).
#include "engine/core/scene_event.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable, public PointerPressHandler, public DragHandler {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    SceneEvent onValueChanged;

    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); notifies when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onEnable() override;

    void handlePointerDown(const PointerEvent& e) override;
    void handleDrag(const PointerEvent& e) override;
    bool dragsWithoutThreshold() const override { return true; }

    static void reflect(TypeInfo<Slider>& t);

private:
    void set(float v, bool notify);
    void updateVisuals();
    bool canDrag() const;
    // Moves the value to follow a pointer (reference-layout pixels).
    void followPointer(Vec2 refPos);
    int axis() const;
    bool reversed() const;

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
    float grabOffset_ = 0.0f;   // where on the handle the pointer took it, along the axis
};

} // namespace engine
