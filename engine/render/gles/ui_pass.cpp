/*
 * Walks the shown canvases and turns their elements into textured shapes in screen pixels. For
 * each canvas draw() builds a mapping from canvas space to the screen and fixes each element's
 * corners in a Placement; drawImage() and drawText() then lay out in the element's local rectangle
 * and let the Placement map the result. All shapes go to painter_ between its begin() and end(),
 * so elements cover those before them and the overlay lies on top. Text images come from text_,
 * requested with the frame number and trimmed once at the end of a draw.
 */
#include "engine/render/gles/ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/gles/ui_geometry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::gles {

bool UiPass::init(std::string& err) {
    if (!painter_.init(err)) return false;
    // The setting is defined before getString() reads it below.
    Settings::current().define("render.fontDir", Value(std::string("/usr/share/fonts/truetype/dejavu")),
                           "folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf");
    // A font failure is logged but does not fail init(): images still draw, and drawText() returns
    // early while text_ is not ready.
    std::string fontErr;
    if (!text_.init(Settings::current().getString("render.fontDir"), fontErr))
        Log::warning("renderer: text is not drawn: " + fontErr);
    return true;
}

int UiPass::draw(GpuCache& cache, int width, int height, const Mat4* worldViewProj, const Vec4& worldViewport,
                 const std::vector<std::string>& overlay, int64_t frame) {
    painter_.begin(width, height);
    // The painter maps pixels of the whole framebuffer, so the viewport must cover it;
    // worldViewport enters just the arithmetic of toScreen below.
    gl.Viewport(0, 0, width, height);
    for (Canvas* canvas : Canvas::shownCanvases()) {
        const bool world = canvas->renderMode == CanvasRenderMode::WorldSpace;
        if (world && !worldViewProj) continue;
        const float s = canvas->scaleFactor();
        // Canvas space to screen pixels (top-left origin).
        Mat4 canvasToWorld(1.0f);
        if (world) {
            // Canvas points are shifted by the rectangle's minimum before the world transform: for
            // a 100 by 50 canvas with a centred pivot that is (-50, -25), so (0, 0) lands on the
            // lower-left corner.
            Vec2 lo(0.0f);
            if (const auto* rt = canvas->getComponent<RectTransform>()) lo = rt->rect().min;
            canvasToWorld = canvas->transform().localToWorldMatrix() * glm::translate(Mat4(1.0f), Vec3(lo, 0.0f));
        }
        // toScreen reports a point it cannot project through this flag, not through its result, so
        // the flag is cleared before each element and read after its corners.
        bool behind = false;
        auto toScreen = [&](Vec2 c) -> Vec2 {
            // Canvas y points up and screen y down: with scale 2 and height 600, (100, 50) becomes
            // (200, 500).
            if (!world) return {c.x * s, float(height) - c.y * s};
            const Vec4 clip = *worldViewProj * (canvasToWorld * Vec4(c, 0.0f, 1.0f));
            // At or behind the camera plane the division by w would blow up or mirror the point.
            if (clip.w <= 1e-5f) {
                behind = true;
                return Vec2(0.0f);
            }
            const Vec2 ndc = Vec2(clip) / clip.w;
            // Takes -1..1 to the world viewport, whose origin is bottom-left; the return line then
            // turns y over.
            const float x = worldViewport.x + (ndc.x * 0.5f + 0.5f) * worldViewport.z;
            const float y = worldViewport.y + (ndc.y * 0.5f + 0.5f) * worldViewport.w;
            return {x, float(height) - y};
        };
        for (const UiElement& e : canvas->elements()) {
            if (!e.graphic) continue;
            behind = false;
            Placement pl;
            // Three corners are enough, as Placement derives other points from the two edges that
            // leave the lower-left one.
            pl.ll = toScreen(e.corners[0]);
            pl.ul = toScreen(e.corners[1]);
            pl.lr = toScreen(e.corners[3]);
            // One tested corner behind the camera drops the whole element; it is not cut at the
            // plane.
            if (behind) continue;
            // Without a RectTransform, a local rectangle starting at zero is made from the lengths
            // of the two edges.
            if (const RectTransform* rt = e.graphic->rectTransform()) pl.rect = rt->rect();
            else pl.rect = {Vec2(0.0f), Vec2(glm::length(e.corners[3] - e.corners[0]), glm::length(e.corners[1] - e.corners[0]))};
            // A scissor box is aligned to the screen axes, so clips are applied just on canvases
            // that are not in world space.
            if (e.clipped && !world) {
                const Vec2 a = toScreen(e.clip.min), b = toScreen(e.clip.max);
                // The y flip swaps which corner is lower, hence min and max. Rounding outwards
                // keeps partly covered pixels: 10.3 to 20.2 becomes 10 to 21, a width of 11.
                const int x0 = int(std::floor(std::min(a.x, b.x))), y0 = int(std::floor(std::min(a.y, b.y)));
                const int x1 = int(std::ceil(std::max(a.x, b.x))), y1 = int(std::ceil(std::max(a.y, b.y)));
                painter_.setClip(ScissorRect{x0, y0, x1 - x0, y1 - y0});
            } else {
                // The painter keeps a clip until it is replaced, so the previous element's must be
                // cleared.
                painter_.setClip(std::nullopt);
            }
            // World-space text is rasterised at one pixel per canvas unit, and the Placement then
            // scales the finished image.
            if (const auto* img = dynamic_cast<const Image*>(e.graphic)) drawImage(*img, e, pl, cache);
            else if (const auto* txt = dynamic_cast<const Text*>(e.graphic)) drawText(*txt, e, pl, world ? 1.0f : s, frame);
        }
    }
    painter_.setClip(std::nullopt);
    if (!overlay.empty()) drawOverlay(overlay, width, frame);
    // Runs after the last text request of the frame. Batches hold texture names alone, so the
    // images used in this frame must still exist when end() draws.
    text_.trim(frame);
    return painter_.end();
}

