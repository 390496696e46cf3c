/*
 * Collects coloured triangles in memory and draws them in end(), one call for each run that shares
 * a texture and a clip. begin() clears the lists and sets the default state, setTexture() and
 * setClip() change that state and start a new batch, and the shape methods reach push(), which
 * adds the vertex to the last batch. The order of the calls is the order on screen, so later
 * shapes cover earlier ones. init() has to succeed before a frame is drawn.
 */
#include "engine/render/gles/ui_painter.hpp"

#include <algorithm>
#include <cmath>

namespace engine::gles {

namespace {

// Pixels become clip coordinates with y turned over: on an 800 by 600 screen (0, 0) goes to (-1,
// 1) and (800, 600) to (1, -1).
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out float vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vMode = aMode;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Output is premultiplied (blend ONE, ONE_MINUS_SRC_ALPHA), so text outlines compose without fringes.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in float vMode;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (vMode < 0.5) {
        vec4 c = t * vColor;
        fragColor = vec4(c.rgb * c.a, c.a);
    } else {
        float fa = t.r * vColor.a;
        float oa = t.g * vOutline.a * (1.0 - fa);
        fragColor = vec4(vColor.rgb * fa + vOutline.rgb * oa, fa + oa);
    }
}
)";

// Clamping comes before the cast, so values outside 0..1 saturate instead of wrapping; 0.5 gives
// 127.5, which lround takes to 128.
uint8_t unorm(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

} // namespace

bool UiPainter::init(std::string& err) {
    if (!program_.build("ui", "", kUiVertex, kUiFragment, err)) return false;
    const uint8_t white[4] = {255, 255, 255, 255};
    // One white pixel lets plain colours share the textured shader branch, since white times the
    // vertex colour is that colour.
    whiteTexture_.upload2d(1, 1, white, TextureFilter::Nearest, TextureWrap::Clamp);
    white_ = whiteTexture_.id();
    vertices_.create(GL_ARRAY_BUFFER);
    gl.GenVertexArrays(1, &vao_);
    gl.BindVertexArray(vao_);
    // Each VertexAttribPointer call stores the buffer bound at that moment in the vertex array, so
    // this binding must come before them.
    gl.BindBuffer(GL_ARRAY_BUFFER, vertices_.id());
    const auto stride = GLsizei(sizeof(Vert));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vert, x)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vert, u)));
    gl.EnableVertexAttribArray(2);
    // GL_TRUE scales the bytes back from 0..255 to 0..1, the reverse of unorm().
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vert, color)));
    gl.EnableVertexAttribArray(3);
    gl.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vert, outline)));
    gl.EnableVertexAttribArray(4);
    gl.VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vert, mode)));
    gl.BindVertexArray(0);
    return true;
}

void UiPainter::begin(int width, int height) {
    // At least 1, because the vertex shader divides by both sizes.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    verts_.clear();
    batches_.clear();
    texture_ = white_;
    clip_.reset();
}

// A batch without vertices is retargeted instead of kept, so setClip() followed by setTexture()
// leaves one batch and not an empty one as well.
void UiPainter::breakBatch() {
    if (!batches_.empty() && batches_.back().count == 0) {
        batches_.back().texture = texture_;
        batches_.back().clip = clip_;
        return;
    }
    // The batch starts at the next vertex to be pushed; as vertices are only appended, it covers
    // the range from first to first + count.
    batches_.push_back({texture_, clip_, uint32_t(verts_.size()), 0});
}

void UiPainter::setTexture(GLuint texture) {
    if (!texture) texture = white_;
    if (texture == texture_ && !batches_.empty()) return;
    texture_ = texture;
    breakBatch();
}

void UiPainter::setClip(std::optional<ScissorRect> clip) {
    if (clip == clip_ && !batches_.empty()) return;
    clip_ = clip;
    breakBatch();
}

void UiPainter::push(const Vert& v) {
    // Right after begin() there is no batch yet, so a shape drawn without a state call opens one
    // with the white texture and no clip.
    if (batches_.empty()) breakBatch();
    verts_.push_back(v);
    batches_.back().count++;
}

