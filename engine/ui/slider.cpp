/*
 * Keeps a value within a range and ties it to the pointer and to the anchors of the fill and
 * handle. Setters and pointer input meet in set, which clamps, stores, updates the anchors and
 * then notifies. A press fixes grabOffset_, and the drags that follow use it to turn the pointer's
 * place on the track into a normalized value.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

int Slider::axis() const {
    return (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

// The current value goes through set again, so narrowing the range can move it and fire the event.
void Slider::setMinValue(float v) {
    if (std::isnan(v)) return;
    min_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    if (std::isnan(v)) return;
    max_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
    if (max_ == min_) return 0.0f;
    // Works for a range given backwards too: 10 to 0 with value 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float n) {
    if (std::isnan(n)) return;
    set(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f), true);
}

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) return;
    // std::clamp needs its lower bound first, so the ends are sorted in case min_ exceeds max_.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (whole_) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    // Done even for an unchanged value, because a new range moves the fill and handle, and before
    // the event, so listeners find them in place.
    updateVisuals();
    if (changed && notify && isActiveAndEnabled()) onValueChanged.invoke(Value(value_));
}

void Slider::updateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        // At n = 0.25 a reversed fill spans 0.75 to 1 and the handle sits at 0.75.
        fill->anchorMin[a] = reversed() ? 1.0f - n : 0.0f;
        fill->anchorMax[a] = reversed() ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed() ? 1.0f - n : n;
        handle->anchorMin[a] = at;
        handle->anchorMax[a] = at;
    }
}

void Slider::onEnable() {
    Selectable::onEnable();
    updateVisuals();
}

bool Slider::canDrag() const { return isActiveAndEnabled() && isInteractable(); }

namespace {
// The rectangle the value runs along: the area the handle or the fill slides in, else the slider itself.
RectTransform* track(const Slider& s) {
    // The parent is taken because the part itself moves with the value and can't serve as a fixed
    // scale.
    for (RectTransform* part : {s.handleRect.get(), s.fillRect.get()})
        if (part)
            if (const Transform* p = part->transform().parent())
                if (auto* rt = p->gameObject().getComponent<RectTransform>()) return rt;
    return s.getComponent<RectTransform>();
}
} // namespace

void Slider::followPointer(Vec2 refPos) {
    RectTransform* rt = track(*this);
    if (!rt) return;
    Vec2 local;
    if (!rt->referenceToLocal(refPos, local)) return;
    const int a = axis();
    const UiRect r = rt->rect();
    const float length = r.size()[a];
    if (length <= 0) return;
    // On a track from 0 to 200, a pointer at 60 with a grab offset of 10 gives 0.25, or 0.75
    // reversed; past the ends setNormalizedValue clamps.
    float t = (local[a] - grabOffset_ - r.min[a]) / length;
    if (reversed()) t = 1.0f - t;
    setNormalizedValue(t);
}

void Slider::handlePointerDown(const PointerEvent& e) {
    if (!canDrag()) return;
    grabOffset_ = 0.0f;
    RectTransform* handle = handleRect.get();
    RectTransform* rt = track(*this);
    Vec2 pointer, centre;
    if (handle && rt && handle->gameObject().activeInHierarchy() && handle->containsReferencePoint(e.position) &&
        rt->referenceToLocal(e.position, pointer) && rt->referenceToLocal(handle->centerInReference(), centre)) {
        // Taken by the handle: it keeps its place under the finger instead of jumping to centre on it.
        grabOffset_ = pointer[axis()] - centre[axis()];
        return;
    }
    // Pressed away from the handle, the offset is 0 and the value jumps to the pointer.
    followPointer(e.position);
}

void Slider::handleDrag(const PointerEvent& e) {
    if (canDrag()) followPointer(e.position);
}

void Slider::reflect(TypeInfo<Slider>& t) {
    t.property("minValue", &Slider::minValue, &Slider::setMinValue, true)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue, true)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers, true)
        .property("value", &Slider::value, &Slider::setValue, true)
        .property("normalizedValue", &Slider::normalizedValue, &Slider::setNormalizedValue)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged);
}

} // namespace engine
