#pragma once
// A canvas: the root of a tree of UI objects, laid out for a reference resolution and scaled to the
// screen. Canvases draw bottom to top: world-space canvases (with the 3D scene), then canvases drawn by
// a UI camera, then screen overlays; within each group by `sortingOrder` (higher on top), then by
// hierarchy order. Inside a canvas later siblings draw over earlier ones and children over parents.
// A canvas below another canvas is part of that canvas's tree (its sorting order is not used); turning
// it off hides its part of the tree.
#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

class Graphic;

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// One graphic as its canvas shows it this frame.
struct UiElement {
    Graphic* graphic = nullptr;
    std::array<Vec2, 4> corners{};   // canvas space: lower-left, upper-left, upper-right, lower-right
    float alpha = 1.0f;              // the enclosing canvas groups' alpha multiplied together
    bool blocksRaycasts = true;      // false under a canvas group that lets rays through
    bool clipped = false;            // inside a RectMask: only `clip` (canvas space) is visible
    UiRect clip;

    // Colour to draw: the graphic's colour, its selectable tint and the groups' alpha.
    Color drawColor() const;
    // Whether a canvas-space point falls on the visible part of the element.
    bool contains(Vec2 canvasPoint) const;
};

class Canvas final : public Behaviour {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    // The camera component that draws this canvas in ScreenSpaceCamera mode (the render module's).
    Ref<Component> worldCamera;
    int sortingOrder = 0;
    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;

    // Not below another canvas.
    bool isRootCanvas() const;
    // Camera mode with a live, enabled camera. A camera canvas without one is drawn as an overlay.
    bool drawnByCamera() const;
    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    // The canvas area in canvas units: the screen for screen-space canvases, the own rect otherwise.
    Vec2 size() const;
    // Between reference-layout pixels and this canvas's space. World-space canvases have no place on the
    // screen; they convert as if they were overlays.
    Vec2 referenceToCanvas(Vec2 refPos) const;
    Vec2 canvasToReference(Vec2 canvasPos) const;

    // The graphics this canvas shows, bottom first, with their placement. Empty unless the canvas is a
    // root canvas that is active and enabled.
    std::vector<UiElement> elements() const;

    // Root canvases that are active and enabled, bottom first.
    static std::vector<Canvas*> shownCanvases();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<Canvas>& t);
};

} // namespace engine
