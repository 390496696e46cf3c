/*
 * Places UI objects by composing frames from the root canvas down to the object. frameOf()
 * collects the ancestors, starts with canvasFrame() and applies childFrame() at each level, so
 * anchors, rotation and scale accumulate on the way. The resulting frame converts points both ways
 * and yields corners and bounds.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::uilayout {

namespace {
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
}

bool Frame::vectorToLocal(Vec2 v, Vec2& local) const {
    const float det = cross(axisX, axisY);
    if (std::fabs(det) < 1e-12f) return false;
    // Cramer's rule for v = x·axisX + y·axisY; it also holds when the axes are skewed or unequal
    // in length.
    local = {cross(v, axisY) / det, cross(axisX, v) / det};
    return true;
}

bool Frame::toLocal(Vec2 canvasPoint, Vec2& local) const { return vectorToLocal(canvasPoint - origin, local); }

std::array<Vec2, 4> Frame::corners() const {
    return {toCanvas(rect.min), toCanvas({rect.min.x, rect.max.y}), toCanvas(rect.max), toCanvas({rect.max.x, rect.min.y})};
}

UiRect Frame::bounds() const {
    const auto c = corners();
    UiRect r{c[0], c[0]};
    for (const Vec2& p : c) {
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    }
    return r;
}

bool Frame::degenerate() const {
    // Width and height are also tested alone, because two negative sizes would multiply to a
    // positive area.
    return std::fabs(cross(axisX, axisY)) * rect.width() * rect.height() <= 1e-6f || rect.width() <= 0 ||
           rect.height() <= 0;
}

bool quadContains(const std::array<Vec2, 4>& c, Vec2 p) {
    const Vec2 e1 = c[3] - c[0];
    const Vec2 e2 = c[1] - c[0];
    const float det = cross(e1, e2);
    if (std::fabs(det) < 1e-9f) return false;
    const Vec2 d = p - c[0];
    // u and v are the point's fractions along the two edges from corner 0. Corner 2 is not read,
    // so the shape must be a parallelogram.
    const float u = cross(d, e2) / det;
    const float v = cross(e1, d) / det;
    const float eps = 1e-5f;
    return u >= -eps && u <= 1 + eps && v >= -eps && v <= 1 + eps;
}

std::vector<int> hierarchyKey(const GameObject& go) {
    std::vector<int> key;
    for (const Transform* t = &go.transform(); t; t = t->parent()) key.push_back(t->siblingIndex());
    // Pushed last so that the reversal puts it first: the active scene sorts before others. The
    // second child of the first root object there gets {0, 0, 1}.
    key.push_back(go.scene() == &SceneManager::activeScene() ? 0 : 1);
    std::reverse(key.begin(), key.end());
    return key;
}

Frame canvasFrame(const Canvas& canvas) {
    Frame f;
    const Vec2 size = canvas.size();
    Vec2 pivot(0.5f);
    if (canvas.renderMode == CanvasRenderMode::WorldSpace)
        if (const auto* rt = canvas.gameObject().getComponent<RectTransform>()) pivot = rt->pivot;
    f.rect = {-pivot * size, (Vec2(1.0f) - pivot) * size};
    // Putting the pivot at pivot * size makes the lower-left corner canvas point (0,0) for any
    // pivot.
    f.origin = pivot * size;
    return f;
}

Frame childFrame(const Frame& parent, const GameObject& child) {
    const auto* rt = child.getComponent<RectTransform>();
    if (!rt) return parent;   // no rectangle of its own: it shares the parent's
    const UiRect& p = parent.rect;
    const Vec2 boxMin = p.min + rt->anchorMin * p.size();
    const Vec2 boxMax = p.min + rt->anchorMax * p.size();
    // Under a 400 wide parent, anchors 0 and 1 with sizeDelta -20 give 380; with a centred pivot
    // that leaves 10 on each side.
    const Vec2 size = (boxMax - boxMin) + rt->sizeDelta;
    const Vec3 lp = child.transform().localPosition();
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * rt->pivot + Vec2(lp.x, lp.y);

    // The local rotation as the canvas plane sees it: its x and y columns, flattened.
    const glm::mat3 r = glm::mat3_cast(child.transform().localRotation());
    const Vec3 s = child.transform().localScale();
    // Dropping z foreshortens tilted elements: a 60 degree turn about y halves the x axis.
    const Vec2 ax = Vec2(r[0].x, r[0].y) * s.x;
    const Vec2 ay = Vec2(r[1].x, r[1].y) * s.y;

    Frame f;
    f.origin = parent.toCanvas(pivotAt);
    f.axisX = parent.vectorToCanvas(ax);
    f.axisY = parent.vectorToCanvas(ay);
    f.rect = {-rt->pivot * size, (Vec2(1.0f) - rt->pivot) * size};
    return f;
}

bool frameOf(const GameObject& go, Frame& out, Canvas** root) {
    std::vector<const GameObject*> chain;   // go first, up to the top of the hierarchy
    for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
    int top = -1;
    // Searching from the top finds the outermost canvas; a canvas nested below it is placed like
    // any other child.
    for (int i = int(chain.size()) - 1; i >= 0; --i)
        if (chain[i]->getComponent<Canvas>()) {
            top = i;
            break;
        }
    if (root) *root = nullptr;
    if (top < 0) return false;
    Canvas* canvas = chain[top]->getComponent<Canvas>();
    if (root) *root = canvas;
    Frame f = canvasFrame(*canvas);
    // Must run from parent to child, since each frame is expressed through the one before.
    for (int i = top - 1; i >= 0; --i) f = childFrame(f, *chain[i]);
    out = f;
    return true;
}

} // namespace engine::uilayout
