/*
 * Moves a content rectangle under a viewport by drag, wheel and per-frame motion. Ends are
 * compared in the viewport's frame, which measure provides, while positions live in the content's
 * parent frame, so offsets are converted back before use. The handlers work out a position,
 * correct it with overshoot and hand it to moveContent, which fires the event. lateUpdate samples
 * velocity_ while dragging_ is set; afterwards it glides on with that speed or pulls the content
 * back.
 */
#include "engine/ui/scroll_rect.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// The content and the viewport measured in the viewport's frame, plus the frames to move between.
struct Geometry {
    uilayout::Frame view;     // viewport frame
    uilayout::Frame parent;   // frame of the content's parent (where the anchored position lives)
    UiRect content;           // content bounds in the viewport frame
    Vec2 contentPivot{0.5f};
};

// Returns false if a rectangle, the content's parent or a frame can't be had; g may then be partly
// filled and must not be used. The content's bounds are the box around its corners in the viewport
// frame, so they stay upright even if the content is turned.
bool measure(const RectTransform* viewRt, const RectTransform* content, Geometry& g) {
    if (!viewRt || !content) return false;
    const Transform* p = content->transform().parent();
    if (!p) return false;
    uilayout::Frame contentFrame;
    if (!uilayout::frameOf(viewRt->gameObject(), g.view) || !uilayout::frameOf(p->gameObject(), g.parent) ||
        !uilayout::frameOf(content->gameObject(), contentFrame))
        return false;
    bool first = true;
    for (const Vec2& c : contentFrame.corners()) {
        Vec2 l;
        if (!g.view.toLocal(c, l)) return false;
        g.content.min = first ? l : glm::min(g.content.min, l);
        g.content.max = first ? l : glm::max(g.content.max, l);
        first = false;
    }
    g.contentPivot = content->pivot;
    return true;
}

// A vector of the content's parent frame in the viewport frame, and back.
bool parentToView(const Geometry& g, Vec2 v, Vec2& out) { return g.view.vectorToLocal(g.parent.vectorToCanvas(v), out); }
bool viewToParent(const Geometry& g, Vec2 v, Vec2& out) { return g.parent.vectorToLocal(g.view.vectorToCanvas(v), out); }

// How far past its bounds an overshoot of `o` units shows while dragging: less and less the further it goes.
float rubber(float o, float viewSize) {
    if (viewSize <= 0) return 0.0f;
    // For o = 100 and a view of 400 the inner quotient is 0.1375, so about 48 units show. The
    // result nears viewSize as o grows and keeps the sign of o.
    return (1.0f - 1.0f / (std::fabs(o) * 0.55f / viewSize + 1.0f)) * viewSize * (o < 0 ? -1.0f : 1.0f);
}

} // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return getComponent<RectTransform>();
}

// Tests a position without moving anything: the current bounds are shifted by its difference from
// the present anchored position. Zero also comes back when the geometry can't be measured.
Vec2 ScrollRect::overshoot(Vec2 contentPos) const {
    Geometry g;
    if (!measure(viewRect(), content.get(), g)) return Vec2(0.0f);
    Vec2 shift;
    if (!parentToView(g, contentPos - content->anchoredPosition(), shift)) return Vec2(0.0f);
    UiRect c{g.content.min + shift, g.content.max + shift};
    const UiRect& v = g.view.rect;
    Vec2 off(0.0f);
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        // Content smaller than the view is held where its pivot puts it.
        const float excess = v.size()[a] - c.size()[a];
        if (excess > 0) {
            // With a view of 400, content of 100 and pivot 0.5, both sides grow by 150, so the
            // centred place needs no correction; pivot 0 holds the content at the low edge.
            c.min[a] -= excess * g.contentPivot[a];
            c.max[a] += excess * (1.0f - g.contentPivot[a]);
        }
        // View 0..400 and content 50..1050 leave a gap at the low end, so off is -50. The
        // tolerance keeps rounding from counting as an overshoot.
        if (c.min[a] > v.min[a] + 1e-4f) off[a] = v.min[a] - c.min[a];
        else if (c.max[a] < v.max[a] - 1e-4f) off[a] = v.max[a] - c.max[a];
    }
    Vec2 back;
    if (!viewToParent(g, off, back)) return Vec2(0.0f);
    return back;
}

