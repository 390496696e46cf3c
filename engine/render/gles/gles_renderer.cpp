#include "engine/render/gles/gles_renderer.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/gles/gl_api.hpp"
#include "engine/render/gles/gpu_cache.hpp"
#include "engine/render/gles/scene_pass.hpp"
#include "engine/render/gles/ui_pass.hpp"

namespace engine {

using namespace gles;

namespace {

// What each graphics quality draws: how far, whether vehicles get their contact shadows, the sun's
// shadow map (texels a side, 0: none; metres it reaches either side of the view's focus; four soft
// lookups a pixel) and how many samples a pixel has (0: no multisampling; used only where the context
// offers that many).
struct QualityLevel {
    const char* name;
    float drawDistance;
    bool contactShadows;
    ShadowQuality sunShadows;
    int msaa;
    float sceneScale;   // of the window's width and height the 3D scene is drawn at (the HUD always at 1)
};
constexpr QualityLevel kQualities[] = {{"low", 350.0f, false, {0, 0.0f, false}, 0, 0.75f},
                                       {"medium", 700.0f, true, {512, 30.0f, false}, 0, 1.0f},
                                       {"high", 1500.0f, true, {2048, 60.0f, true}, 4, 1.0f}};

} // namespace

struct GlesRenderer::Impl {
    bool ready = false;
    int settingsListener = 0;
    // Reads render.style and render.quality; a value that names neither is reported and the default used.
    void readStyle() {
        Settings& s = Settings::current();
        SceneStyle st;
        const std::string style = s.getString("render.style", "full");
        if (style == "flat") st.flat = true;
        else if (style != "full") Log::warning("render.style: \"" + style + "\" is neither full nor flat; drawing full");
        std::string quality = s.getString("render.quality", kAutoQuality);
        autoQuality = quality == kAutoQuality;
        if (autoQuality) quality = measured.empty() ? kDefaultQuality : measured;
        const QualityLevel* q = nullptr;
        for (const QualityLevel& l : kQualities)
            if (quality == l.name) q = &l;
        if (!q) {
            Log::warning("render.quality: \"" + quality + "\" is not auto, low, medium or high; using " + kDefaultQuality);
            for (const QualityLevel& l : kQualities)
                if (std::string(kDefaultQuality) == l.name) q = &l;
        }
        level = q->name;
        st.drawDistance = q->drawDistance;
        st.contactShadows = q->contactShadows;
        st.staticBatch = s.getBool("render.staticBatch", true);
        st.sunShadows = q->sunShadows;
        st.flushBetweenPasses = software;
        scene.setStyle(st);
        sceneScale = q->sceneScale;
        msaa = q->msaa <= maxSamples ? q->msaa : 0;
        if (q->msaa > 0 && msaa == 0 && !warnedSamples) {
            warnedSamples = true;
            Log::info("renderer: this context offers no " + std::to_string(q->msaa) +
                      "x multisampling; drawing without");
        }
        if (msaa == 0) msaaTarget.release();   // its memory back at once
    }
    bool autoQuality = true;
    bool software = false;     // the context draws on the CPU (known once it is made)
    std::string measured;      // what "auto" draws with; empty: kDefaultQuality
    const char* level = kDefaultQuality;
    int maxSamples = 0;
    int msaa = 0;              // samples per pixel of the quality (0: none)
    float sceneScale = 1.0f;   // the quality's: below 1 the scene goes through the plain target
    bool warnedSamples = false;
    bool warnedMsaa = false;
    // The multisampled frame, resolved into the plain target before it reaches the window.
    OffscreenTarget msaaTarget;
    GpuCache cache;
    ScenePass scene;
    UiPass ui;
    std::vector<std::string> overlay;
    RenderCounters counters;
    int64_t frame = 0;
    int lastWidth = 0, lastHeight = 0;
    // The lower-resolution target when the game scales the frame down.
    OffscreenTarget scaledTarget;

