#pragma once
// Settings for a whole subtree of a canvas: fade it, make its selectables inert, or let rays through.
// Nested groups combine (alpha multiplies, the flags must all allow).
#include "engine/core/component.hpp"

namespace engine {

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void reflect(TypeInfo<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

// Clips the object's descendants to its rectangle (drawing and hit testing); a scroll view's viewport
// carries one so the rows scrolled away cannot be seen or tapped. Clipping uses the rectangle's
// bounding box in canvas space.
class RectMask final : public Behaviour {
public:
    static void reflect(TypeInfo<RectMask>&) {}
};

} // namespace engine
