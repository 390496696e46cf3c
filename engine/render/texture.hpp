#pragma once
// An RGBA8 image. Row 0 is the bottom row, so pixel (x, y) is where uv (x / width, y / height) samples and
// the backend uploads the rows as they are. Every write bumps version() so the backend knows to upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class TextureWrap { Repeat, Clamp };
enum class TextureFilter { Point, Bilinear };
// RGB24 keeps no transparency: every pixel written to it is opaque.
enum class TextureFormat { RGBA32, RGB24 };

class RenderTexture;

class Texture final : public Asset {
public:
    static constexpr const char* kAssetType = "Texture";
    const char* assetType() const override { return kAssetType; }
    static constexpr int kMaxSize = 8192;

    // Null, with an error naming the size, unless 1 ≤ width, height ≤ kMaxSize.
    static std::shared_ptr<Texture> create(int width, int height, const Color& fill = Color::white(),
                                           std::string name = {});
    // Same, in `format` (white, opaque).
    static std::shared_ptr<Texture> create(int width, int height, TextureFormat format, std::string name = {});

    std::string name;
    TextureWrap wrap = TextureWrap::Repeat;
    TextureFilter filter = TextureFilter::Bilinear;
    // Whether the game may read and write the pixels on the CPU; an unreadable texture refuses both with
    // an error (the backend may drop the CPU copy of such textures once uploaded).
    bool readable = true;

    TextureFormat format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }   // width × height × RGBA

    // Coordinates outside the image wrap or clamp by `wrap`.
    Color getPixel(int x, int y) const;
    // A write outside the image is refused with a warning. Channels are clamped to 0..1.
    void setPixel(int x, int y, const Color& c);
    void fill(const Color& c);
    // Replaces all pixels; `rgba` must hold width × height × 4 bytes (else refused with a warning).
    bool setPixels(std::vector<uint8_t> rgba);
    uint64_t version() const { return version_; }

    // A new size (and format); the pixels become opaque white. Refused with an error naming the size
    // (the texture is then unchanged) unless 1 ≤ width, height ≤ kMaxSize, or when not readable.
    bool resize(int width, int height, TextureFormat format);
    bool resize(int width, int height) { return resize(width, height, format_); }
    // Copies the `w` × `h` block of `source` whose bottom-left corner is (srcX, srcY) here, with its
    // bottom-left corner at (destX, destY). The part of the block outside either image is skipped; a
    // block with no part inside both is refused with a warning. RGB24 textures take the colours opaque.
    bool readPixels(const RenderTexture& source, int srcX, int srcY, int w, int h, int destX, int destY);
    // The whole of `source` at (0, 0).
    bool readPixels(const RenderTexture& source);

    // ---- makers (deterministic) ----
    // Squares of `cell` pixels, `a` at the bottom-left.
    static std::shared_ptr<Texture> checker(int width, int height, int cell, const Color& a, const Color& b);
    // Bands `stripe` pixels wide, `a` first; vertical bands change along x, horizontal ones along y.
    static std::shared_ptr<Texture> stripes(int width, int height, int stripe, const Color& a, const Color& b,
                                            bool vertical = true);
    // Smooth value noise with features about `cell` pixels across, blending a (0) to b (1); the same seed
    // gives the same image.
    static std::shared_ptr<Texture> noise(int width, int height, int cell, uint32_t seed, const Color& a,
                                          const Color& b);

private:
    Texture(int w, int h) : width_(w), height_(h), pixels_(size_t(w) * size_t(h) * 4) {}
    bool cpuAccess(const char* what) const;
    int width_, height_;
    TextureFormat format_ = TextureFormat::RGBA32;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

} // namespace engine
