// Text images: SDL2_ttf's layout with DejaVu Sans, and the outline grown around the glyphs.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/gles/text_raster.hpp"

using engine::gles::TextRasterizer;
using engine::gles::TextCoverage;
using engine::gles::TextKey;

namespace {

// GoogleTest builds a fresh fixture for each test, so every test starts with its own rasterizer,
// and sizes or weights drawn in one test cannot affect the next. The tests build a request with
// key(), turn it into a picture with raster(), and measure that with inked() or by reading its
// bytes.
class TextRaster : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        // A skip raised during SetUp also keeps the test body from running, so raster() is only
        // reached once the fonts have loaded.
        if (!cache.init("/usr/share/fonts/truetype/dejavu", err)) GTEST_SKIP() << err;
    }
    TextCoverage raster(TextKey k) {
        TextCoverage c;
        // EXPECT rather than ASSERT, because the fatal form needs a function returning void; after
        // a failure the caller still gets c as the call left it.
        EXPECT_TRUE(cache.rasterize(k, c)) << k.text;
        return c;
    }
    // The bytes are interleaved, two per texel: channel 0 is the fill and channel 1 the outline.
    // Starting at the channel and stepping by 2 stays within one of them. Only values above 128
    // count, which drops the fainter antialiased edges.
    static int inked(const TextCoverage& c, int channel) {
        int n = 0;
        for (size_t i = channel; i < c.pixels.size(); i += 2) n += c.pixels[i] > 128;
        return n;
    }
    TextRasterizer cache;
};

TextKey key(std::string text, int px, int outline = 0, int wrap = 0) {
    TextKey k;
    k.text = std::move(text);
    k.pixelSize = px;
    k.outlinePx = outline;
    k.wrapPx = wrap;
    return k;
}

} // namespace

TEST_F(TextRaster, GlyphsScaleWithTheSize) {
    const TextCoverage small = raster(key("PLAY", 20)), big = raster(key("PLAY", 40));
    EXPECT_GT(inked(small, 0), 20);
    EXPECT_NEAR(double(big.width) / small.width, 2.0, 0.25);
    EXPECT_NEAR(double(big.height) / small.height, 2.0, 0.25);
    // Twice the size covers about four times the area; asking for three times leaves room for edge
    // texels that fall on the other side of the threshold.
    EXPECT_GT(inked(big, 0), 3 * inked(small, 0));
}

TEST_F(TextRaster, ASizeDrawnAgainAfterOthersLooksTheSame) {
    // Each weight is one face resized on demand: a size must not keep the metrics or glyphs of the last.
    const TextCoverage first = raster(key("Ag 12", 24));
    // The pictures from this call and the bold one are thrown away; they are drawn only to change
    // size and weight between the two compared requests.
    raster(key("Ag 12", 64));
    TextKey bold = key("Ag 12", 30);
    bold.bold = true;
    raster(bold);
    const TextCoverage again = raster(key("Ag 12", 24));
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.height, first.height);
    EXPECT_EQ(again.pixels, first.pixels);
}

TEST_F(TextRaster, Utf8TextIsLaidOut) {
    // Accented letters and the euro sign are in DejaVu Sans; each is a glyph, not a missing box pair.
    const TextCoverage plain = raster(key("Ete", 32)), accented = raster(key("Été €", 32));
    EXPECT_GT(accented.width, plain.width);
    EXPECT_GT(inked(accented, 0), inked(plain, 0));
}

TEST_F(TextRaster, OutlineSurroundsTheGlyphs) {
    const TextCoverage c = raster(key("Go", 40, 3));
    EXPECT_EQ(c.padding, 3);
    int outlineOnly = 0;
    for (size_t i = 0; i < c.pixels.size(); i += 2) {
        // Wherever the fill is, the outline is too; and it reaches beyond.
        EXPECT_GE(c.pixels[i + 1], c.pixels[i]);
        outlineOnly += c.pixels[i] == 0 && c.pixels[i + 1] > 200;
    }
    EXPECT_GT(outlineOnly, 50);
    // The margin leaves room for the outline on every side: the outer rows carry no fill.
    for (int x = 0; x < c.width; ++x) EXPECT_EQ(c.pixels[size_t(x) * 2], 0);
}