void UiPass::drawImage(const Image& img, const UiElement& e, const Placement& pl, GpuCache& cache) {
    const Color color = e.drawColor();
    if (color.a <= 0.0f) return;
    // Stays 0 when there is no sprite or usable texture, and the painter then fills the shape with
    // the plain colour.
    GLuint tex = 0;
    Vec2 uvMin(0.0f), uvMax(1.0f);
    Vec2 texSize(1.0f);
    const Sprite* sprite = img.sprite.get();
    if (sprite) {
        if (auto t = std::dynamic_pointer_cast<Texture>(sprite->texture)) {
            tex = cache.texture(t);
            texSize = Vec2(float(t->width()), float(t->height()));
            // An empty sprite rectangle means the whole texture. Otherwise pixels become
            // fractions: 64 to 128 of a width of 256 gives 0.25 to 0.5.
            if (sprite->rect.width() > 0 && sprite->rect.height() > 0) {
                // Sprite rectangles count from the bottom-left pixel, as the texture's rows do.
                uvMin = sprite->rect.min / texSize;
                uvMax = sprite->rect.max / texSize;
            }
        }
    }
    painter_.setTexture(tex);
    // The drawn rectangle (preserveAspect may shrink it) in local units.
    const UiRect dr = img.getComponent<RectTransform>() ? img.drawRect() : pl.rect;
    // Both helpers take fractions of the drawn rectangle, so a shape's position and its texture
    // coordinate come from the same point. The mapping still goes through pl, even when dr is
    // smaller than pl.rect.
    auto at = [&](Vec2 f) { return pl.toScreen(dr.min + f * dr.size()); };
    auto uvAt = [&](Vec2 f) { return uvMin + f * (uvMax - uvMin); };

    // A sliced image without a texture falls through to the plain quad at the end.
    if (img.type == ImageType::Sliced && sprite && tex) {
        const Vec4 b = sprite->border;
        // The border is ordered left, bottom, right, top, so x and z divide by the width, y and w
        // by the height. The same numbers serve as local units in nineSlice(), so a 12-pixel
        // border is 12 units wide.
        const Vec4 uvB(b.x / texSize.x, b.y / texSize.y, b.z / texSize.x, b.w / texSize.y);
        const NineSlice ns = nineSlice(dr.size(), b, uvMin, uvMax, uvB);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const Vec2 f0(ns.x[x], ns.y[y]), f1(ns.x[x + 1], ns.y[y + 1]);
                // Cells without area are skipped: with width 20 and borders of 15 and 15, both
                // shrink to 10, the grid is 0, 0.5, 0.5, 1 and the middle column vanishes.
                if (f1.x <= f0.x || f1.y <= f0.y) continue;
                const Vec2 p[4] = {at(f0), at({f0.x, f1.y}), at(f1), at({f1.x, f0.y})};
                const Vec2 uv[4] = {{ns.u[x], ns.v[y]}, {ns.u[x], ns.v[y + 1]}, {ns.u[x + 1], ns.v[y + 1]}, {ns.u[x + 1], ns.v[y]}};
                painter_.quad(p, uv, color);
            }
        return;
    }
    if (img.type == ImageType::Filled) {
        const auto tris = fillTriangles(img.fillMethod, img.fillOrigin, img.fillClockwise, img.fillAmount());
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vec2 p[3] = {at(tris[i]), at(tris[i + 1]), at(tris[i + 2])};
            const Vec2 uv[3] = {uvAt(tris[i]), uvAt(tris[i + 1]), uvAt(tris[i + 2])};
            painter_.triangle(p, uv, color);
        }
        return;
    }
    const Vec2 p[4] = {at({0, 0}), at({0, 1}), at({1, 1}), at({1, 0})};
    const Vec2 uv[4] = {uvAt({0, 0}), uvAt({0, 1}), uvAt({1, 1}), uvAt({1, 0})};
    painter_.quad(p, uv, color);
}

