#pragma once
// The OpenGL ES 3 renderer of the running engine's scene and UI. It needs a current GL context (ES 3.0,
// or desktop GL 3.3 core) made by the window; nothing in this header exposes GL.
//
// Each frame: every enabled camera by depth (its clear or sky, lit meshes batched by mesh and material
// into instanced draws, blended meshes back to front, particles as billboards, trails as ribbons), then
// the shown canvases and the optional statistics overlay. When the game asked for a lower resolution
// (Device::setResolution, a render scale) the frame is drawn at that size and stretched to the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture;

// An RGBA8 picture, rows top first (as PNG files and screens have them).
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // width × height × 4
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

struct RenderCounters {
    int drawCalls = 0;        // 3D and UI together
    int uiDrawCalls = 0;
    int shadowDrawCalls = 0;  // of them, the sun's shadow map (its triangles are counted too)
    int objects = 0;          // mesh renderers drawn
    int culled = 0;           // mesh renderers outside every camera
    int64_t triangles = 0;
    size_t textureBytes = 0;  // uploaded model textures
    size_t textBytes = 0;     // text images
    int samples = 1;          // per pixel (more than one: multisampled)
};

class GlesRenderer {
public:
    GlesRenderer();
    ~GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // The quality a new installation draws with until one is measured.
    static constexpr const char* kDefaultQuality = "medium";
    // render.quality's default: the measured level (setMeasuredQuality), else kDefaultQuality.
    static constexpr const char* kAutoQuality = "auto";
    // Declares render.style and render.quality (init does too).
    static void defineSettings();

    // Loads the GL entry points and builds the shaders. False with the reason in `err`.
    bool init(std::string& err);
    // "OpenGL ES 3.0 Mesa … (llvmpipe …)".
    std::string describe() const;
    bool isEs() const;

    // Draws one frame into the window's framebuffer of `windowWidth` × `windowHeight` pixels; the scene
    // and UI are laid out for `renderWidth` × `renderHeight` (equal to the window unless scaled).
    void render(int windowWidth, int windowHeight, int renderWidth, int renderHeight);
    // Lines drawn over the frame (frame statistics); empty for none.
    void setOverlay(std::vector<std::string> lines);

    // Waits until the frame is drawn. Where presenting does not (SDL's offscreen driver), frames would
    // otherwise queue up without end.
    void finish();

    // The frame just drawn, read back before it is presented. False when nothing was drawn yet.
    bool readPixels(RgbaImage& out) const;

    const RenderCounters& counters() const;

    // True while render.quality is "auto" (the player has not chosen).
    bool qualityIsAuto() const;
    // The level an "auto" quality draws with ("low", "medium" or "high"; anything else is ignored).
    void setMeasuredQuality(const std::string& level);
    // The level drawn with now.
    const char* quality() const;
    // Mesa's llvmpipe or softpipe, or another rasteriser that runs on the CPU.
    bool softwareRasteriser() const;
    // GL objects of assets the game no longer holds are released (called now and then).
    void releaseUnused();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// PNG files through stb. False with the reason in `err`.
bool writePng(const std::string& path, const RgbaImage& image, std::string& err);
bool readPng(const std::string& path, RgbaImage& out, std::string& err);
// A PNG file as a model texture (rows turned so row 0 is the picture's bottom, as textures keep them).
std::shared_ptr<Texture> loadPngTexture(const std::string& path, std::string& err);

} // namespace engine
