/*
 * Holds an image on the CPU as four bytes per pixel, and fills, edits, resizes, copies and
 * generates such images. RGB24 images use the same four-byte layout with alpha held at 255, so the
 * offset arithmetic is the same for both formats. Every change to the pixels raises version_,
 * which lets a user of the texture notice that its copy is out of date. The pattern makers start
 * from create() with the first colour and paint the second through setPixel().
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {
namespace {

// Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 and is stored as 128.
uint8_t toByte(float v) {
    if (!(v > 0)) return 0;   // also NaN
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

// Maps any index into 0..n-1. With n = 4, Clamp turns -1 into 0 and 5 into 3, while Repeat turns
// them into 3 and 1.
int wrapIndex(int i, int n, TextureWrap w) {
    if (w == TextureWrap::Clamp) return std::clamp(i, 0, n - 1);
    const int r = i % n;
    // In C++ the remainder takes the sign of i, so a negative one has to be moved up by n.
    return r < 0 ? r + n : r;
}

// The pattern makers divide by the cell size, so 0 must not get through; a bad size costs a
// warning, not the texture.
int checkedCell(const char* maker, int cell) {
    if (cell >= 1) return cell;
    Log::warning(std::string("Texture::") + maker + ": a cell of " + std::to_string(cell) + " pixels; using 1");
    return 1;
}

// A well-mixed 32-bit hash of a lattice point (deterministic on every machine).
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, which is what makes the result repeatable; negative
    // coordinates arrive already converted to unsigned.
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, and divides by 2^24 - 1, so the result
// covers 0 to 1 with both ends included.
float lattice(int x, int y, uint32_t seed) { return float(hash(uint32_t(x), uint32_t(y), seed) >> 8) / 16777215.0f; }

} // namespace

std::shared_ptr<Texture> Texture::create(int width, int height, const Color& fillColor, std::string name) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        Log::error("Texture \"" + name + "\": " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not a texture size (1 to " + std::to_string(kMaxSize) + " per side)");
        return nullptr;
    }
    auto t = std::shared_ptr<Texture>(new Texture(width, height));
    t->name = std::move(name);
    t->fill(fillColor);
    return t;
}

bool Texture::cpuAccess(const char* what) const {
    if (readable) return true;
    Log::error("Texture \"" + name + "\": " + what + " on a texture that is not readable");
    return false;
}

Color Texture::getPixel(int x, int y) const {
    if (!cpuAccess("getPixel")) return Color::black();
    // Coordinates outside the image follow the wrap mode here, whereas setPixel() refuses them.
    // The widening to size_t comes before the multiplication so that large images do not overflow
    // an int. In an image 4 wide, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 = 36.
    const size_t i = (size_t(wrapIndex(y, height_, wrap)) * size_t(width_) + size_t(wrapIndex(x, width_, wrap))) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture::setPixel(int x, int y, const Color& c) {
    if (!cpuAccess("setPixel")) return;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        Log::warning("Texture \"" + name + "\": setPixel(" + std::to_string(x) + ", " + std::to_string(y) +
                     ") is outside the " + std::to_string(width_) + "x" + std::to_string(height_) + " image");
        return;
    }
    const size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    pixels_[i] = toByte(c.r);
    pixels_[i + 1] = toByte(c.g);
    pixels_[i + 2] = toByte(c.b);
    pixels_[i + 3] = format_ == TextureFormat::RGB24 ? 255 : toByte(c.a);
    ++version_;
}

void Texture::fill(const Color& c) {
    // Converted once, then copied to each pixel.
    const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b),
                           format_ == TextureFormat::RGB24 ? uint8_t(255) : toByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + long(i));
    ++version_;
}

bool Texture::setPixels(std::vector<uint8_t> rgba) {
    if (!cpuAccess("setPixels")) return false;
    // Four bytes per pixel are expected whatever the format: a 2x2 RGB24 image also takes 16.
    if (rgba.size() != pixels_.size()) {
        Log::warning("Texture \"" + name + "\": setPixels got " + std::to_string(rgba.size()) + " bytes for a " +
                     std::to_string(width_) + "x" + std::to_string(height_) + " image (" +
                     std::to_string(pixels_.size()) + " expected)");
        return false;
    }
    pixels_ = std::move(rgba);
    // The caller's alpha bytes are overwritten to keep RGB24 opaque.
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    ++version_;
    return true;
}

std::shared_ptr<Texture> Texture::create(int width, int height, TextureFormat format, std::string name) {
    auto t = create(width, height, Color::white(), std::move(name));
    // The format can be set after the fill because opaque white already has the alpha of 255 that
    // RGB24 needs.
    if (t) t->format_ = format;
    return t;
}

bool Texture::resize(int width, int height, TextureFormat format) {
    if (!cpuAccess("resize")) return false;
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        Log::error("Texture \"" + name + "\": resize to " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not a texture size (1 to " + std::to_string(kMaxSize) + " per side)");
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    // The old picture is not kept or scaled: every pixel becomes opaque white.
    pixels_.assign(size_t(width) * size_t(height) * 4, 255);
    ++version_;
    return true;
}

bool Texture::readPixels(const RenderTexture& source) {
    return readPixels(source, 0, 0, source.width(), source.height(), 0, 0);
}

bool Texture::readPixels(const RenderTexture& source, int srcX, int srcY, int w, int h, int destX, int destY) {
    if (!cpuAccess("readPixels")) return false;
    const Texture& src = source.colorBuffer();
    // Clip the block to both images.
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    // x0..x1 and y0..y1 are offsets within the block, not image coordinates, so one clip serves
    // both images. Copying 8 pixels from srcX -2 to destX 0 between images 16 wide gives x0 = 2
    // and x1 = 8: six pixels, read from column 0 and written from column 2.
    x0 = std::max({x0, -srcX, -destX});
    y0 = std::max({y0, -srcY, -destY});
    x1 = std::min({x1, src.width() - srcX, width_ - destX});
    y1 = std::min({y1, src.height() - srcY, height_ - destY});
    // A zero or negative w or h ends up here too.
    if (x0 >= x1 || y0 >= y1) {
        Log::warning("Texture \"" + name + "\": readPixels of " + std::to_string(w) + "x" + std::to_string(h) +
                     " at (" + std::to_string(srcX) + ", " + std::to_string(srcY) + ") from \"" + source.name +
                     "\" to (" + std::to_string(destX) + ", " + std::to_string(destY) + ") lies outside the images");
        return false;
    }
    const auto& sp = src.pixels();
    // The pixels of a row lie next to each other, so each row is one copy of this many bytes.
    const size_t run = size_t(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y) {
        const size_t from = (size_t(srcY + y) * size_t(src.width()) + size_t(srcX + x0)) * 4;
        const size_t to = (size_t(destY + y) * size_t(width_) + size_t(destX + x0)) * 4;
        std::copy(sp.begin() + long(from), sp.begin() + long(from + run), pixels_.begin() + long(to));
        if (format_ == TextureFormat::RGB24)
            for (size_t i = to + 3; i < to + run; i += 4) pixels_[i] = 255;
    }
    ++version_;
    return true;
}

std::shared_ptr<Texture> Texture::checker(int width, int height, int cell, const Color& a, const Color& b) {
    auto t = create(width, height, a, "Checker");
    if (!t) return nullptr;
    cell = checkedCell("checker", cell);
    // The image is already filled with a, so only cells whose column and row numbers add up to an
    // odd number are painted. With cell 2, pixel (2, 0) gives 1 + 0 and becomes b, while (2, 2)
    // gives 1 + 1 and stays a.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / cell + y / cell) % 2) t->setPixel(x, y, b);
    return t;
}

std::shared_ptr<Texture> Texture::stripes(int width, int height, int stripe, const Color& a, const Color& b,
                                          bool vertical) {
    auto t = create(width, height, a, "Stripes");
    if (!t) return nullptr;
    stripe = checkedCell("stripes", stripe);
    // Vertical stripes are counted along x, so they stand upright; the others are counted along y.
    // The first stripe is a.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (((vertical ? x : y) / stripe) % 2) t->setPixel(x, y, b);
    return t;
}

std::shared_ptr<Texture> Texture::noise(int width, int height, int cell, uint32_t seed, const Color& a,
                                        const Color& b) {
    auto t = create(width, height, a, "Noise");
    if (!t) return nullptr;
    cell = checkedCell("noise", cell);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each pixel blends the random values at the four corners of its cell. Neighbouring
            // cells share corners, so the pattern runs on across their borders.
            const int cx = x / cell, cy = y / cell;
            // The position within the cell, from 0 up to but not including 1. For x = 5 and cell
            // 4, fx is 0.25, which the smoothstep turns into 0.15625. With cell 1 it is 0
            // everywhere, so each pixel shows its own lattice value.
            float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
            fx = fx * fx * (3 - 2 * fx);   // smoothstep: no creases at the lattice lines
            fy = fy * fy * (3 - 2 * fy);
            // The upper edge is cy + 1 because rows count upwards from the bottom; fy then blends
            // from bottom to top.
            const float top = lerp(lattice(cx, cy + 1, seed), lattice(cx + 1, cy + 1, seed), fx);
            const float bottom = lerp(lattice(cx, cy, seed), lattice(cx + 1, cy, seed), fx);
            t->setPixel(x, y, Color::lerp(a, b, lerp(bottom, top, fy)));
        }
    return t;
}

} // namespace engine
