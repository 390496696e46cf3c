#pragma once
// Text images on the GPU: rasterised once (text_raster.hpp), kept as a texture whose red channel is the
// glyph coverage and green the outline's, and dropped when not used for a while. Internal to
// engine/render/gles.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/gles/gl_resources.hpp"
#include "engine/render/gles/text_raster.hpp"

namespace engine::gles {

struct TextImage {
    GpuTexture texture;
    int width = 0, height = 0;   // pixels, outline included
    int padding = 0;             // the outline's width around the glyphs on every side
    int64_t lastUsed = 0;
};

class TextCache {
public:
    bool init(const std::string& fontDir, std::string& err);
    bool ready() const { return raster_.ready(); }

    // The image for `key`, made on first use; null for empty text or when no font is open.
    const TextImage* get(const TextKey& key, int64_t frame);
    // Drops images unused for `maxAge` frames, then the oldest while over the byte budget.
    void trim(int64_t frame, int64_t maxAge = 600);
    size_t bytes() const { return bytes_; }
    size_t count() const { return entries_.size(); }

    static constexpr size_t kByteBudget = 24u << 20;

private:
    struct KeyHash {
        size_t operator()(const TextKey& k) const;
    };
    TextRasterizer raster_;
    std::unordered_map<TextKey, std::unique_ptr<TextImage>, KeyHash> entries_;
    size_t bytes_ = 0;
};

} // namespace engine::gles