TEST_F(TextRaster, WrapsToTheWidthAndKeepsLineBreaks) {
    const TextCoverage one = raster(key("one two three four", 24));
    const TextCoverage wrapped = raster(key("one two three four", 24, 0, 90));
    EXPECT_LE(wrapped.width, 90);
    EXPECT_GE(wrapped.height, 3 * one.height);
    const TextCoverage broken = raster(key("one\ntwo", 24));
    // Two lines may come out up to 2 pixels short of twice the height of one.
    EXPECT_GE(broken.height, 2 * raster(key("one", 24)).height - 2);
}

TEST_F(TextRaster, NothingToDrawForEmptyText) {
    TextCoverage c;
    EXPECT_FALSE(cache.rasterize(key("", 24), c));
    EXPECT_EQ(c.width, 0);
}

namespace {

// The outline by its definition: each texel takes the most coverage within the disc around it.
std::vector<uint8_t> outlineByDefinition(const TextCoverage& c) {
    std::vector<uint8_t> o(size_t(c.width * c.height), 0);
    const int pad = c.padding;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint8_t m = 0;
            for (int dy = -pad; dy <= pad; ++dy)
                for (int dx = -pad; dx <= pad; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // For whole numbers, the limit pad * pad + pad is the same as a radius of pad
                    // + 0.5. With pad 1 the limit is 2, so diagonal neighbours count; with pad 2
                    // it is 6, so (2, 1) at 5 is in and (2, 2) at 8 is out. Positions outside the
                    // picture are skipped before they can be read.
                    if (dx * dx + dy * dy > pad * pad + pad || sx < 0 || sy < 0 || sx >= c.width || sy >= c.height) continue;
                    m = std::max(m, c.pixels[size_t(sy * c.width + sx) * 2]);
                }
            o[size_t(y * c.width + x)] = m;
        }
    return o;
}

struct OutlineCase {
    const char* name;
    int width, height, padding;
    // Indices run row by row: in the 9 by 9 case, 40 is 4 * 9 + 4, the centre.
    std::vector<std::pair<int, uint8_t>> inked;   // texel index, fill coverage
};

TEST(TextOutline, GrowsTheFillByADiscOfItsRadius) {
    std::vector<std::pair<int, uint8_t>> scattered;
    // 37 shares no factor with 23 * 17 = 391, so the 40 indices are all different. Coverage stays
    // within 40 to 255; the first two entries are (11, 40) and (48, 93).
    for (int i = 0; i < 40; ++i) scattered.emplace_back((i * 37 + 11) % (23 * 17), uint8_t(40 + (i * 53) % 216));
    const OutlineCase cases[] = {
        {"no outline copies the fill", 5, 4, 0, {{6, 200}, {13, 255}}},
        {"one texel, radius 1", 5, 5, 1, {{12, 255}}},
        {"one texel, radius 2", 9, 9, 2, {{40, 255}}},
        {"one texel, radius 6 (the title's)", 17, 17, 6, {{144, 255}}},
        {"corners reach past the picture's edge", 7, 6, 3, {{0, 255}, {41, 180}}},
        {"partial coverage keeps the largest", 8, 3, 2, {{9, 90}, {11, 200}, {12, 30}}},
        {"a wide row", 40, 3, 4, {{41, 255}, {78, 128}}},
        {"scattered grey texels, radius 5", 23, 17, 5, scattered},
        {"radius larger than the picture", 3, 2, 9, {{4, 77}}},
    };
    for (const OutlineCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        TextCoverage c;
        c.width = oc.width;
        c.height = oc.height;
        c.padding = oc.padding;
        c.pixels.assign(size_t(oc.width * oc.height) * 2, 0);
        for (auto [i, v] : oc.inked) c.pixels[size_t(i) * 2] = std::max(c.pixels[size_t(i) * 2], v);
        // Both expectations are taken before growOutline, which works on c in place.
        const std::vector<uint8_t> want = outlineByDefinition(c);
        const std::vector<uint8_t> fill = [&] {
            std::vector<uint8_t> f;
            for (size_t i = 0; i < c.pixels.size(); i += 2) f.push_back(c.pixels[i]);
            return f;
        }();
        engine::gles::growOutline(c);
        for (int i = 0; i < oc.width * oc.height; ++i) {
            ASSERT_EQ(c.pixels[size_t(i) * 2 + 1], want[size_t(i)]) << "texel " << i % oc.width << "," << i / oc.width;
            ASSERT_EQ(c.pixels[size_t(i) * 2], fill[size_t(i)]) << "the fill is kept";
        }
    }
}

} // namespace
