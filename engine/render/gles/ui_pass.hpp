#pragma once
// The UI part of a frame: every shown canvas, bottom first, its images (plain, sliced, filled) and texts,
// then the statistics overlay. Internal to engine/render/gles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gles/gpu_cache.hpp"
#include "engine/render/gles/text_cache.hpp"
#include "engine/render/gles/ui_painter.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {
class Canvas;
class Image;
class Text;
struct UiElement;
} // namespace engine

namespace engine::gles {

class UiPass {
public:
    bool init(std::string& err);
    // Draws into the bound framebuffer of `width` × `height`. `worldViewProj`/`worldViewport` place
    // world-space canvases (null: they are not drawn). Returns the draw calls made.
    int draw(GpuCache& cache, int width, int height, const Mat4* worldViewProj, const Vec4& worldViewport,
             const std::vector<std::string>& overlay, int64_t frame);

    TextCache& text() { return text_; }

private:
    // Maps a point of the element's local rectangle to screen pixels.
    struct Placement {
        Vec2 ll, ul, lr;     // screen pixels of the rectangle's corners
        UiRect rect;         // the local rectangle the corners belong to
        Vec2 toScreen(Vec2 local) const {
            const Vec2 f = (local - rect.min) / glm::max(rect.size(), Vec2(1e-6f));
            return ll + f.x * (lr - ll) + f.y * (ul - ll);
        }
    };
    void drawImage(const Image& img, const UiElement& e, const Placement& pl, GpuCache& cache);
    void drawText(const Text& txt, const UiElement& e, const Placement& pl, float pxPerUnit, int64_t frame);
    void drawOverlay(const std::vector<std::string>& lines, int width, int64_t frame);

    UiPainter painter_;
    TextCache text_;
    bool textWarned_ = false;
};

} // namespace engine::gles
