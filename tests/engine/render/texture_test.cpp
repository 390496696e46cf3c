// Pixel access (origin, rounding, wrapping, refusals) and the procedural makers.
#include "engine/render/texture.hpp"

#include <gtest/gtest.h>

#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;

namespace {

// The pair shares green 0 and full alpha and differs in red and blue, so a mix-up of the two fails
// on two channels at once.
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Allows one step of an 8-bit channel, since a colour is rounded to bytes when stored: 0.5 is kept
// as 128 and 128/255 is about 0.502.
void expectColor(const Color& got, const Color& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1.0 / 255) << what;
    EXPECT_NEAR(got.g, want.g, 1.0 / 255) << what;
    EXPECT_NEAR(got.b, want.b, 1.0 / 255) << what;
    EXPECT_NEAR(got.a, want.a, 1.0 / 255) << what;
}

TEST(Texture, PixelsAreRgba8WithRowZeroAtTheBottom) {
    auto t = Texture::create(4, 2, Color::black(), "sign");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixels().size(), 4u * 2 * 4);
    // Rounding goes to the nearest byte: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives
    // 64, where cutting off the fraction would give 127 and 63.
    t->setPixel(1, 0, Color(0.5f, 0.25f, 1.5f, -1));   // channels clamped
    t->setPixel(3, 1, kRed);
    const auto& px = t->pixels();
    // Byte offset is (y * width + x) * 4. Pixel (1, 0) starts at byte 4 and pixel (3, 1) at byte
    // 28, the last four of the 32.
    const size_t i = (0 * 4 + 1) * 4, j = (1 * 4 + 3) * 4;
    EXPECT_EQ(px[i], 128);
    EXPECT_EQ(px[i + 1], 64);
    EXPECT_EQ(px[i + 2], 255);
    EXPECT_EQ(px[i + 3], 0);
    EXPECT_EQ(px[j], 255);
    EXPECT_EQ(px[j + 3], 255);
    expectColor(t->getPixel(3, 1), kRed, "written");
    expectColor(t->getPixel(0, 0), Color::black(), "fill");
}

TEST(Texture, ReadsOutsideWrapOrClampAndWritesOutsideAreRefused) {
    auto t = Texture::create(3, 3, Color::black(), "tile");
    t->setPixel(0, 0, kRed);
    t->setPixel(2, 2, kBlue);
    // Repeat must bring negative coordinates back into 0..2: -1 and -4 both land on 2, while the
    // plain C++ remainder would leave -1. Clamp works on each axis alone, so (-1, 5) reads (0, 2),
    // which still has the black fill.
    struct Case {
        TextureWrap wrap;
        int x, y;
        Color want;
    } cases[] = {
        {TextureWrap::Repeat, 3, 3, kRed},     {TextureWrap::Repeat, -1, -1, kBlue}, {TextureWrap::Repeat, 5, -4, kBlue},
        {TextureWrap::Clamp, 9, 9, kBlue},     {TextureWrap::Clamp, -5, -5, kRed},   {TextureWrap::Clamp, -1, 5, Color::black()},
    };
    for (const Case& c : cases) {
        t->wrap = c.wrap;
        expectColor(t->getPixel(c.x, c.y), c.want, "wrapped read");
    }
    // Taken after the two corner writes, so the refused write must leave the number as it is and
    // only the accepted one may raise it.
    const uint64_t v = t->version();
    Log::clearRecent();
    t->setPixel(3, 0, kBlue);
    EXPECT_TRUE(logged("W: ", "\"tile\": setPixel(3, 0) is outside the 3x3 image"));
    EXPECT_EQ(t->version(), v);
    t->setPixel(1, 1, kBlue);
    EXPECT_GT(t->version(), v);
}

