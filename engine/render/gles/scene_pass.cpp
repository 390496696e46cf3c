/*
 * Draws the world once for each enabled camera, those with a target texture first and the screen's
 * cameras after them by depth. For a camera it clears, gathers lights, fog and sky into members,
 * fills the sun's shadow map, collects the visible pieces as items, sorts them into instanced runs
 * and uploads their instance data in one go. Drawing then follows a fixed order: opaque runs,
 * contact shadows, sky, blended runs, and last the particles and trails. The helpers read the
 * camera's position, matrix, lights and fog from the members, so they hold good just for the
 * camera being drawn. Shapes and small textures are built once in init(), which has to run before
 * the first draw(), while shader programs are built at first use.
 */
#include "engine/render/gles/scene_pass.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/gles/shaders.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/render/world_look.hpp"
#include "engine/core/time.hpp"

namespace engine::gles {

namespace {

using EffectVertex = EffectVertexData;

// Clamping before the rounding keeps the cast in range: 0.5 gives 128, and a value of 1.7 gives
// 255 instead of wrapping around.
uint8_t unorm(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Frustum planes (a·p + d ≥ 0 inside) of a GL clip-space matrix.
struct Frustum {
    Vec4 planes[6];
    // Takes the six planes straight from the matrix. A point is inside when -w <= x, y, z <= w in
    // clip space, so for instance x >= -w becomes (row 3 + row 0) · point >= 0.
    explicit Frustum(const Mat4& m) {
        // glm indexes a matrix by column, so the transposed copy lets t[i] stand for row i.
        const Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Dividing by the length of the normal makes the plane equation give metres, which
        // sphereVisible() needs to compare it with a radius.
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    // A sphere is rejected once it lies wholly behind one plane. One near a corner of the frustum
    // may pass although it is outside, which costs a draw but loses nothing visible.
    bool sphereVisible(const Vec3& c, float r) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// A soft round spot: what a particle looks like without a texture of its own.
std::vector<uint8_t> softDisc(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres mapped to -1..1, hence the half: in a picture 64 wide, x = 0 gives
            // -0.984 and x = 63 gives 0.984, so the spot is symmetric.
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            // The smooth curve 3a² - 2a³ flattens the falloff at the centre and at the rim.
            // Halfway out a is 0.5 and the alpha 128; from the circle's edge to the corners it is
            // 0.
            p[3] = unorm(a * a * (3 - 2 * a));
        }
    return px;
}

// Tiling value noise of several octaves (wraps at the picture's edge): the clouds' pattern, one byte
// a texel. The finest octave stays a few texels wide, so the picture holds up without mipmaps.
std::vector<uint8_t> cloudNoise(int size) {
    // Mixes a lattice point and the octave into a repeatable value in 0..1. The arithmetic is
    // unsigned so that its overflow wraps by definition; the same input gives the same clouds in
    // each run.
    auto hash = [](int x, int y, int seed) {
        uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
    };
    std::vector<float> v(size_t(size) * size_t(size), 0.0f);
    float amp = 0.5f, total = 0;
    // Four octaves with 4, 8, 16 and 32 cells across, each half as strong as the one before. The
    // weights add up to 0.9375, and the final division by `total` brings the sum back to 0..1.
    for (int octave = 0, cells = 4; octave < 4; ++octave, cells *= 2, amp *= 0.5f) {
        total += amp;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The position in units of lattice cells. At a size of 256 and 4 cells, x = 255
                // gives 3.98: cell 3, with 0.98 of the way to the next one.
                const float fx = float(x) * float(cells) / float(size), fy = float(y) * float(cells) / float(size);
                const int x0 = int(fx), y0 = int(fy);
                float tx = fx - float(x0), ty = fy - float(y0);
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                // The remainder is what makes the picture tile: past the last cell, corner 4 of 4
                // reads corner 0 again, so the right edge blends towards the left edge's values.
                // The same holds from top to bottom.
                auto at = [&](int cx, int cy) { return hash(cx % cells, cy % cells, octave); };
                // The two rows of corners are blended along x first, then `a` and `b` along y. The
                // eased weights hide the lattice lines that straight interpolation would show.
                const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                v[size_t(y) * size_t(size) + size_t(x)] += (a + (b - a) * ty) * amp;
            }
    }
    std::vector<uint8_t> px(v.size());
    for (size_t i = 0; i < v.size(); ++i) px[i] = unorm(v[i] / total);
    return px;
}

// Eases from 0 at e0 to 1 at e1 and stays flat outside them. The edges must differ, since their
// difference is the divisor.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A rounded rectangle, dark in the middle and fading to nothing at its rim: a contact shadow.
std::vector<uint8_t> softBlob(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = std::fabs((x + 0.5f) / size * 2 - 1), dy = std::fabs((y + 0.5f) / size * 2 - 1);
            // The distance from the solid core, which reaches 0.55 of the way out on each axis.
            // Inside the core both parts are 0, so it gets full alpha.
            const float qx = std::max(dx - 0.55f, 0.0f), qy = std::max(dy - 0.55f, 0.0f);
            // Dividing by 0.45, the width left between the core and the edge, brings the falloff
            // to exactly 1 at the middle of a side. No alpha is left at the border, so clamped
            // sampling does not smear it.
            const float d = std::sqrt(qx * qx + qy * qy) / 0.45f;
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 0;
            p[3] = unorm(a * a * (3 - 2 * a));
        }
    return px;
}

// A dome's positions and triangles into a vertex array of their own (attribute 0: the position).
void uploadDome(const std::vector<float>& pos, const std::vector<uint16_t>& idx, GLuint& vao, GLuint& vbo, GLuint& ibo) {
    // Hands back the three new names through the references; the caller owns them, and the
    // destructor deletes them. Indices are 16 bits wide, so a dome may have at most 65536
    // vertices; the larger one here has 33 * 49 = 1617.
    gl.GenVertexArrays(1, &vao);
    gl.GenBuffers(1, &vbo);
    gl.GenBuffers(1, &ibo);
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(pos.size() * sizeof(float)), pos.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // Bound while the vertex array is bound, because the array records its index buffer. Drawing a
    // dome later needs no more than binding its array.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    gl.BindVertexArray(0);
}

// A rough step from display values to linear light: 0.5 becomes 0.25. The full look adds and
// multiplies light in these terms, so a colour must pass through here once and not twice.
Vec3 squared(const Color& c) { return Vec3(c.r * c.r, c.g * c.g, c.b * c.b); }
Vec3 squared(const Vec3& c) { return c * c; }

} // namespace

// Makes the shapes, the small textures and the shared buffers, so it needs a current GL context.
// It reports success in each case; a shader that does not build shows up later, in built() or
// surface().
bool ScenePass::init(std::string&) {
    // Programs are built when first drawn with (a frame without a sky or effects needs neither).
    buildDome();
    buildFullDome();
    const uint8_t white[4] = {255, 255, 255, 255};
    // One white texel stands in wherever a material has no texture: multiplying by it changes
    // nothing, and the shaders need no extra case for a missing main texture or detail mask.
    white_.upload2d(1, 1, white, TextureFilter::Nearest, TextureWrap::Repeat);
    const auto disc = softDisc(64);
    particleTex_.upload2d(64, 64, disc.data(), TextureFilter::Linear, TextureWrap::Clamp);
    const auto blob = softBlob(32);
    blobTex_.upload2d(32, 32, blob.data(), TextureFilter::Linear, TextureWrap::Clamp);
    buildHills();
    instances_.create(GL_ARRAY_BUFFER);
    effectVerts_.create(GL_ARRAY_BUFFER);
    effectIndices_.create(GL_ELEMENT_ARRAY_BUFFER);
    // An array without attributes, for the sky picture's triangle, which is drawn without vertex
    // data.
    gl.GenVertexArrays(1, &emptyVao_);
    gl.GenVertexArrays(1, &effectVao_);
    gl.BindVertexArray(effectVao_);
    // VertexAttribPointer takes the buffer bound at the time of the call, so effectVerts_ has to
    // be bound before the three attributes are set up.
    gl.BindBuffer(GL_ARRAY_BUFFER, effectVerts_.id());
    const auto stride = GLsizei(sizeof(EffectVertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, pos)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EffectVertex, uv)));
    gl.EnableVertexAttribArray(2);
    // Colours travel as four bytes and are normalised, so the shader sees 255 as 1.0. Brightness
    // above 1 therefore cannot go in here and is passed as the run's tint instead.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<void*>(offsetof(EffectVertex, color)));
    // The index buffer becomes part of effectVao_ too; unbinding the array afterwards keeps later
    // buffer bindings from changing it.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectIndices_.id());
    gl.BindVertexArray(0);
    return true;
}

