// Text images: SDL2_ttf's layout with DejaVu Sans, and the outline grown around the glyphs.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/gles/text_raster.hpp"

using engine::gles::TextRasterizer;
using engine::gles::TextCoverage;
using engine::gles::TextKey;

namespace {

class TextRaster : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        if (!cache.init("/usr/share/fonts/truetype/dejavu", err)) GTEST_SKIP() << err;
    }
    TextCoverage raster(TextKey k) {
        TextCoverage c;
        EXPECT_TRUE(cache.rasterize(k, c)) << k.text;
        return c;
    }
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
    EXPECT_GT(inked(big, 0), 3 * inked(small, 0));
}

TEST_F(TextRaster, ASizeDrawnAgainAfterOthersLooksTheSame) {
    // Each weight is one face resized on demand: a size must not keep the metrics or glyphs of the last.
    const TextCoverage first = raster(key("Ag 12", 24));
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
    EXPECT_GE(broken.height, 2 * raster(key("one", 24)).height - 2);
}

TEST_F(TextRaster, NothingToDrawForEmptyText) {
    TextCoverage c;
    EXPECT_FALSE(cache.rasterize(key("", 24), c));
    EXPECT_EQ(c.width, 0);
}