void UiPass::drawText(const Text& txt, const UiElement& e, const Placement& pl, float pxPerUnit, int64_t frame) {
    if (txt.text.empty()) return;
    const Color fill = e.drawColor();
    if (fill.a <= 0.0f) return;
    if (!text_.ready()) return;
    // Rasterised at the canvas scale, not the element's own: a panel that grows in does not make a
    // new image every frame of its tween.
    TextKey key;
    key.text = txt.text;
    // A font size of 20 at 1.5 pixels per unit gives 30; the lower bound keeps tiny scales from
    // asking for size 0.
    key.pixelSize = std::max(1, int(std::lround(float(txt.fontSize) * pxPerUnit)));
    key.bold = txt.bold;
    // An enabled outline keeps at least one pixel, since 0 stands for no outline.
    key.outlinePx = txt.outline ? std::max(1, int(std::lround(txt.outlineWidth * pxPerUnit))) : 0;
    // Rounded down so that lines do not wrap a pixel past the rectangle; 0 is also the value for
    // text that does not wrap.
    key.wrapPx = txt.wrap ? std::max(0, int(std::floor(pl.rect.width() * pxPerUnit))) : 0;
    const Vec2 a = txt.alignmentPoint();
    key.align = a.x < 0.25f ? 0 : a.x < 0.75f ? 1 : 2;
    const TextImage* im = text_.get(key, frame);
    if (!im) return;
    // Block size in local units (the glyphs, without the outline's margin).
    const float pad = float(im->padding) / pxPerUnit;
    // An image 110 pixels wide with padding 5 holds 100 pixels of glyphs, which is 50 units at 2
    // pixels per unit.
    const Vec2 block(float(im->width - 2 * im->padding) / pxPerUnit, float(im->height - 2 * im->padding) / pxPerUnit);
    const UiRect& r = pl.rect;
    // The alignment point shares out the free space: a 50-unit block in a 200-unit rectangle
    // starts at 75 when centred. Free space may be negative, and centred text then sticks out on
    // both sides.
    const Vec2 lo(r.min.x + a.x * (r.width() - block.x), r.min.y + a.y * (r.height() - block.y));
    const Vec2 l0 = lo - Vec2(pad), l1 = lo + block + Vec2(pad);
    Vec2 p[4] = {pl.toScreen(l0), pl.toScreen({l0.x, l1.y}), pl.toScreen(l1), pl.toScreen({l1.x, l0.y})};
    // Unrotated and at its own size: put the image on whole pixels so the glyphs stay sharp.
    const Vec2 ex = p[3] - p[0], ey = p[0] - p[1];
    if (std::abs(ex.y) < 1e-3f && std::abs(ey.x) < 1e-3f && std::abs(ex.x - float(im->width)) < 0.5f &&
        std::abs(ey.y - float(im->height)) < 0.5f) {
        // Rounding one corner and rebuilding the others from the image size gives one texel per
        // pixel; rounding each corner separately could change the size.
        const Vec2 tl(std::round(p[1].x), std::round(p[1].y));
        const Vec2 sz(float(im->width), float(im->height));
        p[0] = {tl.x, tl.y + sz.y};
        p[1] = tl;
        p[2] = {tl.x + sz.x, tl.y};
        p[3] = tl + sz;
    }
    // Here v is 0 at the upper corners, the reverse of the sprite coordinates in drawImage().
    const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    Color outline = txt.outlineColor;
    // outlineColor is the text's own setting, so the element's alpha is applied here for the
    // outline to fade with it.
    outline.a *= e.alpha * (txt.outline ? 1.0f : 0.0f);
    painter_.setTexture(im->texture.id());
    painter_.textQuad(p, uv, fill, outline);
}

void UiPass::drawOverlay(const std::vector<std::string>& lines, int width, int64_t frame) {
    // A width of 1280 gives 16 pixels and 1920 gives 24.
    const int px = std::clamp(width / 80, 12, 28);
    const float lineH = float(px) * 1.25f;
    float w = 0;
    std::vector<const TextImage*> images;
    for (const std::string& l : lines) {
        TextKey k;
        k.text = l;
        k.pixelSize = px;
        k.outlinePx = 1;
        const TextImage* im = text_.get(k, frame);
        // Failed lines are stored as null so that the others keep their row.
        images.push_back(im);
        if (im) w = std::max(w, float(im->width));
    }
    // The box must be drawn before the text it lies under, yet needs the widest line, hence the
    // two loops. It starts at x 4 and the text at 10, and the extra 12 leaves 6 pixels on each
    // side.
    painter_.rect({4, 4}, {w + 12, lineH * float(lines.size()) + 8}, Color(0, 0, 0, 0.55f));
    for (size_t i = 0; i < images.size(); ++i) {
        const TextImage* im = images[i];
        if (!im) continue;
        const Vec2 tl(10, 8 + lineH * float(i));
        const Vec2 p[4] = {{tl.x, tl.y + float(im->height)}, tl, {tl.x + float(im->width), tl.y},
                           {tl.x + float(im->width), tl.y + float(im->height)}};
        const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        painter_.setTexture(im->texture.id());
        painter_.textQuad(p, uv, Color(1, 1, 0.6f, 1), Color(0, 0, 0, 1));
    }
}

} // namespace engine::gles
