#pragma once
// A scene built in code that shows every kind of thing the window draws: a sky, fog, a sun, lit and
// emissive meshes, textures, particles, a trail, and a canvas with outlined text, a nine-sliced button,
// a slider and filled gauges. The window's smoke tests and benchmarks run it; `objects` extra lit
// objects (boxes, cylinders and spheres in rows ahead of the camera, some turning; only boxes with
// `cubesOnly`) make it heavier.
#include <string>

namespace app {

inline constexpr const char* kDemoScene = "WindowDemo";

struct DemoLayout {
    // Reference-layout pixels (1280 × 720, top-left origin) of what the tests look for.
    static constexpr int titleX = 340, titleY = 30, titleW = 600, titleH = 100;    // light text, dark outline
    static constexpr int buttonX = 500, buttonY = 560, buttonW = 280, buttonH = 100;   // dark label on a light button
};

// Registers the scene under kDemoScene (the running engine must exist). Idempotent per engine.
void registerDemoScene(int objects, bool cubesOnly = false);

} // namespace app
