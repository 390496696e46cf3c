#pragma once
// A render target: what a camera with a target texture draws into instead of the screen. Its colour
// buffer is an ordinary CPU image (row 0 at the bottom, like Texture): a backend that draws into the
// target writes its picture back there, and code that paints on the CPU (brushes, the headless runner,
// tests) writes it directly. Texture::readPixels copies from it.
#include <memory>
#include <string>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Texture;

class RenderTexture final : public Asset {
public:
    static constexpr const char* kAssetType = "RenderTexture";
    const char* assetType() const override { return kAssetType; }

    // Null, with an error naming the size, unless 1 ≤ width, height ≤ Texture::kMaxSize. Starts clear
    // (transparent black).
    static std::shared_ptr<RenderTexture> create(int width, int height, std::string name = {});

    std::string name;
    int width() const;
    int height() const;

    // The picture as it stands; never null.
    Texture& colorBuffer() const { return *color_; }
    // The same picture as a texture asset, for a sprite or material that shows what the camera drew.
    std::shared_ptr<Texture> colorTexture() const { return color_; }
    void clear(const Color& c);
    // Bumped whenever the picture changes (backends and CPU writes through the colour buffer).
    uint64_t version() const;

private:
    RenderTexture() = default;
    std::shared_ptr<Texture> color_;
};

} // namespace engine