Vec2 ScrollRect::normalizedPosition() const {
    Geometry g;
    if (!measure(viewRect(), content.get(), g)) return Vec2(0.0f);
    const UiRect& v = g.view.rect;
    Vec2 n(0.0f);
    for (int a = 0; a < 2; ++a) {
        // View 0..400 and content -150..850 give room 600 and a position of 150 / 600 = 0.25.
        // Content that fits leaves no room to divide by and reports 0 or 1.
        const float room = g.content.size()[a] - v.size()[a];
        if (room <= 1e-4f) n[a] = v.min[a] > g.content.min[a] ? 1.0f : 0.0f;
        else n[a] = (v.min[a] - g.content.min[a]) / room;
    }
    return n;
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
    Geometry g;
    if (!measure(viewRect(), content.get(), g)) return;
    const UiRect& v = g.view.rect;
    Vec2 shift(0.0f);
    for (int a = 0; a < 2; ++a) {
        const float room = g.content.size()[a] - v.size()[a];
        // An axis without room, or given NaN, gets no shift, so a caller can set the other axis
        // alone.
        if (room <= 1e-4f || std::isnan(n[a])) continue;
        shift[a] = (v.min[a] - n[a] * room) - g.content.min[a];
    }
    Vec2 d;
    if (!viewToParent(g, shift, d)) return;
    velocity_ = Vec2(0.0f);
    moveContent(content->anchoredPosition() + d);
}

// Measured in the parent's frame because that stays put while the content moves; the content's own
// frame would shift under the pointer during a drag.
bool ScrollRect::pointerInContentParent(Vec2 refPos, Vec2& out) const {
    const Transform* p = content ? content->transform().parent() : nullptr;
    if (!p) return false;
    uilayout::Frame f;
    Canvas* root = nullptr;
    if (!uilayout::frameOf(p->gameObject(), f, &root)) return false;
    return f.toLocal(root->referenceToCanvas(refPos), out);
}

void ScrollRect::moveContent(Vec2 pos) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vec2 old = c->anchoredPosition();
    // Tiny moves are dropped, so lateUpdate can call this each frame without firing the event for
    // a list at rest.
    if (std::fabs(pos.x - old.x) < 1e-4f && std::fabs(pos.y - old.y) < 1e-4f) return;
    c->setAnchoredPosition(pos);
    onValueChanged.invoke();
}

void ScrollRect::handlePotentialDrag(const PointerEvent&) { velocity_ = Vec2(0.0f); }

void ScrollRect::handleBeginDrag(const PointerEvent& e) {
    if (dragging_ || !isActiveAndEnabled() || !content) return;
    if (!pointerInContentParent(e.position, pointerStart_)) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    contentStart_ = content->anchoredPosition();
    velocity_ = Vec2(0.0f);
}

void ScrollRect::handleDrag(const PointerEvent& e) {
    if (!dragging_ || e.pointerId != dragPointer_ || !content) return;
    Vec2 local;
    if (!pointerInContentParent(e.position, local)) return;
    const Vec2 current = content->anchoredPosition();
    // Counted from the start of the drag, not from the last event, so corrections made to earlier
    // positions don't add up.
    Vec2 pos = contentStart_ + (local - pointerStart_);
    if (!horizontal) pos.x = current.x;
    if (!vertical) pos.y = current.y;
    if (movementType != ScrollMovement::Unrestricted) {
        const Vec2 off = overshoot(pos);
        if (movementType == ScrollMovement::Clamped) {
            pos += off;
        } else if (RectTransform* v = viewRect()) {
            const Vec2 viewSize = v->rect().size();
            // pos + off is the bound, and subtracting rubber leaves the damped part past it: 100
            // units too far in a view of 400 shows as about 48.
            for (int a = 0; a < 2; ++a)
                if (off[a] != 0) pos[a] += off[a] - rubber(off[a], viewSize[a]);
        }
    }
    moveContent(pos);
}