void ScenePass::buildDome() {
    // A unit sphere: rings from the top pole to the bottom one.
    constexpr int segments = 24, rings = 16;
    std::vector<float> pos;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * float(r) / float(rings);
        // Runs to `segments` inclusive: the last column repeats the first, so the final quad of a
        // ring needs no wrapped index. That makes 17 rings of 25 vertices, and 16 * 24 * 6 = 2304
        // indices.
        for (int k = 0; k <= segments; ++k) {
            const float theta = 2.0f * kPi * float(k) / float(segments);
            pos.insert(pos.end(), {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)});
        }
    }
    std::vector<uint16_t> idx;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // `a` is a corner on this ring and `b` the one straight below it on the next, one row
            // of segments + 1 vertices further on. The two triangles share the edge from a + 1 to
            // b.
            const auto a = uint16_t(r * (segments + 1) + k), b = uint16_t(a + segments + 1);
            idx.insert(idx.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
        }
    domeIndexCount_ = GLsizei(idx.size());
    uploadDome(pos, idx, domeVao_, domeVbo_, domeIbo_);
}

void ScenePass::buildFullDome() {
    // Rings from the bottom pole through the horizon to the top one, crowding towards the horizon
    // (where the gradient and the clouds' plane change fastest), so per-vertex colours and cloud
    // coordinates follow them closely.
    constexpr int segments = 48, half = 16;
    std::vector<float> pos;
    for (int r = -half; r <= half; ++r) {
        const float t = float(std::abs(r)) / float(half);
        // The power pulls the rings towards the horizon: halfway up (t = 0.5) the elevation is
        // about 28 degrees instead of 45, and the first ring above the horizon sits at about 0.8
        // degrees.
        const float e = (r < 0 ? -1.0f : 1.0f) * 0.5f * kPi * std::pow(t, 1.7f);
        for (int k = 0; k <= segments; ++k) {
            const float theta = 2.0f * kPi * float(k) / float(segments);
            pos.insert(pos.end(), {std::cos(e) * std::cos(theta), std::sin(e), std::cos(e) * std::sin(theta)});
        }
    }
    // The upper half's triangles first, then the lower half's.
    std::vector<uint16_t> idx;
    // Adds the triangles between rings `from` and `to`, counted from the horizon. Adding `half`
    // turns that into a row of the vertex list, so ring -16 is row 0 and the horizon row 16.
    auto band = [&](int from, int to) {
        for (int r = from; r < to; ++r)
            for (int k = 0; k < segments; ++k) {
                const auto a = uint16_t((r + half) * (segments + 1) + k), b = uint16_t(a + segments + 1);
                idx.insert(idx.end(), {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)});
            }
    };
    band(0, half);
    // The two halves are told apart by index count alone, 4608 each. drawFullSky() uses this first
    // count as the offset of the lower half, so the order of the two band() calls matters.
    fullDomeUpper_ = GLsizei(idx.size());
    band(-half, 0);
    fullDomeLower_ = GLsizei(idx.size()) - fullDomeUpper_;
    uploadDome(pos, idx, fullDomeVao_, fullDomeVbo_, fullDomeIbo_);
}

// Rebuilds the cloud texture when the cover or the colour differs from the last bake. The
// comparison is exact, so a look whose clouds change from frame to frame would pay for noise and
// upload each time.
void ScenePass::bakeClouds(float cover, const Vec3& color) {
    // The cover's soft threshold and the clouds' shading, worked out once per look instead of per pixel.
    if (cloudTex_.id() && cover == bakedCover_ && color == bakedCloudColor_) return;
    bakedCover_ = cover;
    bakedCloudColor_ = color;
    const std::vector<uint8_t> noise = cloudNoise(kCloudSize);
    std::vector<uint8_t> px(noise.size() * 4);
    for (size_t i = 0; i < noise.size(); ++i) {
        const float n = float(noise[i]) / 255.0f;
        // Thin parts of the cloud are darker: noise 0 gives 0.65 of the colour, noise 1 the full
        // colour.
        const float shade = 1.0f - 0.35f * (1.0f - n);
        px[i * 4] = unorm(color.x * shade);
        px[i * 4 + 1] = unorm(color.y * shade);
        px[i * 4 + 2] = unorm(color.z * shade);
        // Cover moves both edges of the threshold. At 0.5 the alpha rises between noise 0.5 and
        // 0.8; at 1 it rises between 0 and 0.45, so much more of the sky is filled. The factor
        // 0.92 lets a little sky through even the thickest part.
        px[i * 4 + 3] = unorm(smoothstep(1.0f - cover, 1.15f - cover * 0.7f, n) * 0.92f);
    }
    cloudTex_.upload2d(kCloudSize, kCloudSize, px.data(), TextureFilter::Linear, TextureWrap::Repeat);
}

// Fills one buffer with both rings as triangle strips, two vertices per column. drawFullSky()
// picks a ring by its offset, so the far ring must stay first and both must have the same length.
void ScenePass::buildHills() {
    // Two rings of 160 columns: the far one (taller) first, then the near one. Per vertex: the
    // direction on the horizon, the column's height (0..1) and 0 at the foot, 1 on top.
    constexpr int columns = 160;
    std::vector<float> v;
    for (int ring = 0; ring < 2; ++ring) {
        // Shifting the waves gives the near ring a different outline, so its peaks do not line up
        // with the far one's.
        const float phase = ring == 0 ? 0.0f : 2.1f;
        for (int k = 0; k <= columns; ++k) {
            const float a = 2.0f * kPi * float(k) / float(columns);
            // Each wave makes a whole number of turns around the circle (3, 7, 17 and 41), so the
            // last column meets the first at the same height and no step shows where the ring
            // closes.
            float h = 0.5f + 0.22f * std::sin(3 * a + phase) + 0.14f * std::sin(7 * a + 1.3f + phase) +
                      0.08f * std::sin(17 * a + 0.4f) + 0.05f * std::sin(41 * a + phase);
            // The near ring is scaled to 0.7 so the far one can rise behind it. The lower limit of
            // 0.05 keeps a strip of hill standing in the deepest valleys.
            h = std::clamp(ring == 0 ? h : h * 0.7f, 0.05f, 1.0f);
            const float x = std::sin(a), z = std::cos(a);
            v.insert(v.end(), {x, z, h, 0.0f, x, z, h, 1.0f});
        }
    }
    // Vertices of one ring, 161 columns times 2 = 322, and not of the whole buffer.
    hillsVertexCount_ = GLsizei((columns + 1) * 2);
    gl.GenVertexArrays(1, &hillsVao_);
    gl.GenBuffers(1, &hillsVbo_);
    gl.BindVertexArray(hillsVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, hillsVbo_);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl.BindVertexArray(0);
}

// Deletes the objects held here as bare GL names. That takes a current context, so the pass has to
// go before the context does.
ScenePass::~ScenePass() {
    if (hillsVao_) gl.DeleteVertexArrays(1, &hillsVao_);
    if (hillsVbo_) gl.DeleteBuffers(1, &hillsVbo_);
    if (domeVao_) gl.DeleteVertexArrays(1, &domeVao_);
    if (domeVbo_) gl.DeleteBuffers(1, &domeVbo_);
    if (domeIbo_) gl.DeleteBuffers(1, &domeIbo_);
    if (fullDomeVao_) gl.DeleteVertexArrays(1, &fullDomeVao_);
    if (fullDomeVbo_) gl.DeleteBuffers(1, &fullDomeVbo_);
    if (fullDomeIbo_) gl.DeleteBuffers(1, &fullDomeIbo_);
    if (emptyVao_) gl.DeleteVertexArrays(1, &emptyVao_);
    if (effectVao_) gl.DeleteVertexArrays(1, &effectVao_);
}

// Builds a sky or billboard program the first time it is wanted and says whether it can be used;
// callers skip their drawing on false. The program is recognised by its address, so a new member
// needs its own branch here or it ends up as a failure.
bool ScenePass::built(Program& p) {
    if (p.id()) return true;
    std::string err;
    bool ok = false;
    if (&p == &skyGradient_) ok = p.build("sky", "", shaders::kSkyDomeVertex, shaders::kVertexColourFragment, err);
    else if (&p == &skyCube_) ok = p.build("sky texture", "", shaders::kSkyTexVertex, shaders::kSkyTexFragment, err);
    else if (&p == &billboard_) ok = p.build("billboard", "", shaders::kBillboardVertex, shaders::kBillboardFragment, err);
    else if (&p == &skyFull_) ok = p.build("sky (full)", "", shaders::kSkyFullVertex, shaders::kSkyFullFragment, err);
    else if (&p == &skyClouds_)
        ok = p.build("sky (clouds)", "#define SKY_CLOUDS 1\n", shaders::kSkyFullVertex, shaders::kSkyFullFragment, err);
    else if (&p == &skyGround_)
        ok = p.build("sky (ground)", "#define SKY_GROUND 1\n", shaders::kSkyFullVertex, shaders::kSkyFullFragment, err);
    else if (&p == &hills_) ok = p.build("hills", "", shaders::kHillsVertex, shaders::kVertexColourFragment, err);
    // One flag serves all the programs in this function, so a failure that comes back each frame
    // does not fill the log.
    if (!ok && !programFailed_) {
        programFailed_ = true;
        Log::error("renderer: " + err);
    }
    return ok;
}

