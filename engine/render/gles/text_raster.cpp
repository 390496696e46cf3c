#include "engine/render/gles/text_raster.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

namespace engine::gles {

TextRasterizer::~TextRasterizer() {
    for (Face& f : faces_)
        if (f.font) TTF_CloseFont(f.font);
    if (ttfStarted_) TTF_Quit();
}

bool TextRasterizer::init(const std::string& fontDir, std::string& err) {
    namespace fs = std::filesystem;
    const fs::path regular = fs::path(fontDir) / "DejaVuSans.ttf";
    const fs::path bold = fs::path(fontDir) / "DejaVuSans-Bold.ttf";
    if (!fs::exists(regular)) {
        err = "no font at " + regular.string() + " (install fonts-dejavu-core)";
        return false;
    }
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            err = std::string("SDL2_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    regular_ = regular.string();
    bold_ = fs::exists(bold) ? bold.string() : regular_;
    return true;
}

TTF_Font* TextRasterizer::font(int pixelSize, bool bold) {
    Face& face = faces_[bold ? 1 : 0];
    if (face.font && face.size == pixelSize) return face.font;
    // At the default 72 dpi a point is a pixel. A new size flushes the face's glyph cache; text is
    // rasterised once per string, so that costs little.
    if (face.font && TTF_SetFontSize(face.font, pixelSize) != 0) {
        TTF_CloseFont(face.font);
        face = {};
    }
    if (!face.font) {
        face.font = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
        if (!face.font) return nullptr;
        TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    }
    face.size = pixelSize;
    return face.font;
}

bool TextRasterizer::rasterize(const TextKey& key, TextCoverage& out) {
    out = {};
    if (!ready() || key.text.empty()) return false;
    TTF_Font* f = font(std::clamp(key.pixelSize, 2, 512), key.bold);
    if (!f) return false;
    TTF_SetFontWrappedAlign(f, key.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                               : key.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color white{255, 255, 255, 255};
    // The wrapped renderer also honours line breaks; a width of 0 wraps only there.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white, Uint32(std::max(key.wrapPx, 0)));
    if (!s) return false;
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(s);
        return false;
    }
    const int pad = std::clamp(key.outlinePx, 0, 32);
    out.padding = pad;
    out.width = argb->w + 2 * pad;
    out.height = argb->h + 2 * pad;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 2, 0);
    SDL_LockSurface(argb);
    const auto* base = static_cast<const uint8_t*>(argb->pixels);
    // Only the coverage matters: alpha, wherever the format keeps it.
    const Uint8 ashift = argb->format->Ashift;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(argb->pitch));
        for (int x = 0; x < argb->w; ++x)
            out.pixels[(size_t(y + pad) * size_t(out.width) + size_t(x + pad)) * 2] = uint8_t(row[x] >> ashift);
    }
    SDL_UnlockSurface(argb);
    if (argb != s) SDL_FreeSurface(argb);
    SDL_FreeSurface(s);

    // The outline: the coverage grown by a disc of the outline's radius.
    if (pad > 0) {
        std::vector<std::pair<int, int>> disc;
        for (int dy = -pad; dy <= pad; ++dy)
            for (int dx = -pad; dx <= pad; ++dx)
                if (dx * dx + dy * dy <= pad * pad + pad) disc.emplace_back(dx, dy);
        const int w = out.width, h = out.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t m = 0;
                for (auto [dx, dy] : disc) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    m = std::max(m, out.pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 2]);
                    if (m == 255) break;
                }
                out.pixels[(size_t(y) * size_t(w) + size_t(x)) * 2 + 1] = m;
            }
    } else {
        for (size_t i = 0; i < out.pixels.size(); i += 2) out.pixels[i + 1] = out.pixels[i];
    }
    return true;
}

} // namespace engine::gles
