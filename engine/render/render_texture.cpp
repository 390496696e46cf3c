/*
 * Wraps a single Texture as a render target: create() makes the texture, and size, clearing and
 * version are all forwarded to it.
 */
#include "engine/render/render_texture.hpp"

#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

namespace engine {

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, std::string name) {
    // The same range as in Texture::create, tested first so that the error names the render target
    // and color_ is never left null.
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize) {
        Log::error("RenderTexture \"" + name + "\": " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not a texture size (1 to " + std::to_string(Texture::kMaxSize) + " per side)");
        return nullptr;
    }
    auto rt = std::shared_ptr<RenderTexture>(new RenderTexture());
    rt->color_ = Texture::create(width, height, Color(0, 0, 0, 0), name);
    // Clamped so that sampling past an edge does not bring in the opposite side.
    rt->color_->wrap = TextureWrap::Clamp;
    rt->name = std::move(name);
    return rt;
}

int RenderTexture::width() const { return color_->width(); }
int RenderTexture::height() const { return color_->height(); }
void RenderTexture::clear(const Color& c) { color_->fill(c); }
uint64_t RenderTexture::version() const { return color_->version(); }

} // namespace engine
