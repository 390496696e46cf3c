#pragma once
// The screen the UI is laid out for, and the rectangle type of the UI model.
//
// Two coordinate frames cross this module's boundary:
//  - canvas space: canvas units, origin at the canvas's lower-left corner, x right, y up. Layout and
//    drawing work here (the render module reads corners in this frame).
//  - reference-layout pixels: the screen in reference units, origin at the top-left corner, x right,
//    y down. Input, automation and test scripts speak this frame. A 16:9 screen is 1280×720 of them
//    whatever its pixel count; other shapes are as wide and tall as the scale rule below makes them.
// Screen pixels (what the device reports, top-left origin) become reference-layout pixels through
// UiScreen::screenToReference.
#include "engine/core/math.hpp"

namespace engine {

struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    // Edges count as inside.
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UiRect&) const = default;
};

// Screen pixels per canvas unit for a layout made at `reference` shown on `screen`: the width and height
// ratios blended in log space by `match` (0 follows the width, 1 the height, 0.5 splits the difference so
// neither a wide nor a narrow screen crops the layout much).
float uiScaleFactor(Vec2 screen, Vec2 reference, float match);

// The display the UI is laid out for; the platform layer sets its size from the device or window.
// Engine::current().service<UiScreen>().
class UiScreen {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {float(width_), float(height_)}; }
    // Sizes below one pixel count as one.
    void setSize(int width, int height);

    // The layout every canvas is made for unless it says otherwise; it also defines reference-layout pixels.
    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;

    // Screen pixels per reference-layout pixel.
    float scaleFactor() const { return uiScaleFactor(size(), referenceResolution, matchWidthOrHeight); }
    // The whole screen in reference-layout pixels.
    Vec2 referenceSize() const { return size() / scaleFactor(); }
    // Both frames have their origin at the top-left corner.
    Vec2 screenToReference(Vec2 screenPx) const { return screenPx / scaleFactor(); }
    Vec2 referenceToScreen(Vec2 refPx) const { return refPx * scaleFactor(); }
    bool onScreen(Vec2 refPx) const;

private:
    int width_ = 1280;
    int height_ = 720;
};

} // namespace engine
