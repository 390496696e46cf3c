#pragma once
// Pointer input for the UI: hit testing and dispatch of presses, clicks and drags.
// Engine::current().service<EventSystem>(). Positions are reference-layout pixels (ui_screen.hpp): origin at
// the top-left of the screen, y down. Each pointer id (a finger, the mouse) is tracked on its own, so
// steering with one thumb and holding the gas with the other both work.
//
// Hit test: active, enabled graphics with raycastTarget set, on a screen-space canvas, inside their
// rectangle (rotation and scale included) and inside any RectMask above them, outside canvas groups that
// let rays through; the top-most wins (canvas order, then hierarchy order: later siblings and children
// on top). See pointer.hpp for who receives presses, releases, clicks and drags.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class GameObject;
struct PointerEvent;

class EventSystem {
public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    void pointerDown(int pointerId, Vec2 refPos);
    void pointerMove(int pointerId, Vec2 refPos);
    void pointerUp(int pointerId, Vec2 refPos);
    // Wheel steps at a point (see ScrollHandler); the object that took them, or null.
    GameObject* scroll(Vec2 refPos, Vec2 steps);
    // Releases every held pointer without clicks (the app lost focus, the touch was cancelled).
    void cancelAll();

    // The top-most active raycast target at the point, or null (also off the screen).
    GameObject* raycast(Vec2 refPos) const;
    // Whether the pointer's last known position is over a raycast target.
    bool isPointerOverUI(int pointerId) const;
    bool isPointerDown(int pointerId) const;
    // The object holding this pointer's press, or null.
    GameObject* pressedObject(int pointerId) const;

    // Why an element would not receive a tap at its centre: "" when it would, else "hidden",
    // "covered by <path>", "not interactable", "not a UI element", "outside the screen".
    std::string whyNotTappable(const GameObject& target) const;

    // Movement (reference-layout pixels) after which a held pointer starts a drag.
    float dragThreshold = 10.0f;

    // Releases the presses and drags held on `go` now: handlers get their release (no click), unless
    // `silent` (the object is being destroyed and must not hear from us).
    void releaseObject(const GameObject& go, bool silent = false);

private:
    struct Pointer {
        Vec2 position{0.0f};
        Vec2 pressPosition{0.0f};
        bool known = false;
        bool down = false;
        unsigned serial = 0;          // bumped on every press, so nested calls can tell it ended
        Ref<GameObject> pressed;
        std::vector<Ref<Component>> pressHandlers;   // the handlers that saw the press
        bool inside = false;
        bool clickable = false;
        Ref<GameObject> dragObject;
        std::vector<Ref<Component>> dragHandlers;
        bool dragging = false;
    };

    PointerEvent makeEvent(int id, const Pointer& p, Vec2 delta, GameObject* hit) const;
    void endPress(int id, Pointer& p, Vec2 delta, GameObject* hit, bool click, bool silent);
    void endDrag(int id, Pointer& p, Vec2 delta, GameObject* hit, bool silent);
    void beginDrag(int id, Pointer& p, Vec2 delta, GameObject* hit);
    // Releases presses and drags whose objects were hidden since the last look.
    void releaseLost();

    std::map<int, Pointer> pointers_;
    int hook_ = 0;
};

} // namespace engine