// Finds or builds the surface program for a set of feature bits. The list is searched from the
// front, which suits the few combinations a scene uses.
Program& ScenePass::surface(uint32_t variant, std::string* errOut) {
    for (auto& [v, p] : surfaces_)
        if (v == variant) return *p;
    // Each bit turns on one block of the shared shader source. A feature missing from this list
    // would still make a separate program, but one that behaves as if the bit were not set.
    std::string defines;
    if (variant & FeatDetail) defines += "#define DETAIL 1\n";
    if (variant & FeatEmission) defines += "#define EMISSION 1\n";
    if (variant & FeatEmissionMap) defines += "#define EMISSION_MAP 1\n";
    if (variant & FeatUnlit) defines += "#define UNLIT 1\n";
    if (variant & FeatFog) defines += "#define FOG 1\n";
    if (variant & FeatPoints) defines += "#define POINTS 1\n";
    if (variant & FeatNoTexture) defines += "#define NOTEX 1\n";
    if (variant & FeatFlat) defines += "#define FLAT 1\n";
    if (variant & FeatShadow) defines += "#define SHADOW 1\n";
    if (variant & FeatShadowSoft) defines += "#define SHADOW_SOFT 1\n";
    auto p = std::make_unique<Program>();
    std::string err;
    if (!p->build("surface", defines, shaders::kSurfaceVertex, shaders::kSurfaceFragment, err)) {
        if (errOut) *errOut = err;
        Log::error("renderer: " + err);
    }
    // A program that failed is stored as well, so its variant is found next time instead of being
    // compiled and logged again each frame. Each one is held by pointer, so a reference given out
    // earlier stays good when the list grows.
    surfaces_.emplace_back(variant, std::move(p));
    return *surfaces_.back().second;
}

// Gives what the main camera drew with in the latest draw(). When it returns false, the outputs
// are left untouched.
bool ScenePass::mainViewProjection(Mat4& out, Vec4& viewport) const {
    if (!haveMain_) return false;
    out = mainViewProj_;
    viewport = mainViewport_;
    return true;
}

// Draws one frame into the framebuffer bound at the call, `width` by `height` pixels. Without a
// render world it does nothing, and mainViewProjection() then reports false.
void ScenePass::draw(GpuCache& cache, int width, int height, PassCounters& counters) {
    haveMain_ = false;
    RenderWorld* world = RenderWorld::find();
    if (!world) return;
    // Has to run before the cameras do: drawCamera() skips the renderers the batch holds and draws
    // the batch's cells in their place.
    batch_.update(cache, style_.staticBatch);
    // Cameras by depth; the list is in enable order, which breaks ties.
    std::vector<Camera*>& cams = cams_;
    // Works on a copy, since sorting the world's own list would lose the enable order that settles
    // ties.
    cams.assign(world->cameras().begin(), world->cameras().end());
    // Insertion sort: stable without the buffer std::stable_sort allocates, and there are few cameras.
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);
    Camera* main = Camera::main();
    // Cameras that draw into textures go first, so the screen's cameras could show their pictures.
    bool anyTarget = false;
    for (Camera* c : cams) anyTarget = anyTarget || (c->isActiveAndEnabled() && c->targetTexture);
    if (anyTarget) {
        GLint screen = 0;
        // The screen's framebuffer need not be number 0, so the current binding is read and put
        // back after the targets. The query is made just in frames with a target camera, because
        // reading GL state can stall the driver.
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
        for (Camera* c : cams)
            if (c->isActiveAndEnabled() && c->targetTexture) drawToTarget(*c, cache, counters);
        gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
    }
    for (Camera* c : cams) {
        if (!c->isActiveAndEnabled() || c->targetTexture) continue;
        drawCamera(*c, cache, width, height, counters);
        if (c == main) {
            haveMain_ = true;
            // viewProj_ is overwritten by the next camera, so the main one's matrix is saved right
            // after it is drawn.
            mainViewProj_ = viewProj_;
        }
    }
}

// Sets what stays the same for a whole camera: matrix, lights, fog and texture units. GL keeps
// uniform values per program, so drawRuns() calls this once for each variant a camera uses, not
// once for each draw.
void ScenePass::setFrameUniforms(Program& p, uint32_t variant) {
    p.use();
    gl.UniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    gl.Uniform3f(p.uniform("uLightDir"), lightDir_.x, lightDir_.y, lightDir_.z);
    // The full look lights in linear terms; the flat one multiplies the colours as they are.
    const bool flat = variant & FeatFlat;
    // Lights are squared here rather than where they are gathered, so the members keep plain
    // values that serve flat and full variants alike.
    const Vec3 sun = flat ? lightColor_ : squared(lightColor_);
    gl.Uniform3f(p.uniform("uLightColor"), sun.x, sun.y, sun.z);
    if (!flat) {
        gl.Uniform3f(p.uniform("uSkyLight"), skyLight_.x, skyLight_.y, skyLight_.z);
        gl.Uniform3f(p.uniform("uGroundLight"), groundLight_.x, groundLight_.y, groundLight_.z);
    }
    gl.Uniform3f(p.uniform("uAmbient"), ambient_.x, ambient_.y, ambient_.z);
    gl.Uniform3f(p.uniform("uCameraPos"), cameraPos_.x, cameraPos_.y, cameraPos_.z);
    gl.Uniform3f(p.uniform("uCameraForward"), cameraForward_.x, cameraForward_.y, cameraForward_.z);
    gl.Uniform1i(p.uniform("uPointCount"), pointCount_);
    if (pointCount_ > 0) {
        gl.Uniform4fv(p.uniform("uPointPos"), pointCount_, glm::value_ptr(pointPos_[0]));
        for (int i = 0; i < pointCount_; ++i) {
            // Ready-made names avoid building strings for each frame. They cover four lights, the
            // same limit that drawCamera() sets when it collects them; raising one needs the other
            // raised too.
            static const char* const names[4] = {"uPointColor[0]", "uPointColor[1]", "uPointColor[2]", "uPointColor[3]"};
            const Vec3 pc = flat ? pointColor_[i] : squared(pointColor_[i]);
            gl.Uniform3f(p.uniform(names[i]), pc.x, pc.y, pc.z);
        }
    }
    if (fog_) {
        const Vec3 fc = flat ? fogColor_ : squared(fogColor_);
        gl.Uniform3f(p.uniform("uFogColor"), fc.x, fc.y, fc.z);
        gl.Uniform4f(p.uniform("uFog"), fogParams_.x, fogParams_.y, fogParams_.z, fogParams_.w);
    }
    // The texture units are a fixed agreement with drawRuns(): 0 main, 1 detail colour, 2 detail
    // mask, 3 emission.
    gl.Uniform1i(p.uniform("uMainTex"), 0);
    gl.Uniform1i(p.uniform("uDetailAlbedo"), 1);
    gl.Uniform1i(p.uniform("uDetailMask"), 2);
    gl.Uniform1i(p.uniform("uEmissionMap"), 3);
    if (variant & FeatShadow) shadow_.apply(p);
}

// Draws a camera into an offscreen buffer and copies the result back into its texture's pixels.
// The round trip through main memory makes the picture an ordinary texture to the rest of the
// renderer, at the price of waiting for the GPU.
void ScenePass::drawToTarget(Camera& cam, GpuCache& cache, PassCounters& counters) {
    RenderTexture& rt = *cam.targetTexture;
    const int w = rt.width(), h = rt.height();
    if (!target_.ensure(w, h)) {
        // Keep whatever the target holds; a driver that cannot make the buffer will not later either.
        if (warnedTarget_ != &rt) Log::warning("renderer: cannot draw into render target \"" + rt.name + "\"");
        warnedTarget_ = &rt;
        return;
    }
    drawCamera(cam, cache, w, h, counters);
    targetPixels_.resize(size_t(w) * size_t(h) * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns the bottom row first, the same row order that loadPngTexture() gives its
    // textures, so nothing has to be flipped.
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, targetPixels_.data());
    rt.colorBuffer().setPixels(targetPixels_);
}

