/*
 * Keeps one texture for each distinct text and style: get() returns the stored image or
 * rasterises, uploads and stores a new one, stamped with the caller's frame number. trim() removes
 * images by that stamp, so both need the same frame counter. A returned pointer holds until trim()
 * drops its image.
 */
#include "engine/render/gles/text_cache.hpp"

#include <algorithm>
#include <functional>

namespace engine::gles {

size_t TextCache::KeyHash::operator()(const TextKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    // Multiplying before each xor makes the order count, so outline 2 with wrap 0 and outline 0
    // with wrap 2 hash differently.
    for (int v : {k.pixelSize, int(k.bold), k.outlinePx, k.wrapPx, k.align}) h = h * 1000003u ^ size_t(v);
    return h;
}

bool TextCache::init(const std::string& fontDir, std::string& err) { return raster_.init(fontDir, err); }

const TextImage* TextCache::get(const TextKey& key, int64_t frame) {
    if (key.text.empty() || !ready()) return nullptr;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second->lastUsed = frame;
        return it->second.get();
    }
    TextCoverage cov;
    // A failure stores nothing, so the next call with this key tries again.
    if (!raster_.rasterize(key, cov)) return nullptr;
    // The coverage pairs (glyph, outline) go up as they are: the shader reads red and green only, and a
    // two-channel texture is half the driver's copy of an RGBA one.
    auto img = std::make_unique<TextImage>();
    img->texture.upload2d(cov.width, cov.height, cov.pixels.data(), TextureFilter::Linear, TextureWrap::Clamp,
                          GpuTexture::Texels::RG8);
    img->width = cov.width;
    img->height = cov.height;
    img->padding = cov.padding;
    img->lastUsed = frame;
    bytes_ += img->texture.bytes();
    return entries_.emplace(key, std::move(img)).first->second.get();
}

// With a maxAge of 600, an image last used in frame 100 survives frame 700 and goes in frame 701.
void TextCache::trim(int64_t frame, int64_t maxAge) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame - it->second->lastUsed > maxAge) {
            bytes_ -= it->second->texture.bytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    while (bytes_ > kByteBudget && !entries_.empty()) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                       [](auto& a, auto& b) { return a.second->lastUsed < b.second->lastUsed; });
        if (oldest->second->lastUsed >= frame) break;   // everything is on screen now
        bytes_ -= oldest->second->texture.bytes();
        entries_.erase(oldest);
    }
}

} // namespace engine::gles
