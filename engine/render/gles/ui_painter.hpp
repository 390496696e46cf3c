#pragma once
// Draws 2D quads and triangles in screen pixels (origin top-left, y down) with as few draw calls as the
// textures and clip rectangles allow. Vertices of a frame go up in one buffer; a batch breaks only
// where the texture or the clip changes. Internal to engine/render/gles.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gles/gl_resources.hpp"

namespace engine::gles {

struct ScissorRect {
    int x = 0, y = 0, w = 0, h = 0;   // screen pixels, top-left origin
    bool operator==(const ScissorRect&) const = default;
};

class UiPainter {
public:
    bool init(std::string& err);
    // Starts a frame for a `width` × `height` framebuffer.
    void begin(int width, int height);
    // The texture of the following shapes (0: plain colour).
    void setTexture(GLuint texture);
    // Shapes from now on are cut to `clip` (none: the whole screen).
    void setClip(std::optional<ScissorRect> clip);

    // A quadrilateral: points and texture coordinates in the order lower-left, upper-left, upper-right,
    // lower-right. `color` multiplies the texture.
    void quad(const Vec2 (&p)[4], const Vec2 (&uv)[4], const Color& color);
    void rect(Vec2 topLeft, Vec2 size, const Color& color);
    void triangle(const Vec2 (&p)[3], const Vec2 (&uv)[3], const Color& color);
    // A text image (red: fill coverage, green: outline coverage) drawn in `fill` over `outline`.
    void textQuad(const Vec2 (&p)[4], const Vec2 (&uv)[4], const Color& fill, const Color& outline);

    // Draws what was given since begin(); returns the draw calls made.
    int end();

private:
    struct Vert {
        float x, y, u, v;
        uint8_t color[4];
        uint8_t outline[4];
        float mode;
    };
    struct Batch {
        GLuint texture;
        std::optional<ScissorRect> clip;
        uint32_t first, count;
    };
    void push(const Vert& v);
    void breakBatch();
    Program program_;
    StreamBuffer vertices_;
    GLuint vao_ = 0;
    GLuint white_ = 0;
    GpuTexture whiteTexture_;
    std::vector<Vert> verts_;
    std::vector<Batch> batches_;
    GLuint texture_ = 0;
    std::optional<ScissorRect> clip_;
    int width_ = 1, height_ = 1;
};

} // namespace engine::gles
