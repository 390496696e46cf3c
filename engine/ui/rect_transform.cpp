/*
 * Answers questions about a UI object's rectangle by asking the layout code for its frame on every
 * call; nothing is cached, so changes to anchors, transforms or parents show at once. Queries in
 * reference pixels also go through the root canvas, which converts to and from canvas space. Off a
 * canvas, most of them return zeros or false.
 */
#include "engine/ui/rect_transform.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

Vec2 RectTransform::anchoredPosition() const {
    const Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
    const Vec3 old = transform().localPosition();
    // Keeps the old z, which the anchored position doesn't cover.
    transform().setLocalPosition({p.x, p.y, old.z});
}

UiRect RectTransform::rect() const {
    uilayout::Frame f;
    if (uilayout::frameOf(gameObject(), f)) return f.rect;
    // Not on a canvas: the anchors have nothing to span, only sizeDelta counts.
    return {-pivot * sizeDelta, (Vec2(1.0f) - pivot) * sizeDelta};
}

std::array<Vec2, 4> RectTransform::cornersInCanvas() const {
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f)) return {};
    return f.corners();
}

UiRect RectTransform::rectInCanvas() const {
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f)) return {};
    return f.bounds();
}

UiRect RectTransform::rectInReference() const {
    Canvas* root = nullptr;
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f, &root)) return {};
    UiRect r;
    bool first = true;
    for (const Vec2& c : f.corners()) {
        const Vec2 p = root->canvasToReference(c);
        // The first corner seeds both ends. The bounds are taken after conversion because y runs
        // down in reference pixels, so a corner that is lowest on the canvas has the largest y
        // here.
        r.min = first ? p : glm::min(r.min, p);
        r.max = first ? p : glm::max(r.max, p);
        first = false;
    }
    return r;
}

Vec2 RectTransform::centerInReference() const {
    Canvas* root = nullptr;
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f, &root)) return Vec2(0.0f);
    // The middle of the rectangle, which differs from the frame's origin when the pivot is off
    // centre.
    return root->canvasToReference(f.toCanvas(f.rect.center()));
}

bool RectTransform::containsReferencePoint(Vec2 refPos) const {
    Canvas* root = nullptr;
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f, &root)) return false;
    // Tests the real corners rather than their bounding box, so a rotated element isn't hit in the
    // empty areas beside it.
    return uilayout::quadContains(f.corners(), root->referenceToCanvas(refPos));
}

bool RectTransform::referenceToLocal(Vec2 refPos, Vec2& local) const {
    Canvas* root = nullptr;
    uilayout::Frame f;
    if (!uilayout::frameOf(gameObject(), f, &root)) return false;
    // False covers both a missing canvas and a flattened frame, and `local` is then left
    // untouched.
    return f.toLocal(root->referenceToCanvas(refPos), local);
}

Canvas* RectTransform::canvas() const {
    Canvas* top = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) top = c;
    return top;
}

RectTransform& RectTransform::of(GameObject& go) {
    // Returns an existing component with its settings intact; a new one starts with the default
    // centred anchors.
    if (auto* rt = go.getComponent<RectTransform>()) return *rt;
    return *go.addComponent<RectTransform>();
}

void RectTransform::reflect(TypeInfo<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("sizeDelta", &RectTransform::sizeDelta)
        // The Transform's local position holds it; files keep it there.
        .property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property("centerInReference", &RectTransform::centerInReference);
}

} // namespace engine
