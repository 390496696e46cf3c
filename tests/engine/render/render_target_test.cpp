// Render targets as CPU images, copying them into textures (whole, in blocks, clipped, into opaque
// textures) and the texture's new size and format.
#include "engine/render/render_texture.hpp"

#include <gtest/gtest.h>

#include "engine/render/texture.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;

namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kHalfBlue{0, 0, 1, 0.5f};

void expectColor(const Color& got, const Color& want, const std::string& what) {
    // The tolerance is one step of an 8-bit channel. An alpha of 0.5 falls between 127 and 128 and
    // cannot be stored exactly.
    EXPECT_NEAR(got.r, want.r, 1.0 / 255) << what;
    EXPECT_NEAR(got.g, want.g, 1.0 / 255) << what;
    EXPECT_NEAR(got.b, want.b, 1.0 / 255) << what;
    EXPECT_NEAR(got.a, want.a, 1.0 / 255) << what;
}

TEST(RenderTarget, StartsClearAndIsPaintedOnTheCpuThroughItsColourBuffer) {
    auto rt = RenderTexture::create(8, 4, "Canvas");
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->width(), 8);
    EXPECT_EQ(rt->height(), 4);
    expectColor(rt->colorBuffer().getPixel(3, 2), Color(0, 0, 0, 0), "a new target is clear");
    const uint64_t v = rt->version();
    rt->colorBuffer().setPixel(1, 2, kRed);
    EXPECT_GT(rt->version(), v) << "a brush stroke is a change the copy must see";
    expectColor(rt->colorBuffer().getPixel(1, 2), kRed, "painted pixel");
    rt->clear(kGreen);
    expectColor(rt->colorBuffer().getPixel(1, 2), kGreen, "cleared");

    Log::clearRecent();
    // A size with a zero side gives no target, and the error names the size.
    EXPECT_FALSE(RenderTexture::create(0, 4, "Bad"));
    EXPECT_TRUE(logged("E: ", "0x4"));
}

TEST(RenderTarget, CopiesIntoATextureWholeOrInBlocks) {
    auto rt = RenderTexture::create(4, 4, "Canvas");
    // Red tells the column and green the row, so each pixel's colour shows where in the target it
    // came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rt->colorBuffer().setPixel(x, y, Color(x / 3.0f, y / 3.0f, 0, 1));

    auto whole = Texture::create(4, 4, Color::white(), "Whole");
    const uint64_t before = whole->version();
    ASSERT_TRUE(whole->readPixels(*rt));
    EXPECT_GT(whole->version(), before);
    // Same size and same format, so the bytes must match exactly, without the tolerance used for
    // colours.
    EXPECT_EQ(whole->pixels(), rt->colorBuffer().pixels());

    // The 2 × 2 block at (1, 2) of the target lands with its corner at (0, 0); the rest stays white.
    auto part = Texture::create(3, 3, Color::white(), "Part");
    // The arguments are the corner in the target, the block's width and height, then the corner in
    // the texture. Texture pixel (1, 1) therefore comes from (2, 3), whose colour is (2/3, 1, 0).
    ASSERT_TRUE(part->readPixels(*rt, 1, 2, 2, 2, 0, 0));
    expectColor(part->getPixel(0, 0), Color(1 / 3.0f, 2 / 3.0f, 0, 1), "block corner");
    expectColor(part->getPixel(1, 1), Color(2 / 3.0f, 1, 0, 1), "block far corner");
    expectColor(part->getPixel(2, 2), Color::white(), "outside the block");

    // A block hanging over the edges keeps the part inside both images.
    auto edge = Texture::create(2, 2, Color::white(), "Edge");
    // Of the 4 × 4 block only (3, 3) lies inside the target, and it lands on (1, 1), the last
    // pixel of the 2 × 2 texture.
    ASSERT_TRUE(edge->readPixels(*rt, 3, 3, 4, 4, 1, 1));
    expectColor(edge->getPixel(1, 1), Color(1, 1, 0, 1), "the one pixel inside both");
    expectColor(edge->getPixel(0, 0), Color::white(), "left alone");

    Log::clearRecent();
    // Column 10 is past the 4-pixel target, so clipping leaves nothing. That is a failure with a
    // warning, unlike a block that is only partly outside.
    EXPECT_FALSE(edge->readPixels(*rt, 10, 0, 2, 2, 0, 0));
    EXPECT_TRUE(logged("W: ", "outside the images"));
    edge->readable = false;
    EXPECT_FALSE(edge->readPixels(*rt));
}

TEST(RenderTarget, OpaqueTexturesDropTransparencyAndTexturesTakeANewSize) {
    auto rt = RenderTexture::create(2, 2, "Canvas");
    rt->clear(kHalfBlue);
    auto rgb = Texture::create(2, 2, TextureFormat::RGB24, "Opaque");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->format(), TextureFormat::RGB24);
    ASSERT_TRUE(rgb->readPixels(*rt));
    // Alpha is replaced by 1 and blue stays at full strength; the colour is not multiplied by the
    // alpha it loses.
    expectColor(rgb->getPixel(0, 1), Color(0, 0, 1, 1), "copied opaque");
    rgb->setPixel(1, 1, kHalfBlue);
    expectColor(rgb->getPixel(1, 1), Color(0, 0, 1, 1), "written opaque");
    rgb->fill(Color(1, 0, 0, 0));
    // An RGB24 texture still keeps four bytes per pixel here, so byte 3 is the first pixel's
    // alpha.
    EXPECT_EQ(rgb->pixels()[3], 255);
    // 2 × 2 × 4 = 16 bytes, all 7. Byte 7 is the second pixel's alpha and is forced to 255; byte 6
    // is its blue and stays.
    ASSERT_TRUE(rgb->setPixels(std::vector<uint8_t>(16, 7)));
    EXPECT_EQ(rgb->pixels()[7], 255);
    EXPECT_EQ(rgb->pixels()[6], 7);

    // The default format keeps alpha as it was.
    auto rgba = Texture::create(2, 2, Color::white(), "Rgba");
    EXPECT_EQ(rgba->format(), TextureFormat::RGBA32);
    rgba->readPixels(*rt);
    expectColor(rgba->getPixel(0, 0), kHalfBlue, "alpha kept");

    ASSERT_TRUE(rgba->resize(5, 3, TextureFormat::RGB24));
    EXPECT_EQ(rgba->width(), 5);
    EXPECT_EQ(rgba->height(), 3);
    EXPECT_EQ(rgba->pixels().size(), 5u * 3 * 4);
    EXPECT_EQ(rgba->format(), TextureFormat::RGB24);
    // This pixel lies outside the old 2 × 2 area, so it shows what a resize fills in.
    expectColor(rgba->getPixel(4, 2), Color::white(), "new pixels");
    Log::clearRecent();
    EXPECT_FALSE(rgba->resize(0, 3));
    EXPECT_TRUE(logged("E: ", "0x3"));
    EXPECT_EQ(rgba->width(), 5) << "a refused size leaves the texture as it was";
}

} // namespace
