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

namespace {

// out[x] = the largest of padded[x .. x + 2r] (the row with r zeros before it), in time independent of
// r: the row is cut into blocks of the window's length, and a window spans the end of one block and
// the start of the next (van Herk / Gil-Werman).
void windowMax(const uint8_t* padded, int w, int r, std::vector<uint8_t>& fwd, std::vector<uint8_t>& back,
               uint8_t* out) {
    const int k = 2 * r + 1, n = w + 2 * r;
    fwd.resize(size_t(n));
    back.resize(size_t(n));
    for (int i = 0; i < n; ++i) fwd[size_t(i)] = i % k == 0 ? padded[i] : std::max(fwd[size_t(i - 1)], padded[i]);
    for (int i = n - 1; i >= 0; --i)
        back[size_t(i)] = i == n - 1 || (i + 1) % k == 0 ? padded[i] : std::max(back[size_t(i + 1)], padded[i]);
    for (int x = 0; x < w; ++x) out[x] = std::max(back[size_t(x)], fwd[size_t(x + k - 1)]);
}

} // namespace

void growOutline(TextCoverage& c) {
    const int w = c.width, h = c.height, pad = c.padding;
    if (w <= 0 || h <= 0 || c.pixels.size() < size_t(w) * size_t(h) * 2) return;
    if (pad <= 0) {
        for (size_t i = 0; i < c.pixels.size(); i += 2) c.pixels[i + 1] = c.pixels[i];
        return;
    }
    // The disc is a stack of rows, one per vertical offset dy, each a window of half-width r(dy) along
    // the row; dy and -dy share theirs. Each covered source row is widened once per offset and spread
    // to the rows above and below it. Growing texel by texel over the whole disc was most of the
    // first screen's text time.
    std::vector<int> halfWidth(size_t(pad) + 1);
    for (int dy = 0; dy <= pad; ++dy) {
        int r = 0;
        while ((r + 1) * (r + 1) + dy * dy <= pad * pad + pad) ++r;
        halfWidth[size_t(dy)] = r;
    }
    const size_t n = size_t(w) * size_t(h);
    std::vector<uint8_t> grown(n, 0), padded(size_t(w) + 2 * size_t(pad), 0), fwd, back;
    std::vector<uint8_t> line(static_cast<size_t>(w));
    for (int sy = 0; sy < h; ++sy) {
        bool inked = false;
        for (int x = 0; x < w; ++x) {
            const uint8_t v = c.pixels[(size_t(sy) * size_t(w) + size_t(x)) * 2];
            padded[size_t(x + pad)] = v;
            inked |= v != 0;
        }
        if (!inked) continue;
        for (int dy = 0; dy <= pad; ++dy) {
            const int r = halfWidth[size_t(dy)];
            windowMax(padded.data() + (pad - r), w, r, fwd, back, line.data());
            for (int y : {sy - dy, sy + dy}) {
                if (y < 0 || y >= h) continue;
                uint8_t* dst = grown.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x) dst[x] = std::max(dst[x], line[size_t(x)]);
                if (dy == 0) break;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) c.pixels[i * 2 + 1] = grown[i];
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

    growOutline(out);
    return true;
}

} // namespace engine::gles
