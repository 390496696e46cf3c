// The mipmap levels made on the CPU: sizes, the 2×2 average, odd edges and two-channel pictures.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gles/gl_resources.hpp"

using engine::gles::halveTexels;

namespace {

// One picture to halve: src holds width × height × channels bytes, row by row with the channels
// interleaved, and want is the expected level of outW × outH texels.
struct HalveCase {
    const char* name;
    int width, height, channels;
    std::vector<uint8_t> src;
    int outW, outH;
    std::vector<uint8_t> want;
};

TEST(MipmapLevels, EachTexelIsTheRoundedAverageOfItsBlock) {
    // Half rounds up: (0 + 255 + 255 + 0) / 4 is 127.5 and gives 128. A picture one texel high or
    // wide averages pairs instead, so 200 and 255 give 228.
    const HalveCase cases[] = {
        {"2x2 grey to one", 2, 2, 1, {0, 255, 255, 0}, 1, 1, {128}},
        {"rounds half up", 2, 2, 1, {1, 2, 2, 1}, 1, 1, {2}},
        {"4x2 two blocks", 4, 2, 1, {10, 20, 100, 100, 30, 40, 200, 200}, 2, 1, {25, 150}},
        {"odd width keeps the edge column", 3, 2, 1, {0, 0, 90, 0, 0, 30}, 1, 1, {0}},
        {"one row", 4, 1, 1, {0, 100, 200, 255}, 2, 1, {50, 228}},
        {"one column", 1, 4, 1, {0, 100, 200, 255}, 1, 2, {50, 228}},
        {"3x3 to one from the top left block", 3, 3, 1, {4, 8, 99, 12, 16, 99, 99, 99, 99}, 1, 1, {10}},
        {"channels stay apart (RG)", 2, 2, 2, {0, 255, 100, 255, 0, 0, 100, 0}, 1, 1, {50, 128}},
        {"RGBA", 2, 1, 4, {255, 0, 0, 255, 0, 0, 255, 0}, 1, 1, {128, 0, 128, 128}},
        {"1x1 stays", 1, 1, 4, {1, 2, 3, 4}, 1, 1, {1, 2, 3, 4}},
    };
    for (const HalveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops before the call if a table row is wrong, since halveTexels gets only a pointer and
        // would read past a short src.
        ASSERT_EQ(c.src.size(), size_t(c.width * c.height * c.channels));
        std::vector<uint8_t> out = {7, 7, 7};   // whatever was there is replaced
        halveTexels(c.src.data(), c.width, c.height, c.channels, out);
        ASSERT_EQ(out.size(), size_t(c.outW * c.outH * c.channels));
        EXPECT_EQ(out, c.want);
    }
}

TEST(MipmapLevels, AChainEndsAtOneTexelWithTheAverageColour) {
    // 8×4 of one colour with a checker in alpha: every level keeps the colour, the checker greys out.
    const int w = 8, h = 4;
    std::vector<uint8_t> src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.insert(src.end(), {40, 80, 120, uint8_t((x + y) % 2 ? 255 : 0)});
    std::vector<uint8_t> level = src, next;
    int lw = w, lh = h, levels = 0;
    while (lw > 1 || lh > 1) {
        halveTexels(level.data(), lw, lh, 4, next);
        // A side that has reached 1 stays there while the other goes on halving, as in 2x1 to 1x1.
        lw = std::max(1, lw / 2);
        lh = std::max(1, lh / 2);
        // Each result becomes the next source, and the swap keeps source and output in separate
        // buffers.
        level.swap(next);
        ++levels;
    }
    EXPECT_EQ(levels, 3);   // 8x4, 4x2, 2x1, 1x1
    // Each 2×2 block of the checker holds two 255s and two 0s, so alpha is 128 after the first
    // halving and stays there.
    EXPECT_EQ(level, (std::vector<uint8_t>{40, 80, 120, 128}));
}

} // namespace