// Draws one camera from clear to effects. The stages depend on each other: the lights must be
// known before the shadow map, and fog and shadow features before the runs, since both choose
// shader variants. The GL state is put back at the end for the next camera.
void ScenePass::drawCamera(Camera& cam, GpuCache& cache, int width, int height, PassCounters& counters) {
    const Vec4 r = cam.rect;
    const int vx = int(std::lround(std::clamp(r.x, 0.0f, 1.0f) * float(width)));
    const int vy = int(std::lround(std::clamp(r.y, 0.0f, 1.0f) * float(height)));
    // The size is cut where the rectangle would leave the picture. At a width of 1280, a rect with
    // x = 0.5 and width 0.75 starts at 640 and asks for 960 pixels, but gets 640.
    const int vw = std::min(int(std::lround(std::max(r.z, 0.0f) * float(width))), width - vx);
    const int vh = std::min(int(std::lround(std::max(r.w, 0.0f) * float(height))), height - vy);
    // A rectangle with no area draws nothing; going on would also divide by zero in the aspect.
    if (vw <= 0 || vh <= 0) return;
    gl.Viewport(vx, vy, vw, vh);
    if (&cam == Camera::main() && !cam.targetTexture) mainViewport_ = Vec4(float(vx), float(vy), float(vw), float(vh));
    const float aspect = float(vw) / float(vh);
    viewProj_ = cam.projectionMatrix(aspect) * cam.viewMatrix();
    cameraPos_ = cam.transform().position();
    cameraForward_ = cam.transform().forward();

    // ---- clear and sky ----
    gl.Enable(GL_SCISSOR_TEST);
    // Clearing ignores the viewport but obeys the scissor, so without it a camera covering part of
    // the screen would wipe the others' pictures.
    gl.Scissor(vx, vy, vw, vh);
    // A depth clear obeys the depth mask too: with writes off, the old depths would stay.
    gl.DepthMask(GL_TRUE);
    const std::shared_ptr<Material> skyMat = cam.skybox ? cam.skybox : RenderSettings::skybox();
    const MaterialState* sky = nullptr;
    if (skyMat) {
        const MaterialState& s = cache.material(skyMat);
        // A picture sky whose texture is missing is left out here, so `sky` stays null and the
        // background colour shows instead.
        if (s.kind == SurfaceKind::SkyGradient || (s.kind == SurfaceKind::SkyCube && s.skyTex)) sky = &s;
    }
    const Color bg = cam.backgroundColor;
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        // A skybox camera clears to its colour as well, because the sky is drawn late and does not
        // appear at all for orthographic cameras or without a usable material.
        gl.ClearColor(bg.r, bg.g, bg.b, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    // The colours stay, so this camera's objects are drawn on top of what the cameras before it
    // left.
    case CameraClearFlags::Depth: gl.Clear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
    }
    gl.Disable(GL_SCISSOR_TEST);

    // ---- lights and fog of the scene ----
    RenderWorld& world = *RenderWorld::find();
    lightColor_ = Vec3(0.0f);
    lightDir_ = Vec3(0, -1, 0);
    pointCount_ = 0;
    bool haveSun = false;
    for (Light* l : world.lights()) {
        // The mask lets a camera leave out lights as well as objects. `& 31` keeps the shift
        // inside the 32 bits of the mask.
        if (!l->isActiveAndEnabled() || !(cam.cullingMask & (1 << (l->gameObject().layer() & 31)))) continue;
        const Vec3 c = Vec3(l->color.r, l->color.g, l->color.b) * std::max(l->intensity, 0.0f);
        if (l->type == LightType::Directional) {
            // Further directional lights are dropped and not counted as point lights.
            if (haveSun) continue;   // one sun; the first enabled wins
            haveSun = true;
            lightDir_ = glm::normalize(l->transform().forward());
            lightColor_ = c;
        } else if (pointCount_ < 4) {
            // The first four lights in the world's order are taken, not the nearest four. The
            // floor on the range keeps it above zero.
            pointPos_[pointCount_] = Vec4(l->transform().position(), std::max(l->range, 1e-3f));
            pointColor_[pointCount_] = c;
            ++pointCount_;
        }
    }
    const Color amb = RenderSettings::ambientLight();
    ambient_ = Vec3(amb.r, amb.g, amb.b) * RenderSettings::ambientIntensity();
    fog_ = RenderSettings::fog();
    if (fog_) {
        const Color fc = RenderSettings::fogColor();
        fogColor_ = Vec3(fc.r, fc.g, fc.b);
        const FogMode m = RenderSettings::fogMode();
        // The first number tells the modes apart: 1 linear, 2 exponential, 3 exponential squared.
        // Start, end and density follow, whichever mode is in use.
        fogParams_ = Vec4(m == FogMode::Linear ? 1.0f : m == FogMode::Exponential ? 2.0f : 3.0f,
                          RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance(),
                          RenderSettings::fogDensity());
    }

    // ---- the full look: the world's sky, haze and light from above and below ----
    const WorldLook* look = style_.flat ? nullptr : WorldLook::current();
    // Without a world look there is no haze to hide a cut-off, so the limit is set too far away to
    // matter.
    float cullDistance = 1e30f;
    fullSky_ = false;
    if (!style_.flat) {
        const float intensity = RenderSettings::ambientIntensity();
        if (look) {
            skyLight_ = squared(look->ambientSky) * intensity;
            groundLight_ = squared(look->ambientGround) * intensity;
            // Tinted before the squaring in setFrameUniforms(), and before the far ground's colour
            // is worked out below, so the ground plane and the sky's lower half get the same sun.
            lightColor_ *= Vec3(look->sunTint.r, look->sunTint.g, look->sunTint.b);
        } else {
            // A scene without a look of its own: its one ambient colour, a little brighter from above.
            skyLight_ = squared(ambient_) * 1.25f;
            groundLight_ = squared(ambient_) * 0.6f;
        }
        // The full sky needs a perspective skybox camera and a source of colours: the look itself
        // or a gradient material. A picture sky goes to drawSky() unless the look brings its own.
        if (look && cam.clearFlags == CameraClearFlags::Skybox && !cam.orthographic &&
            (look->ownSky || (sky && sky->kind == SurfaceKind::SkyGradient))) {
            SkyLook& k = skyLook_;
            if (look->ownSky) {
                k.top = Vec3(look->skyTop.r, look->skyTop.g, look->skyTop.b);
                k.horizon = Vec3(look->skyHorizon.r, look->skyHorizon.g, look->skyHorizon.b);
                k.bottom = Vec3(look->groundColor.r, look->groundColor.g, look->groundColor.b);
            } else {
                k.top = Vec3(sky->top.r, sky->top.g, sky->top.b) * sky->exposure;
                k.horizon = Vec3(sky->horizon.r, sky->horizon.g, sky->horizon.b) * sky->exposure;
                k.bottom = Vec3(sky->bottom.r, sky->bottom.g, sky->bottom.b) * sky->exposure;
            }
            // The far ground is lit as the level's own ground plane is (facing up), so the two meet unseen.
            k.ground = squared(look->groundColor) * (skyLight_ + squared(lightColor_) * std::max(-lightDir_.y, 0.0f));
            k.hill = squared(look->hillColor);
            k.cloud = Vec3(look->cloudColor.r, look->cloudColor.g, look->cloudColor.b);
            k.hasGround = look->ground;
            k.groundHeight = look->groundHeight;
            k.hillHeight = std::clamp(look->hillHeight, 0.0f, 30.0f);
            k.clouds = std::clamp(look->clouds, 0.0f, 1.0f);
            fullSky_ = true;
        }
        if (look) {
            // Haze of the horizon's colour, thick enough that nothing is seen where drawing stops.
            cullDistance = std::max(style_.drawDistance, 50.0f);
            // At the draw distance the exponent is at least 2.2² = 4.84, which leaves under 1% of
            // an object's own colour. With a distance of 400 m the density is at least 0.0055,
            // however thin the look's own fog is.
            const float density = std::max({look->fogDensity, 2.2f / cullDistance, 0.0f});
            skyLook_.density = density;
            // The haze must match what is drawn behind it, or distant objects would stand out as
            // shapes. If the scene has a fog of its own and no gradient sky is there, its colour
            // is kept; this is why fog_ is set to true after the test.
            if (fullSky_) fogColor_ = skyLook_.horizon;
            else if (sky && sky->kind == SurfaceKind::SkyGradient)
                fogColor_ = Vec3(sky->horizon.r, sky->horizon.g, sky->horizon.b) * sky->exposure;
            else if (!fog_) fogColor_ = Vec3(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b);
            fog_ = true;
            fogParams_ = Vec4(3.0f, 0.0f, 0.0f, density);
        }
    }

    drawShadowMap(cam, cache, haveSun, counters);
    if (style_.flushBetweenPasses && shadowFeatures_) gl.Flush();

    // ---- what this camera sees ----
    const Frustum frustum(viewProj_);
    // Pixels on screen per metre of radius at one metre away (or at any distance, orthographic).
    const float pixelsPerMetre = float(vh) / (cam.orthographic ? 2.0f * std::max(cam.orthographicSize, 1e-3f)
                                                              : 2.0f * std::tan(0.5f * cam.fieldOfView * kDeg2Rad));
    // The full look's haze (exponential squared, by distance), for leaving out what it swallows.
    const float haze = look && fog_ && fogParams_.x > 2.5f ? fogParams_.w : 0.0f;
    // Items hold plain pointers to meshes and to material states in the cache, so they are good
    // for this camera's drawing and no longer.
    items_.clear();
    for (MeshRenderer* mr : world.renderers()) {
        if (batch_.contains(mr)) continue;   // drawn in its merged cells below
        GameObject& go = mr->gameObject();
        if (!(cam.cullingMask & (1 << (go.layer() & 31)))) continue;
        const MeshFilter* filter = go.getComponent<MeshFilter>();
        if (!filter || !filter->mesh) continue;
        GpuMesh* gm = cache.mesh(filter->mesh);
        if (!gm) continue;
        const Mat4& model = go.transform().localToWorldMatrix();
        Vec3 centre;
        float radius;
        gm->worldSphere(model, centre, radius);
        const float distance = glm::length(centre - cameraPos_);
        // Measured to the near side of the sphere, so a large object stays until the whole of it
        // is beyond the limit.
        if (!frustum.sphereVisible(centre, radius) || distance - radius > cullDistance) {
            counters.culled++;
            continue;
        }
        // Far away, a coarser stand-in of the same shape where the mesh has one.
        const float pixels = cam.orthographic ? radius * pixelsPerMetre
                             : distance > radius ? radius / distance * pixelsPerMetre
                                                 : 1e9f;
        // Deep in the haze a small object shows as less than half a pixel's worth of contrast: its
        // triangles would cost their setup and change nothing.
        if (haze > 0.0f && distance > radius) {
            // The near side decides, as it is the clearest part. With a density of 0.0055, a 2 m
            // radius at 302 m gives 1.65, and exp(-2.72) is 0.066; at about 6 pixels that leaves
            // 0.4 and the object is dropped, while at 10 pixels it leaves 0.66 and is drawn.
            const float through = (distance - radius) * haze;
            if (pixels * std::exp(-through * through) < 0.5f) {
                counters.culled++;
                continue;
            }
        }
        const Mesh* source = nullptr;
        gm = cache.meshFor(filter->mesh, gm, pixels, source);
        const Mesh& mesh = *source;
        const int subs = mesh.subMeshCount();
        const auto& mats = mr->sharedMaterials;
        for (int s = 0; s < subs; ++s) {
            std::shared_ptr<Material> m = s < int(mats.size()) ? mats[size_t(s)] : nullptr;
            // With an empty material list the null goes on to the cache, which supplies the state
            // to draw with. With a list that is too short, the submeshes past its end are left
            // out: one material on three submeshes draws the first.
            if (!m && !mats.empty()) continue;   // an empty slot draws nothing
            const MaterialState& st = cache.material(m);
            if (st.kind == SurfaceKind::SkyGradient || st.kind == SurfaceKind::SkyCube) continue;
            const SubMesh sm = mesh.subMesh(s);
            if (sm.indexCount == 0) continue;
            // A negative determinant means the scale flips the object inside out. That reverses
            // the winding of its triangles, which drawRuns() answers with the other front face.
            const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
            // Mixes material, mesh and index range into one number, so that sorting by it puts
            // matching items side by side. Two different items could share a key, which is why
            // sameBatch() compares the fields again.
            uint64_t key = st.batchKey ^ (uint64_t(reinterpret_cast<uintptr_t>(gm)) * 0x9E3779B97F4A7C15ull);
            key ^= uint64_t(sm.indexStart) * 0xC2B2AE3D27D4EB4Full;
            items_.push_back({gm, sm.indexStart, sm.indexCount, &st, model, st.color,
                              distance, key, mirrored});
        }
        counters.instances++;
    }
    // The merged pieces that never move: one item per cell of one material, culled as a whole.
    for (const StaticBatch::Cell* c : batch_.cells()) {
        if (!(cam.cullingMask & (1 << (c->layer & 31)))) continue;
        const float distance = glm::length(c->centre - cameraPos_);
        if (!frustum.sphereVisible(c->centre, c->radius) || distance - c->radius > cullDistance) {
            // Counted by the renderers merged into the cell, so the totals compare with those of
            // objects drawn one by one.
            counters.culled += c->renderers;
            continue;
        }
        const MaterialState& st = cache.material(c->material);
        const uint64_t key = st.batchKey ^ (uint64_t(reinterpret_cast<uintptr_t>(c->gpu.get())) * 0x9E3779B97F4A7C15ull);
        // The identity matrix, because the merged vertices are used as world positions directly.
        // For the same reason nothing is left to mirror.
        items_.push_back({c->gpu.get(), 0, uint32_t(c->gpu->indexCount()), &st, Mat4(1.0f), st.color, distance, key, false});
        counters.instances += c->renderers;
    }
    // Opaque first: instances of one batch together, nearest first, and the batches by their nearest
    // instance, so the depth test spares the pixels behind. Then the sky where nothing was drawn, then
    // the blended ones far to near.
    // Both halves are sorted in full below, so the partition need not keep the order (and so needs no buffer).
    const auto blendedBegin = std::partition(items_.begin(), items_.end(), [](const Item& i) { return !i.mat->blend; });
    // Within a key, mirrored items come after the others, as one draw call has a single front
    // face; then the nearest comes first, so the first item of a run gives the run's distance.
    std::sort(items_.begin(), blendedBegin, [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        return a.distance < b.distance;
    });
    // Far to near whatever the material, because blending depends on what is already behind.
    std::sort(blendedBegin, items_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    const size_t split = size_t(blendedBegin - items_.begin());
    runs_.clear();
    // Gathers neighbours that can share a call. Items with the keys A, A, B become the runs [0, 2)
    // and [2, 3).
    for (size_t i = 0; i < split;) {
        size_t j = i + 1;
        while (j < split && sameBatch(items_[i], items_[j])) ++j;
        runs_.push_back({i, j, items_[i].distance});
        i = j;
    }
    // Ties keep the batches' order (by their first item), as a stable sort would, without its buffer.
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.begin < b.begin;
    });
    // Blended items get a run each: joining equal ones could pull an object out of its place in
    // the far-to-near order.
    for (size_t i = split; i < items_.size(); ++i) runs_.push_back({i, i + 1, items_[i].distance});

    // One upload of every instance for this camera, in drawing order.
    instanceData_.resize(items_.size() * kInstanceFloats);
    size_t slot = 0;
    for (Run& r : runs_) {
        // Data is written in the order of the runs, not of the items, so each run remembers where
        // its first instance landed.
        const size_t first = slot;
        for (size_t i = r.begin; i < r.end; ++i, ++slot) {
            float* d = &instanceData_[slot * kInstanceFloats];
            const Item& it = items_[i];
            const Mat4& m = it.model;   // by columns: row r is m[0][r], m[1][r], m[2][r], m[3][r]
            // Three rows of four are enough, since the last row of a model matrix is 0, 0, 0, 1.
            // With the tint that fills 16 floats per instance.
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 4; ++col) d[row * 4 + col] = m[col][row];
            d[12] = it.tint.r, d[13] = it.tint.g, d[14] = it.tint.b, d[15] = it.tint.a;
        }
        r.instance = first;
    }
    if (!items_.empty()) instances_.write(instanceData_.data(), instanceData_.size() * sizeof(float));

    gl.Enable(GL_DEPTH_TEST);
    // Less-or-equal rather than less: the sky is drawn at depth 1, which is also the cleared
    // value, and would fail a strict test.
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    // A new number for each camera marks the uniforms set for earlier ones as out of date;
    // drawRuns() compares it for each variant.
    ++stamp_;
    // Each blended item made exactly one run, so taking their number away leaves the opaque runs.
    // With 10 items, 7 of them opaque in 3 runs, there are 6 runs and 6 - 3 = 3.
    const size_t opaqueRuns = runs_.size() - (items_.size() - split);
    drawRuns(0, opaqueRuns, counters);
    if (style_.flushBetweenPasses) gl.Flush();
    if (style_.contactShadows && !style_.flat) drawContactShadows(counters);
    if (fullSky_) drawFullSky(cam, aspect, counters);
    else if (cam.clearFlags == CameraClearFlags::Skybox && sky && !cam.orthographic) drawSky(*sky, cam, aspect, counters);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the opaque depths but write none, otherwise a near
    // one could hide effects that should show through it.
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_CULL_FACE);
    drawRuns(opaqueRuns, runs_.size(), counters);
    drawEffects(cam, viewProj_, cache, counters);
    // Writes go back on for the next camera, and the front face returns to GL's default.
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    gl.FrontFace(GL_CCW);
    gl.BindVertexArray(0);
}