    bool ensureTarget(int w, int h) {
        const bool known = scaledTarget.fbo && scaledTarget.width == w && scaledTarget.height == h;
        const bool ok = scaledTarget.ensure(w, h);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok && !known) Log::warning("renderer: cannot draw at " + std::to_string(w) + "x" + std::to_string(h) +
                              "; drawing at the window's size");
        return ok;
    }
};

GlesRenderer::GlesRenderer() : impl_(std::make_unique<Impl>()) {}
GlesRenderer::~GlesRenderer() {
    if (impl_->settingsListener) Settings::current().removeListener(impl_->settingsListener);
}

void GlesRenderer::defineSettings() {
    Settings& s = Settings::current();
    s.define("render.style", Value(std::string("full")), "full: the lit, hazy look; flat: the old flat shading (to compare)");
    s.define("render.quality", Value(std::string(kAutoQuality)),
             "graphics quality: low, medium or high; auto: measured in the first seconds of play");
    s.define("render.staticBatch", Value(true),
             "merge the level pieces that never move into one mesh per material and cell (false: draw each on its own, to compare)");
}

bool GlesRenderer::init(std::string& err) {
    if (!loadGl(err)) return false;
    defineSettings();
    gl.GetIntegerv(GL_MAX_SAMPLES, &impl_->maxSamples);
    impl_->software = softwareRasteriser();
    impl_->readStyle();
    impl_->settingsListener = Settings::current().addListener([this](const std::string& key) {
        if (key == "render.style" || key == "render.quality" || key == "render.staticBatch") impl_->readStyle();
    });
    if (!impl_->scene.init(err) || !impl_->ui.init(err)) return false;
    impl_->ready = true;
    Log::info("renderer: " + describe());
    return true;
}

std::string GlesRenderer::describe() const { return gl.version + " (" + gl.renderer + ")"; }
bool GlesRenderer::isEs() const { return gl.es; }

void GlesRenderer::setOverlay(std::vector<std::string> lines) { impl_->overlay = std::move(lines); }

const RenderCounters& GlesRenderer::counters() const { return impl_->counters; }

void GlesRenderer::finish() {
    if (impl_->ready) gl.Finish();
}

void GlesRenderer::releaseUnused() { impl_->cache.sweep(); }

bool GlesRenderer::qualityIsAuto() const { return impl_->autoQuality; }

void GlesRenderer::setMeasuredQuality(const std::string& level) {
    bool known = false;
    for (const QualityLevel& l : kQualities) known = known || level == l.name;
    if (!known || level == impl_->measured) return;
    impl_->measured = level;
    if (impl_->autoQuality) impl_->readStyle();
}

const char* GlesRenderer::quality() const { return impl_->level; }

bool GlesRenderer::softwareRasteriser() const {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (gl.renderer.find(name) != std::string::npos) return true;
    return false;
}