void ScrollRect::handleEndDrag(const PointerEvent& e) {
    // Other pointers can't end the drag. velocity_ is kept for lateUpdate to glide on with.
    if (e.pointerId == dragPointer_) {
        dragging_ = false;
        dragPointer_ = -1;
    }
}

void ScrollRect::handleScroll(const PointerEvent&, Vec2 steps) {
    RectTransform* c = content.get();
    if (!c || dragging_ || !isActiveAndEnabled()) return;
    // Wheel up shows what lies above, a step to the right what lies to the right; a sideways list
    // takes the wheel's down as right.
    if (horizontal && !vertical && std::fabs(steps.x) < std::fabs(steps.y)) steps = Vec2(-steps.y, 0);
    Vec2 delta(-steps.x * scrollSensitivity, -steps.y * scrollSensitivity);
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // Steps are measured in the viewport's frame; the content moves in its parent's.
    Geometry g;
    if (measure(viewRect(), c, g)) {
        Vec2 d;
        if (viewToParent(g, delta, d)) delta = d;
    }
    Vec2 pos = c->anchoredPosition() + delta;
    if (movementType != ScrollMovement::Unrestricted) {
        const Vec2 before = overshoot(c->anchoredPosition());
        const Vec2 off = overshoot(pos);
        // Held within the ends, unless it already stood past one (then it only springs back).
        for (int a = 0; a < 2; ++a)
            if (before[a] == 0) pos[a] += off[a];
    }
    velocity_ = Vec2(0.0f);
    moveContent(pos);
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content.get();
    const float dt = Time::unscaledDeltaTime();
    if (!c || dt <= 0) return;
    const Vec2 pos = c->anchoredPosition();
    // The weight is dt * 10: about 0.17 at 60 frames a second, 1 from a tenth of a second up. A
    // finger held still feeds in zeros, so the speed fades before release.
    if (dragging_) {
        // Follow the finger's speed, weighted toward the latest frames.
        if (havePrev_) velocity_ = glm::mix(velocity_, (pos - prevPosition_) / dt, std::min(dt * 10.0f, 1.0f));
    } else {
        const Vec2 off = movementType == ScrollMovement::Unrestricted ? Vec2(0.0f) : overshoot(pos);
        Vec2 next = pos;
        for (int a = 0; a < 2; ++a) {
            if (movementType == ScrollMovement::Elastic && off[a] != 0) {
                // The exponential makes the pull independent of frame rate: after `elasticity`
                // seconds about 95% of the overshoot is gone, which at 0.1 means about 39% in a 60
                // Hz frame.
                const float k = 1.0f - std::exp(-3.0f * dt / std::max(elasticity, 1e-3f));
                next[a] += std::fabs(off[a]) < 0.01f ? off[a] : off[a] * k;
                velocity_[a] = 0;
            } else if (inertia && velocity_[a] != 0) {
                // Raised to dt so that the factors of one second multiply to decelerationRate:
                // 0.135 gives about 0.967 per 60 Hz frame.
                velocity_[a] *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
                if (std::fabs(velocity_[a]) < 1.0f) velocity_[a] = 0;
                next[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == ScrollMovement::Clamped) {
            // The glide may have carried next past an end; the speed on that axis is dropped too,
            // or it would keep pushing against the end.
            const Vec2 off2 = overshoot(next);
            next += off2;
            for (int a = 0; a < 2; ++a)
                if (off2[a] != 0) velocity_[a] = 0;
        }
        moveContent(next);
    }
    // Read back rather than taken from next, since moveContent may skip a tiny move and a listener
    // may move the content.
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
}

void ScrollRect::onDisable() {
    dragging_ = false;
    dragPointer_ = -1;
    velocity_ = Vec2(0.0f);
    // Keeps movement made while disabled out of the first speed measured afterwards.
    havePrev_ = false;
}

void ScrollRect::reflect(TypeInfo<ScrollRect>& t) {
    t.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("elasticity", &ScrollRect::elasticity)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition)
        .property("velocity", &ScrollRect::velocity);
}

} // namespace engine