// The full test behind the sort key: the same mesh, index range, material values and winding. The
// colour is left out, as each instance carries its own.
bool ScenePass::sameBatch(const Item& a, const Item& b) {
    return a.key == b.key && a.mesh == b.mesh && a.first == b.first && a.count == b.count &&
           a.mat->batchKey == b.mat->batchKey && a.mirrored == b.mirrored;
}

// Draws a range of runs and changes GL state just where it differs from the run before. Blending
// and depth writes are the caller's business, so the same code serves the opaque and the blended
// part.
void ScenePass::drawRuns(size_t begin, size_t end, PassCounters& counters) {
    // Start values that stand for nothing set yet, so the first run sets up its program and
    // material.
    uint32_t currentVariant = ~0u;
    uint64_t currentBatch = ~0ull;
    Program* current = nullptr;
    for (size_t r = begin; r < end; ++r) {
        const Run& run = runs_[r];
        const Item& it = items_[run.begin];
        const MaterialState& m = *it.mat;
        // The material's own features joined by those of the camera. Unlit surfaces take neither
        // point lights nor shadows, which spares them needless variants.
        const uint32_t variant = m.variant | (fog_ ? FeatFog : 0u) | (style_.flat ? FeatFlat : 0u) |
                                 (pointCount_ > 0 && !(m.variant & FeatUnlit) ? FeatPoints : 0u) |
                                 (m.variant & FeatUnlit ? 0u : shadowFeatures_);
        if (variant != currentVariant) {
            current = &surface(variant);
            current->use();
            // Camera-wide uniforms once per program and camera.
            auto& seen = stamps_[variant];
            if (seen != stamp_) {
                setFrameUniforms(*current, variant);
                seen = stamp_;
            }
            currentVariant = variant;
            // The material's uniforms live in the program, so after a switch they must be sent
            // again even if the material is the same as before.
            currentBatch = ~0ull;
        }
        if (m.batchKey != currentBatch) {
            currentBatch = m.batchKey;
            gl.Uniform4f(current->uniform("uMainST"), m.mainST.x, m.mainST.y, m.mainST.z, m.mainST.w);
            if (!(variant & (FeatFlat | FeatUnlit))) gl.Uniform2f(current->uniform("uGloss"), m.gloss.x, m.gloss.y);
            gl.ActiveTexture(GL_TEXTURE0);
            gl.BindTexture(GL_TEXTURE_2D, m.mainTex ? m.mainTex : white_.id());
            if (m.variant & FeatDetail) {
                gl.Uniform4f(current->uniform("uDetailST"), m.detailST.x, m.detailST.y, m.detailST.z, m.detailST.w);
                gl.ActiveTexture(GL_TEXTURE1);
                gl.BindTexture(GL_TEXTURE_2D, m.detailAlbedo);
                gl.ActiveTexture(GL_TEXTURE2);
                // A missing mask becomes white, which lets the detail through everywhere.
                gl.BindTexture(GL_TEXTURE_2D, m.detailMask ? m.detailMask : white_.id());
            }
            if (m.variant & FeatEmission) {
                gl.Uniform3f(current->uniform("uEmission"), m.emissionColor.x, m.emissionColor.y, m.emissionColor.z);
                if (m.variant & FeatEmissionMap) {
                    gl.ActiveTexture(GL_TEXTURE3);
                    gl.BindTexture(GL_TEXTURE_2D, m.emissionMap);
                }
            }
            // Back to unit 0, the one that drawing code elsewhere in the pass expects its texture
            // on.
            gl.ActiveTexture(GL_TEXTURE0);
        }
        // The model's triangles turn counter-clockwise about their normal in its left-handed world, so
        // on screen the front faces run clockwise; a mirrored object (negative scale) turns them around.
        gl.FrontFace(it.mirrored ? GL_CCW : GL_CW);
        // The instance attributes are pointed at the run's first instance by a byte offset,
        // because GLES has no draw call that starts at a given instance without an extension.
        it.mesh->bind(instances_.id(), run.instance * kInstanceFloats * sizeof(float));
        // `first` counts indices while GL wants a byte offset: index 300 is byte 600 with 16-bit
        // indices and 1200 with 32-bit ones.
        const size_t indexBytes = it.mesh->indexType() == GL_UNSIGNED_SHORT ? 2 : 4;
        const auto n = GLsizei(run.end - run.begin);
        gl.DrawElementsInstanced(GL_TRIANGLES, GLsizei(it.count), it.mesh->indexType(),
                                 reinterpret_cast<void*>(size_t(it.first) * indexBytes), n);
        counters.drawCalls++;
        counters.triangles += int64_t(it.count / 3) * n;
    }
}

