#pragma once
// Text laid out and rasterised by SDL2_ttf with DejaVu Sans (UTF-8, wrapped to a width, lines aligned),
// as coverage: per pixel the glyphs' coverage and the coverage of an outline grown around them, so one
// picture serves any fill and outline colour. No GL here.
#include <cstdint>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine::gles {

struct TextKey {
    std::string text;
    int pixelSize = 16;
    bool bold = false;
    int outlinePx = 0;
    int wrapPx = 0;      // 0: no wrapping (line breaks only)
    int align = 0;       // lines: 0 left, 1 centre, 2 right
    bool operator==(const TextKey&) const = default;
};

// Two bytes per pixel (fill, outline), rows top first.
struct TextCoverage {
    int width = 0, height = 0, padding = 0;   // padding: the outline's margin on every side
    std::vector<uint8_t> pixels;
};

// Fills the outline channel of `c` from its fill channel: the fill grown by a disc of radius
// `c.padding` (a texel within r² + r of a covered one takes its coverage), or the fill itself
// without an outline.
void growOutline(TextCoverage& c);

class TextRasterizer {
public:
    TextRasterizer() = default;
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Opens the fonts from `fontDir`. On failure nothing is drawn and `err` says why.
    bool init(const std::string& fontDir, std::string& err);
    bool ready() const { return !regular_.empty(); }
    // False for empty text, a font that cannot be opened, or text SDL2_ttf refuses.
    bool rasterize(const TextKey& key, TextCoverage& out);

private:
    TTF_Font* font(int pixelSize, bool bold);
    std::string regular_, bold_;
    // One face per weight, set to the size asked for: a face per size held a copy of the font's tables
    // and its own glyph cache for every size on screen.
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    Face faces_[2];   // regular, bold
    bool ttfStarted_ = false;
};

} // namespace engine::gles
