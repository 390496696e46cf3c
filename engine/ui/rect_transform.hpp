#pragma once
// The layout rectangle of a UI object; it sits beside the object's Transform.
//
// Placement in the parent's rectangle: the anchors (fractions of the parent's size, (0,0) lower-left)
// mark an anchor box; the element's size is the box's size plus `sizeDelta`; its pivot (a fraction of
// its own size) sits at the box's pivot point moved by the anchored position. Anchors in a corner keep
// an element in that corner on any screen shape; anchors apart stretch it with the parent.
//
// The anchored position is the Transform's local position (x, y; z is ignored), so tweens and code that
// move the Transform move the element. Scale and rotation come from the Transform as well: local scale
// x and y, and the local rotation seen on the canvas plane (a z angle turns the element). Re-parent UI
// objects with worldPositionStays = false: the Transform's world pose means nothing on a canvas.
//
// An object under a canvas without a RectTransform takes its parent's rectangle unchanged.
// Frames are described in ui_screen.hpp.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

class Canvas;

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);

    // The own rectangle in the local frame (pivot at the origin, before the Transform's scale).
    UiRect rect() const;
    Vec2 size() const { return rect().size(); }

    // Corners in canvas space: lower-left, upper-left, upper-right, lower-right (of the local rect).
    // All zero when the object is not under a canvas.
    std::array<Vec2, 4> cornersInCanvas() const;
    // Bounding boxes of the corners: in canvas space, and in reference-layout pixels.
    UiRect rectInCanvas() const;
    UiRect rectInReference() const;
    Vec2 centerInReference() const;
    // Whether a point (reference-layout pixels) lies on the element, rotation and scale included.
    bool containsReferencePoint(Vec2 refPos) const;
    // A reference-layout point in the local frame; false when the element has no area to map onto.
    bool referenceToLocal(Vec2 refPos, Vec2& local) const;

    // The top-most canvas on this object or above it; null when there is none.
    Canvas* canvas() const;

    // The object's RectTransform, added when it has none (building UI in code).
    static RectTransform& of(GameObject& go);

    static void reflect(TypeInfo<RectTransform>& t);
};

} // namespace engine