// Draws a material's sky, either as a picture over the whole view or as a coloured dome.
// drawFullSky() takes its place when the world has a look that brings a sky.
void ScenePass::drawSky(const MaterialState& sky, const Camera& cam, float aspect, PassCounters& counters) {
    // At depth 1, after the opaque objects: only where nothing else was drawn.
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    if (!built(sky.kind == SurfaceKind::SkyCube ? skyCube_ : skyGradient_)) return;
    if (sky.kind == SurfaceKind::SkyCube) {
        Program& p = skyCube_;
        p.use();
        const glm::mat3 rot = glm::mat3_cast(cam.transform().rotation());
        gl.UniformMatrix3fv(p.uniform("uCameraRot"), 1, GL_FALSE, glm::value_ptr(rot));
        // Half the view's size at distance 1, from which directions can be made for the corners.
        // With 60 degrees and a 16:9 view that is 0.577 up and 1.026 sideways. The clamp keeps the
        // tangent finite and above zero.
        const float tanY = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
        gl.Uniform2f(p.uniform("uTanHalf"), tanY * aspect, tanY);
        gl.Uniform1f(p.uniform("uRotation"), sky.rotation);
        gl.Uniform1f(p.uniform("uExposure"), sky.exposure);
        gl.Uniform3f(p.uniform("uTint"), sky.tint.r, sky.tint.g, sky.tint.b);
        gl.Uniform1f(p.uniform("uStrip"), sky.skyStrip ? 1.0f : 0.0f);
        gl.Uniform1i(p.uniform("uTex"), 0);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, sky.skyTex);
        // The draw reads no buffers: the vertex shader has nothing but the number of the vertex to
        // place its three corners by.
        gl.BindVertexArray(emptyVao_);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        Program& p = skyGradient_;
        p.use();
        // Dropping the translation keeps the camera at the centre of the unit dome, so the sky
        // turns with the view but does not shift as the camera moves.
        const Mat4 viewRot = Mat4(glm::mat3(cam.viewMatrix()));
        const Mat4 m = cam.projectionMatrix(aspect) * viewRot;
        gl.UniformMatrix4fv(p.uniform("uViewRotProj"), 1, GL_FALSE, glm::value_ptr(m));
        gl.Uniform1f(p.uniform("uRotation"), sky.rotation);
        gl.Uniform1f(p.uniform("uExposure"), sky.exposure);
        gl.Uniform3f(p.uniform("uTop"), sky.top.r, sky.top.g, sky.top.b);
        gl.Uniform3f(p.uniform("uHorizon"), sky.horizon.r, sky.horizon.g, sky.horizon.b);
        gl.Uniform3f(p.uniform("uBottom"), sky.bottom.r, sky.bottom.g, sky.bottom.b);
        gl.BindVertexArray(domeVao_);
        gl.DrawElements(GL_TRIANGLES, domeIndexCount_, GL_UNSIGNED_SHORT, nullptr);
    }
    gl.DepthMask(GL_TRUE);
    counters.drawCalls++;
}

