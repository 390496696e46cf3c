#pragma once
// What a pointer (a finger, the mouse) hands to the UI components it presses or drags. A behaviour
// receives pointer events by also deriving from one of these interfaces:
//   class NitroButton : public Behaviour, public PointerPressHandler { ... };
// The event system finds them on the objects it hits and calls them while they are active and enabled.
#include "engine/core/math.hpp"

namespace engine {

class GameObject;

struct PointerEvent {
    int pointerId = 0;
    Vec2 position{0.0f};        // reference-layout pixels (top-left origin, y down)
    Vec2 pressPosition{0.0f};   // where this pointer went down
    Vec2 delta{0.0f};           // movement since the previous event of this pointer
    GameObject* hit = nullptr;  // the top-most raycast target under the pointer now, or null
};

// Press, release and click. The press goes to the nearest object, from the hit upward, that has an
// active press handler; every handler there that saw the press sees exactly one release for it: when
// the pointer lifts, when a drag elsewhere takes the pointer over, or when the pressed object is hidden.
// A click follows the release only when the pointer lifts over the same object.
class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void handlePointerDown(const PointerEvent& e) = 0;
    virtual void handlePointerUp(const PointerEvent& /*e*/) {}
    virtual void handlePointerClick(const PointerEvent& /*e*/) {}
    // The held pointer moved off (false) or back onto (true) the pressed object.
    virtual void handlePressInside(const PointerEvent& /*e*/, bool /*inside*/) {}
};

// Drags. The nearest object with an active drag handler is told on the press that a drag may follow;
// the drag begins once the pointer has moved past the event system's threshold (at once when the
// handler asks for it). A drag taken by another object than the pressed one releases the press
// without a click, so dragging a list never clicks the button it started on.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void handlePotentialDrag(const PointerEvent& /*e*/) {}
    virtual void handleBeginDrag(const PointerEvent& /*e*/) {}
    virtual void handleDrag(const PointerEvent& e) = 0;
    virtual void handleEndDrag(const PointerEvent& /*e*/) {}
    virtual bool dragsWithoutThreshold() const { return false; }
};

// The mouse wheel (or a trackpad's scroll) over an object: the nearest object, from the hit upward,
// with an active handler gets the steps, x to the right and y away from the user (wheel up).
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void handleScroll(const PointerEvent& e, Vec2 steps) = 0;
};

} // namespace engine
