#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport (give the viewport a RectMask
// so what is scrolled away is neither seen nor tapped). Released with speed it glides on and slows down
// (`inertia`); past the content's end it pulls back (Elastic) or never goes (Clamped). The mouse wheel
// moves it by `scrollSensitivity` a step, never past its ends; a list that scrolls only sideways takes
// the wheel's up and down as left and right (down shows what lies to the right). Motion runs on
// unscaled time, so a list still scrolls while the game is paused.
#include "engine/core/component.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/ui/pointer.hpp"

namespace engine {

class RectTransform;

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect final : public Behaviour, public DragHandler, public ScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;   // null: this object's rectangle
    bool horizontal = true;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;        // seconds to pull back most of an overshoot
    bool inertia = true;
    float decelerationRate = 0.135f;   // fraction of the speed left after one second
    float scrollSensitivity = 80.0f;   // canvas units per wheel step
    SceneEvent onValueChanged;      // the content moved

    // Which part is in view: 0 shows the left (bottom) end, 1 the right (top) end, per axis.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 n);
    // Canvas units per second in the content's parent frame.
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = Vec2(0.0f); }
    bool isDragging() const { return dragging_; }

    void lateUpdate() override;
    void onDisable() override;

    void handlePotentialDrag(const PointerEvent& e) override;
    void handleBeginDrag(const PointerEvent& e) override;
    void handleDrag(const PointerEvent& e) override;
    void handleEndDrag(const PointerEvent& e) override;
    void handleScroll(const PointerEvent& e, Vec2 steps) override;

    static void reflect(TypeInfo<ScrollRect>& t);

private:
    RectTransform* viewRect() const;
    // How far the content must move (content-parent frame) to sit within its bounds; zero when it does.
    Vec2 overshoot(Vec2 contentPos) const;
    bool pointerInContentParent(Vec2 refPos, Vec2& out) const;
    void moveContent(Vec2 pos);

    bool dragging_ = false;
    int dragPointer_ = -1;
    Vec2 pointerStart_{0.0f};
    Vec2 contentStart_{0.0f};
    Vec2 velocity_{0.0f};
    Vec2 prevPosition_{0.0f};
    bool havePrev_ = false;
};

} // namespace engine