// Draws the look's sky in parts: the upper half with or without clouds, the lower half with or
// without ground, then the hills. Its colours come from skyLook_, which drawCamera() has filled
// for this camera.
void ScenePass::drawFullSky(const Camera& cam, float aspect, PassCounters& counters) {
    const SkyLook& k = skyLook_;
    const bool clouds = k.clouds > 0, ground = k.hasGround;
    // All the programs this sky needs are checked before anything is drawn, so a failure leaves
    // the background colour and not half a sky.
    if (!built(skyFull_) || (clouds && !built(skyClouds_)) || (ground && !built(skyGround_))) return;
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    const Mat4 viewRot = Mat4(glm::mat3(cam.viewMatrix()));
    const Mat4 m = cam.projectionMatrix(aspect) * viewRot;
    // The clouds drift slowly with the wall clock (also while the game is paused: weather does not stop).
    const float drift = float(std::fmod(Time::realtimeSinceStartup() * 0.004, 1.0));
    // Done before the texture is bound below, since a bake uploads into that texture.
    if (clouds) bakeClouds(k.clouds, k.cloud);
    gl.BindVertexArray(fullDomeVao_);
    // Draws a piece of the dome with the uniforms its programs share. Values special to one
    // program are set before the call; they belong to the program and last through the second
    // use().
    auto part = [&](Program& p, GLsizei count, GLsizei first) {
        p.use();
        gl.UniformMatrix4fv(p.uniform("uViewRotProj"), 1, GL_FALSE, glm::value_ptr(m));
        gl.Uniform1f(p.uniform("uRotation"), RenderSettings::skyboxRotation());
        gl.Uniform3f(p.uniform("uTop"), k.top.x, k.top.y, k.top.z);
        gl.Uniform3f(p.uniform("uHorizon"), k.horizon.x, k.horizon.y, k.horizon.z);
        gl.Uniform3f(p.uniform("uBottom"), k.bottom.x, k.bottom.y, k.bottom.z);
        // An offset in bytes, two for each 16-bit index.
        gl.DrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, reinterpret_cast<void*>(size_t(first) * 2));
        counters.drawCalls++;
    };
    // Without clouds or ground, the one gradient program draws the whole dome in one call.
    if (!clouds && !ground) {
        part(skyFull_, fullDomeUpper_ + fullDomeLower_, 0);
    } else {
        if (clouds) {
            skyClouds_.use();
            gl.Uniform4f(skyClouds_.uniform("uCloud"), drift, drift * 0.37f, 0, 0);
            gl.Uniform1i(skyClouds_.uniform("uClouds"), 0);
            gl.ActiveTexture(GL_TEXTURE0);
            gl.BindTexture(GL_TEXTURE_2D, cloudTex_.id());
        }
        part(clouds ? skyClouds_ : skyFull_, fullDomeUpper_, 0);
        if (ground) {
            skyGround_.use();
            gl.Uniform4f(skyGround_.uniform("uGround"), k.ground.x, k.ground.y, k.ground.z, 1.0f);
            // The camera's height above the ground times the haze density; 3 m at 0.0055 gives
            // 0.0165. The floor of 1 m keeps the value above zero when the camera is at or below
            // the ground.
            gl.Uniform2f(skyGround_.uniform("uHaze"), std::max(cameraPos_.y - k.groundHeight, 1.0f) * k.density, 0);
        }
        part(ground ? skyGround_ : skyFull_, fullDomeLower_, fullDomeUpper_);
    }
    if (k.hillHeight > 0 && built(hills_)) {
        Program& h = hills_;
        h.use();
        gl.UniformMatrix4fv(h.uniform("uViewRotProj"), 1, GL_FALSE, glm::value_ptr(m));
        // Squared to match k.hill, which is already in linear terms.
        const Vec3 hz = squared(k.horizon);
        gl.Uniform3f(h.uniform("uHorizon"), hz.x, hz.y, hz.z);
        gl.Uniform3f(h.uniform("uHillColor"), k.hill.x, k.hill.y, k.hill.z);
        gl.BindVertexArray(hillsVao_);
        // The far ring first, taller and paler; the near one over it.
        const float rings[2][2] = {{1.0f, 0.38f}, {0.75f, 0.62f}};
        for (int ring = 0; ring < 2; ++ring) {
            // The height is an angle above the horizon: with a hillHeight of 10 the far ring
            // reaches up to 10 degrees and the near one up to 7.5, each further scaled by its
            // columns.
            gl.Uniform2f(h.uniform("uHill"), k.hillHeight * rings[ring][0] * kDeg2Rad, float(ring));
            gl.Uniform1f(h.uniform("uStrength"), rings[ring][1]);
            gl.DrawArrays(GL_TRIANGLE_STRIP, ring * hillsVertexCount_, hillsVertexCount_);
            counters.drawCalls++;
        }
    }
    gl.DepthMask(GL_TRUE);
}

// Renders the sun's map when this camera wants it, and leaves in shadowFeatures_ the bits that
// drawRuns() adds to lit variants. It must run after the sun is known and before the runs are
// drawn.
void ScenePass::drawShadowMap(const Camera& cam, GpuCache& cache, bool haveSun, PassCounters& counters) {
    // Reset first, so a camera that leaves early does not keep the shadows of the one before it.
    shadowFeatures_ = 0;
    // Only where it is seen: the main camera's perspective view of the full look, under a sun. Other
    // cameras (render targets, orthographic overlays) draw unshadowed.
    const bool wanted = haveSun && &cam == Camera::main() && !cam.targetTexture && !cam.orthographic &&
                        glm::length(lightColor_) > 0.0f;
    // A quality or style without the map gives its memory back; a camera without shadows keeps it for the next.
    const ShadowQuality q = style_.flat ? ShadowQuality{0} : style_.sunShadows;
    // An unwanted map returns here before render() is reached, so it stays as it is. With size 0,
    // render() is called even for a camera that wants no shadows, because that call is the one
    // that lets the map go.
    if ((!wanted && q.size > 0) ||
        !shadow_.render(q, cache, cameraPos_, cameraForward_, lightDir_, uint32_t(cam.cullingMask), counters))
        return;
    shadowFeatures_ = FeatShadow | (style_.sunShadows.soft ? FeatShadowSoft : 0u);
}

// Gathers the soft dark patches under objects into one vertex list and draws them in a single
// call. It runs after the opaque surfaces it darkens and leaves blending off and depth writes on,
// as it found them.
void ScenePass::drawContactShadows(PassCounters& counters) {
    RenderWorld& world = *RenderWorld::find();
    shadowVerts_.clear();
    // How far the shadow of a point half a metre up slides along the ground. A sun direction of
    // (0.6, -0.8, 0) gives 0.5 / 0.8 * 0.6 = 0.375 m along x. The floor of 0.35 stops a low sun
    // from flinging the patch far away.
    const Vec3 sunLean = Vec3(lightDir_.x, 0, lightDir_.z) * (0.5f / std::max(-lightDir_.y, 0.35f));
    for (ContactShadow* cs : world.contactShadows()) {
        if (!cs->isActiveAndEnabled()) continue;
        const Mat4& m = cs->transform().localToWorldMatrix();
        float hx = cs->size.x * 0.5f, hz = cs->size.y * 0.5f, opacity = cs->opacity;
        Vec3 corners[4];
        if (!cs->dropped()) {
            // The corners run around the rectangle in the same order as `uv` below, which keeps
            // the picture and the two triangles from twisting.
            corners[0] = Vec3(m * Vec4(-hx, 0, -hz, 1)), corners[1] = Vec3(m * Vec4(-hx, 0, hz, 1));
            corners[2] = Vec3(m * Vec4(hx, 0, hz, 1)), corners[3] = Vec3(m * Vec4(hx, 0, -hz, 1));
            // Leaning away from the sun, as the shadow of a body half a metre up would.
            for (Vec3& c : corners) c += sunLean;
        } else {
            if (!cs->groundBelow()) continue;
            // In the air: on the ground below, along the ground's slope, turned as the object heads.
            const Vec3 n = cs->groundNormal(), centre = Vec3(m[3]);
            // Measured along the ground's normal and not straight up, so it holds on slopes; an
            // object that has sunk into the ground counts as 0.
            const float height = std::max(glm::dot(centre - cs->groundPoint(), n), 0.0f);
            // Fades with height and is gone at 14 m. At 4 m it is 0.714 / 2 = 0.36 of the opacity,
            // while the patch below grows to 1.32 times its size, as a real shadow softens and
            // spreads.
            const float fade = std::clamp(1.0f - height / 14.0f, 0.0f, 1.0f) / (1.0f + height * 0.25f);
            if (fade <= 0.01f) continue;
            opacity *= fade;
            hx *= 1.0f + height * 0.08f;
            hz *= 1.0f + height * 0.08f;
            // Takes the part of the heading along the normal away, so the patch lies flat on the
            // slope and still points where the object does.
            Vec3 ahead = Vec3(m[2]) - n * glm::dot(Vec3(m[2]), n);
            // An object pointing straight along the normal has no heading on the ground, and
            // normalising its near-zero vector would give nonsense, so another direction in the
            // plane is used.
            if (glm::length(ahead) < 1e-4f) ahead = glm::cross(n, Vec3(1, 0, 0));
            ahead = glm::normalize(ahead);
            const Vec3 side = glm::normalize(glm::cross(n, ahead));
            // The body stands half a metre over the wheels' plane and that plane `height` over the ground.
            const Vec3 at = cs->groundPoint() + n * 0.03f + sunLean * (1.0f + height * 2.0f);
            corners[0] = at - side * hx - ahead * hz, corners[1] = at - side * hx + ahead * hz;
            corners[2] = at + side * hx + ahead * hz, corners[3] = at + side * hx - ahead * hz;
        }
        const uint8_t a = unorm(opacity);
        if (glm::length(corners[0] - cameraPos_) > 400.0f) continue;   // too small to see
        const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Two triangles that share the edge from corner 0 to corner 2. Vertices are repeated
        // because this list is drawn without indices.
        for (int i : {0, 1, 2, 0, 2, 3})
            shadowVerts_.push_back({{corners[i].x, corners[i].y, corners[i].z}, {uv[i][0], uv[i][1]}, {0, 0, 0, a}});
    }
    if (shadowVerts_.empty() || !built(billboard_)) return;
    billboard_.use();
    gl.UniformMatrix4fv(billboard_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    gl.Uniform1i(billboard_.uniform("uTex"), 0);
    gl.Uniform4f(billboard_.uniform("uColor"), 1, 1, 1, 1);
    // The road under a car rides up and down on the springs around the wheels' resting plane: the
    // patch is drawn as if a little nearer the camera, so the road never covers it, while the body
    // (higher up) still does.
    gl.Uniform4f(billboard_.uniform("uPull"), cameraPos_.x, cameraPos_.y, cameraPos_.z, 0.35f);
    gl.BindVertexArray(effectVao_);
    // The buffer is shared with drawEffects(), which writes it anew later in the same camera, so
    // the patches have to be drawn before that.
    effectVerts_.write(shadowVerts_.data(), shadowVerts_.size() * sizeof(EffectVertex));
    gl.Enable(GL_BLEND);
    // Darkens the colours and leaves the destination's alpha as it was.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, blobTex_.id());
    gl.DrawArrays(GL_TRIANGLES, 0, GLsizei(shadowVerts_.size()));
    counters.drawCalls++;
    counters.triangles += int64_t(shadowVerts_.size() / 3);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_CULL_FACE);
    gl.BindVertexArray(0);
}