void GlesRenderer::render(int windowWidth, int windowHeight, int renderWidth, int renderHeight) {
    Impl& m = *impl_;
    if (!m.ready) return;
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    renderWidth = std::clamp(renderWidth, 1, windowWidth);
    renderHeight = std::clamp(renderHeight, 1, windowHeight);
    ++m.frame;
    m.cache.beginFrame(m.frame);
    m.counters = {};
    const bool wantScaled = renderWidth != windowWidth || renderHeight != windowHeight;
    // A multisampled frame is resolved into the plain target (of the same size, as a resolving blit
    // needs), which then goes to the window as a scaled frame does.
    bool multi = m.msaa > 0;
    if (multi) {
        const bool ok = m.msaaTarget.ensure(renderWidth, renderHeight, m.msaa) && m.ensureTarget(renderWidth, renderHeight);
        if (!ok) {
            if (!m.warnedMsaa) Log::warning("renderer: cannot draw multisampled; drawing without");
            m.warnedMsaa = true;
            m.msaa = 0;
            m.msaaTarget.release();
            multi = false;
        }
    }
    // A quality may shade fewer pixels for the 3D scene (the rasteriser's cost is per pixel); the HUD
    // is then drawn over the enlarged scene at the window's own size, so its text stays sharp. Not
    // where the game already asked for a lower resolution, nor with multisampling.
    const bool sceneOnly = !multi && !wantScaled && m.sceneScale < 1.0f &&
                           m.ensureTarget(std::max(1, int(float(windowWidth) * m.sceneScale)),
                                          std::max(1, int(float(windowHeight) * m.sceneScale)));
    if (sceneOnly) renderWidth = m.scaledTarget.width, renderHeight = m.scaledTarget.height;
    const bool scaled = multi || sceneOnly || (wantScaled && m.ensureTarget(renderWidth, renderHeight));
    if (!scaled) renderWidth = windowWidth, renderHeight = windowHeight;
    gl.BindFramebuffer(GL_FRAMEBUFFER, multi ? m.msaaTarget.fbo : scaled ? m.scaledTarget.fbo : 0);
    gl.Viewport(0, 0, renderWidth, renderHeight);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    // Whatever no camera covers is black, as on a phone.
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    PassCounters pc;
    m.scene.draw(m.cache, renderWidth, renderHeight, pc);
    Mat4 vp;
    Vec4 viewport;
    const bool haveMain = m.scene.mainViewProjection(vp, viewport);
    if (sceneOnly) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m.scaledTarget.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, renderWidth, renderHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, windowWidth, windowHeight);
        // Marks over the world (names, arrows) follow the scene into the window's pixels.
        const float sx = float(windowWidth) / float(renderWidth), sy = float(windowHeight) / float(renderHeight);
        viewport = Vec4(viewport.x * sx, viewport.y * sy, viewport.z * sx, viewport.w * sy);
        m.counters.uiDrawCalls = m.ui.draw(m.cache, windowWidth, windowHeight, haveMain ? &vp : nullptr, viewport,
                                           m.overlay, m.frame);
    } else {
        m.counters.uiDrawCalls = m.ui.draw(m.cache, renderWidth, renderHeight, haveMain ? &vp : nullptr, viewport,
                                           m.overlay, m.frame);
    }
    if (multi) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m.msaaTarget.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, m.scaledTarget.fbo);
        gl.BlitFramebuffer(0, 0, renderWidth, renderHeight, 0, 0, renderWidth, renderHeight, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    }
    if (scaled && !sceneOnly) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m.scaledTarget.fbo);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, renderWidth, renderHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                           wantScaled ? GL_LINEAR : GL_NEAREST);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m.counters.drawCalls = pc.drawCalls + m.counters.uiDrawCalls;
    m.counters.shadowDrawCalls = pc.shadowDrawCalls;
    m.counters.objects = pc.instances;
    m.counters.culled = pc.culled;
    m.counters.triangles = pc.triangles;
    m.counters.textureBytes = m.cache.textureBytes();
    m.counters.textBytes = m.ui.text().bytes();
    m.counters.samples = multi ? m.msaa : 1;
    // A swap flushes too, but not on every driver (a pbuffer's swap does nothing, and unflushed
    // frames would pile up in a software rasteriser).
    gl.Flush();
    m.lastWidth = windowWidth;
    m.lastHeight = windowHeight;
    if (m.frame % 600 == 0) m.cache.sweep();
}

bool GlesRenderer::readPixels(RgbaImage& out) const {
    const Impl& m = *impl_;
    if (!m.ready || m.lastWidth <= 0) return false;
    out.width = m.lastWidth;
    out.height = m.lastHeight;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // GL counts rows from the bottom; pictures from the top.
    const size_t row = size_t(out.width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < out.height / 2; ++y) {
        uint8_t* a = &out.pixels[size_t(y) * row];
        uint8_t* b = &out.pixels[size_t(out.height - 1 - y) * row];
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;   // the window is opaque
    return true;
}

} // namespace engine