// Splits along the diagonal from lower-left to upper-right, giving corners 0, 1, 2 and 0, 2, 3.
void UiPainter::quad(const Vec2 (&p)[4], const Vec2 (&uv)[4], const Color& c) {
    const Vec2 tp[3] = {p[0], p[1], p[2]}, tuv[3] = {uv[0], uv[1], uv[2]};
    const Vec2 bp[3] = {p[0], p[2], p[3]}, buv[3] = {uv[0], uv[2], uv[3]};
    triangle(tp, tuv, c);
    triangle(bp, buv, c);
}

void UiPainter::rect(Vec2 topLeft, Vec2 size, const Color& color) {
    // With y pointing down, the lower corners have the larger y.
    const Vec2 p[4] = {{topLeft.x, topLeft.y + size.y}, topLeft, {topLeft.x + size.x, topLeft.y}, topLeft + size};
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // The white texture stays current after this call, so a textured shape that follows needs its
    // own setTexture().
    setTexture(0);
    quad(p, uv, color);
}

void UiPainter::triangle(const Vec2 (&p)[3], const Vec2 (&uv)[3], const Color& c) {
    for (int i = 0; i < 3; ++i)
        push({p[i].x, p[i].y, uv[i].x, uv[i].y, {unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a)}, {0, 0, 0, 0}, 0.0f});
}

// Uses the same split as quad(), but mode 1 makes the shader read red and green as coverage
// instead of colour.
void UiPainter::textQuad(const Vec2 (&p)[4], const Vec2 (&uv)[4], const Color& fill, const Color& outline) {
    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        push({p[i].x, p[i].y, uv[i].x, uv[i].y, {unorm(fill.r), unorm(fill.g), unorm(fill.b), unorm(fill.a)},
              {unorm(outline.r), unorm(outline.g), unorm(outline.b), unorm(outline.a)}, 1.0f});
}

int UiPainter::end() {
    // Returns before any GL call, so an empty frame leaves the GL state as it was.
    if (verts_.empty()) return 0;
    gl.Disable(GL_DEPTH_TEST);
    // Rotated or mirrored shapes can wind either way, and culling would drop some of them.
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    // The shader has already multiplied colour by alpha; a source factor of GL_SRC_ALPHA would
    // apply it twice and darken soft edges.
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    gl.Uniform2f(program_.uniform("uScreen"), float(width_), float(height_));
    gl.Uniform1i(program_.uniform("uTex"), 0);
    gl.ActiveTexture(GL_TEXTURE0);
    vertices_.write(verts_.data(), verts_.size() * sizeof(Vert));
    gl.BindVertexArray(vao_);
    int calls = 0;
    bool scissorOn = false;
    for (const Batch& b : batches_) {
        if (b.count == 0) continue;
        if (b.clip) {
            // An empty clip hides its batch. A negative size must not reach glScissor, which would
            // raise an error and keep the previous box.
            if (b.clip->w <= 0 || b.clip->h <= 0) continue;
            if (!scissorOn) gl.Enable(GL_SCISSOR_TEST);
            scissorOn = true;
            // glScissor counts y from the bottom: at height 600, a clip with y 100 and h 50 starts
            // at 600 - 150 = 450.
            gl.Scissor(b.clip->x, height_ - (b.clip->y + b.clip->h), b.clip->w, b.clip->h);
        } else if (scissorOn) {
            gl.Disable(GL_SCISSOR_TEST);
            scissorOn = false;
        }
        gl.BindTexture(GL_TEXTURE_2D, b.texture);
        gl.DrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++calls;
    }
    // A scissor left on would also cut later clears and draws, and a depth clear needs the depth
    // mask that is turned back on below.
    if (scissorOn) gl.Disable(GL_SCISSOR_TEST);
    gl.BindVertexArray(0);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    return calls;
}

} // namespace engine::gles
