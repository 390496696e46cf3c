// PNG reading and writing through stb (Debian's libstb holds the implementations).
#include "engine/render/gles/gles_renderer.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/render/texture.hpp"

namespace engine {

// The size check comes first because stb reads width * height * 4 bytes from the pointer on trust.
// Rows are packed without padding, hence the stride of width * 4, and they go out in the order the
// image holds them.
bool writePng(const std::string& path, const RgbaImage& image, std::string& err) {
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        err = "the picture is empty or its pixels do not match its size";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        err = "cannot write " + path;
        return false;
    }
    return true;
}

bool readPng(const std::string& path, RgbaImage& out, std::string& err) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb hand back four channels whatever the PNG holds, so the byte
    // count below is w * h * 4; `n` receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        err = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read");
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

std::shared_ptr<Texture> loadPngTexture(const std::string& path, std::string& err) {
    RgbaImage img;
    if (!readPng(path, img, err)) return nullptr;
    auto tex = Texture::create(img.width, img.height, Color::white(), path);
    if (!tex) {
        err = path + ": " + std::to_string(img.width) + "x" + std::to_string(img.height) + " is not a texture size";
        return nullptr;
    }
    const size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> flipped(img.pixels.size());
    // stb gives the top row first while the texture takes the bottom row first: with a height of
    // 4, row 0 lands in row 3.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&flipped[size_t(img.height - 1 - y) * row], &img.pixels[size_t(y) * row], row);
    tex->setPixels(std::move(flipped));
    tex->path = path;
    return tex;
}

} // namespace engine
