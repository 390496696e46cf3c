#pragma once
// Placement of UI objects in canvas space, shared by the module's sources (not part of its interface).
#include <array>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {
class Canvas;
class GameObject;
}

namespace engine::uilayout {

// An element's local frame mapped into canvas space: local (x, y) lands at origin + x·axisX + y·axisY.
struct Frame {
    Vec2 origin{0.0f};
    Vec2 axisX{1.0f, 0.0f};
    Vec2 axisY{0.0f, 1.0f};
    UiRect rect;   // the element's own rectangle in its local frame

    Vec2 toCanvas(Vec2 local) const { return origin + local.x * axisX + local.y * axisY; }
    Vec2 vectorToCanvas(Vec2 v) const { return v.x * axisX + v.y * axisY; }
    // False when the frame is squashed flat (a scale of zero).
    bool toLocal(Vec2 canvasPoint, Vec2& local) const;
    bool vectorToLocal(Vec2 canvasVector, Vec2& local) const;
    std::array<Vec2, 4> corners() const;
    UiRect bounds() const;
    bool degenerate() const;
};

// The frame of a root canvas: its whole area, canvas space itself.
Frame canvasFrame(const Canvas& canvas);
// The frame of `child` placed in its parent's frame.
Frame childFrame(const Frame& parent, const GameObject& child);
// The frame of any object under a canvas; false (and `root` null) when there is no canvas above it.
bool frameOf(const GameObject& go, Frame& out, Canvas** root = nullptr);

// Where an object sits in the hierarchy (scene, then sibling indices from the root): a later key draws
// later, and an ancestor's key is a prefix of its descendants'.
std::vector<int> hierarchyKey(const GameObject& go);

// A point inside (edges included) the parallelogram of four corners.
bool quadContains(const std::array<Vec2, 4>& corners, Vec2 p);

} // namespace engine::uilayout