TEST(Texture, BadSizesUnreadableTexturesAndShortPixelDataAreRefused) {
    for (auto [w, h] : {std::pair{0, 4}, {4, -1}, {Texture::kMaxSize + 1, 1}}) {
        Log::clearRecent();
        EXPECT_EQ(Texture::create(w, h, Color::white(), "huge"), nullptr);
        EXPECT_TRUE(logged("E: ", "Texture \"huge\": " + std::to_string(w) + "x" + std::to_string(h)));
    }
    auto t = Texture::create(2, 2, kRed, "gpuOnly");
    // Switched off only after the fill. Reads then give black and writes change nothing, which the
    // red pixel confirms once the flag is back on.
    t->readable = false;
    Log::clearRecent();
    expectColor(t->getPixel(0, 0), Color::black(), "unreadable");
    t->setPixel(0, 0, kBlue);
    EXPECT_TRUE(logged("E: ", "\"gpuOnly\": getPixel on a texture that is not readable"));
    EXPECT_TRUE(logged("E: ", "\"gpuOnly\": setPixel on a texture that is not readable"));
    t->readable = true;
    expectColor(t->getPixel(0, 0), kRed, "unchanged");

    // A 2x2 image needs exactly 2 * 2 * 4 = 16 bytes, so 15 is one short.
    EXPECT_FALSE(t->setPixels(std::vector<uint8_t>(15)));
    EXPECT_TRUE(t->setPixels(std::vector<uint8_t>(16, 255)));
    expectColor(t->getPixel(1, 1), Color::white(), "replaced");
}

TEST(TextureMakers, CheckerAndStripesPutTheColoursWhereTheySay) {
    auto c = Texture::checker(8, 8, 2, kRed, kBlue);
    int blue = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) blue += c->getPixel(x, y) == Color(0, 0, 1, 1);
    // Cells of 2 pixels make a 4x4 board; 8 blue cells of 4 pixels each are 32.
    EXPECT_EQ(blue, 32);
    expectColor(c->getPixel(0, 0), kRed, "checker origin");
    expectColor(c->getPixel(1, 1), kRed, "same cell");
    expectColor(c->getPixel(2, 0), kBlue, "next cell along x");
    expectColor(c->getPixel(0, 2), kBlue, "next cell along y");
    expectColor(c->getPixel(2, 2), kRed, "diagonal cell");

    // The last argument picks the direction. With true the bands run along x, here 0..2 red and
    // 3..5 blue; with false they follow y, one row each.
    auto v = Texture::stripes(6, 4, 3, kRed, kBlue, true);
    auto h = Texture::stripes(6, 4, 1, kRed, kBlue, false);
    for (int y = 0; y < 4; ++y) {
        expectColor(v->getPixel(2, y), kRed, "vertical, first band");
        expectColor(v->getPixel(3, y), kBlue, "vertical, second band");
    }
    for (int x = 0; x < 6; ++x) {
        expectColor(h->getPixel(x, 0), kRed, "horizontal row 0");
        expectColor(h->getPixel(x, 1), kBlue, "horizontal row 1");
    }
}

TEST(TextureMakers, NoiseIsRepeatableSmoothAndBetweenItsColours) {
    const Color a = Color::black(), b = Color::white();
    auto n1 = Texture::noise(64, 64, 16, 7, a, b);
    auto n2 = Texture::noise(64, 64, 16, 7, a, b);
    // Differs from the other two in a single argument, 8 for 7, which alone has to change the
    // picture.
    auto n3 = Texture::noise(64, 64, 16, 8, a, b);
    EXPECT_EQ(n1->pixels(), n2->pixels());
    EXPECT_NE(n1->pixels(), n3->pixels());
    // Each extreme starts at the opposite end of the range, so the first pixel already replaces
    // both.
    float lo = 1, hi = 0, maxStep = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float g = n1->getPixel(x, y).r;
            lo = std::min(lo, g);
            hi = std::max(hi, g);
            // Column 0 is skipped because it has no left neighbour inside the image. Only steps
            // along x are measured.
            if (x > 0) maxStep = std::max(maxStep, std::abs(g - n1->getPixel(x - 1, y).r));
            EXPECT_EQ(n1->getPixel(x, y).r, n1->getPixel(x, y).g);   // a grey blend of black and white
        }
    EXPECT_LT(lo, 0.35f);   // it varies ...
    EXPECT_GT(hi, 0.65f);
    EXPECT_LT(maxStep, 0.2f);   // ... smoothly: no jumps between neighbours 16 pixels per feature
}

} // namespace