// Turns particles and trails into one vertex and one index list, cut into runs that share a
// texture, a tint and a blend mode, then uploads both lists once and draws run by run. It expects
// the blending and depth state that drawCamera() sets for blended objects.
void ScenePass::drawEffects(const Camera& cam, const Mat4& viewProj, GpuCache& cache, PassCounters& counters) {
    RenderWorld& world = *RenderWorld::find();
    // Kept between frames, so drawing them allocates nothing once they have grown.
    std::vector<EffectVertex>& verts = effectVertexData_;
    std::vector<uint32_t>& idx = effectIndexData_;
    std::vector<EffectRun>& runs = effectRuns_;
    verts.clear();
    idx.clear();
    runs.clear();
    const Vec3 right = cam.transform().right(), up = cam.transform().up();
    auto vert = [&](const Vec3& p, float u, float v, const Color& c) {
        verts.push_back({{p.x, p.y, p.z}, {u, v}, {unorm(c.r), unorm(c.g), unorm(c.b), unorm(c.a)}});
    };
    // Opens a run at the current end of the indices with a count of 0; the caller fills in the
    // count once its geometry has been added.
    auto beginRun = [&](GLuint tex, const Color& c, bool additive = false) {
        runs.push_back({tex, c, uint32_t(idx.size()), 0, additive});
    };
    // Adds a rectangle around `c` from its half side `rx` and half height `uy`. The base is taken
    // before the vertices go in, so the indices point to these four.
    auto quad = [&](const Vec3& c, const Vec3& rx, const Vec3& uy, const Color& col) {
        const auto base = uint32_t(verts.size());
        vert(c - rx - uy, 0, 0, col);
        vert(c - rx + uy, 0, 1, col);
        vert(c + rx + uy, 1, 1, col);
        vert(c + rx - uy, 1, 0, col);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };

    for (ParticleSystem* ps : world.particleSystems()) {
        if (!ps->isActiveAndEnabled() || ps->particles().empty()) continue;
        if (!(cam.cullingMask & (1 << (ps->gameObject().layer() & 31)))) continue;
        // The run's tint may exceed 1 (the shader multiplies in floats): added light that glows.
        const float glow = std::isfinite(ps->brightness) ? std::clamp(ps->brightness, 0.0f, 16.0f) : 1.0f;
        beginRun(particleTex_.id(), Color(glow, glow, glow, 1), ps->blendMode == ParticleBlend::Additive);
        const float stretch = std::isfinite(ps->stretch) ? std::max(ps->stretch, 0.0f) : 0.0f;
        const bool local = ps->simulationSpace == SimulationSpace::Local;
        for (const Particle& p : ps->particles()) {
            const Vec3 c = ps->worldPosition(p);
            const float half = p.size * 0.5f;
            if (stretch > 0) {
                // A streak: its long side along the motion as the camera sees it, never shorter than wide.
                const Vec3 v = local ? ps->transform().transformDirection(p.velocity) : p.velocity;
                const Vec3 toCam = cameraPos_ - c;
                // The velocity without its part towards the camera. The floor on the divisor
                // guards a particle that sits right at the camera.
                Vec3 along = v - toCam * (glm::dot(v, toCam) / std::max(glm::dot(toCam, toCam), 1e-6f));
                const float len = glm::length(along);
                // With a size of 0.2, a stretch of 0.05 and a speed of 10 across the view, the
                // streak is 0.5 long and 0.2 wide. A slow particle, or one flying straight at the
                // camera, falls through to the round spot, so the division by `len` is not reached
                // with zero.
                if (len * stretch > p.size) {
                    const Vec3 dir = along / len;
                    Vec3 side = glm::cross(dir, toCam);
                    const float sl = glm::length(side);
                    // The cross product vanishes when the particle is at the camera; its right
                    // side then serves as the width's direction.
                    side = sl > 1e-6f ? side / sl : right;
                    // Head at the particle, tail behind it where it came from.
                    quad(c - dir * (len * stretch * 0.5f), side * half, dir * (len * stretch * 0.5f), p.color);
                    continue;
                }
            }
            quad(c, right * half, up * half, p.color);
        }
        runs.back().count = uint32_t(idx.size()) - runs.back().first;
    }

    for (TrailRenderer* tr : world.trails()) {
        if (!tr->isActiveAndEnabled()) continue;
        if (!(cam.cullingMask & (1 << (tr->gameObject().layer() & 31)))) continue;
        // Oldest first, then the object itself so the ribbon reaches it.
        std::vector<std::pair<Vec3, float>>& pts = trailPoints_;
        pts.clear();
        for (const TrailPoint& p : tr->points()) pts.emplace_back(p.position, p.age);
        const Vec3 head = tr->transform().position();
        // The object's place is added unless the newest point is already there: two points in one
        // spot would leave the ribbon's end without a direction.
        if (pts.empty() || glm::length(pts.back().first - head) > 1e-4f) pts.emplace_back(head, 0.0f);
        // A ribbon needs two points, and the division by n - 1 below relies on that.
        if (pts.size() < 2) continue;
        GLuint tex = particleTex_.id();
        Color tint = Color::white();
        if (tr->material) {
            const MaterialState& m = cache.material(tr->material);
            tex = m.mainTex ? m.mainTex : white_.id();
            tint = m.color;
        } else {
            tex = white_.id();
        }
        beginRun(tex, tint);
        const size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p = pts[i].first;
            // The direction comes from the neighbours on both sides, which smooths the bends; the
            // first and last points have one neighbour and use themselves for the other.
            const Vec3 along = pts[std::min(i + 1, n - 1)].first - pts[i > 0 ? i - 1 : 0].first;
            Vec3 side = glm::cross(along, cameraPos_ - p);
            const float len = glm::length(side);
            // The width lies across both the trail and the line of sight, so the ribbon faces the
            // camera. Where the trail runs straight at the camera no such direction exists, and
            // the camera's right side takes over.
            side = len > 1e-6f ? side / len : right;
            const float w = tr->widthAt(pts[i].second) * 0.5f;
            const Color c = tr->colorAt(pts[i].second);
            // Runs from 0 at the oldest point to 1 at the object, by the number of points and not
            // by distance.
            const float u = float(i) / float(n - 1);
            vert(p - side * w, u, 0, c);
            vert(p + side * w, u, 1, c);
            if (i + 1 < n) {
                const auto b = uint32_t(verts.size() - 2);
                // Joins this pair of vertices to the next one, which is added in the following
                // step. For the first pair b is 0, giving the triangles 0, 1, 3 and 0, 3, 2.
                idx.insert(idx.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
            }
        }
        runs.back().count = uint32_t(idx.size()) - runs.back().first;
    }
    if (runs.empty() || !built(billboard_)) return;

    billboard_.use();
    gl.UniformMatrix4fv(billboard_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // The contact shadows use the same program with a pull of 0.35, and uniforms keep their
    // values, so it is set back to zero here.
    gl.Uniform4f(billboard_.uniform("uPull"), 0, 0, 0, 0);
    gl.Uniform1i(billboard_.uniform("uTex"), 0);
    // Bound before the index data is written, because an element buffer binding belongs to
    // whichever vertex array is bound at that moment.
    gl.BindVertexArray(effectVao_);
    effectVerts_.write(verts.data(), verts.size() * sizeof(EffectVertex));
    effectIndices_.write(idx.data(), idx.size() * sizeof(uint32_t));
    // Ribbons twist, and their triangles may face either way, so both sides are drawn.
    gl.Disable(GL_CULL_FACE);
    gl.ActiveTexture(GL_TEXTURE0);
    // Flames and sparks add light to what is behind them (order does not matter for them); the
    // rest blends over it. The destination's alpha is left alone by the added light.
    bool additive = false;
    for (const EffectRun& r : runs) {
        if (r.count == 0) continue;
        // Blending is switched just where the mode changes. The flag starts at false because
        // drawCamera() has already set ordinary blending.
        if (r.additive != additive) {
            additive = r.additive;
            if (additive) gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        gl.BindTexture(GL_TEXTURE_2D, r.texture);
        gl.Uniform4f(billboard_.uniform("uColor"), r.color.r, r.color.g, r.color.b, r.color.a);
        gl.DrawElements(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(size_t(r.first) * sizeof(uint32_t)));
        counters.drawCalls++;
        counters.triangles += r.count / 3;
    }
    // Leaves ordinary blending behind when the last run was an additive one.
    if (additive) gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BindVertexArray(0);
}

} // namespace engine::gles
