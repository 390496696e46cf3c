// The HUD's drawn icons: each known name is a shape (some pixels covered, most of the edge clear, soft
// edges), the arrows are mirror images, and an unknown name makes nothing.
#include "engine/render/icons.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/render/texture.hpp"

using namespace engine;

TEST(Icons, EachNameIsAShapeWithSoftEdges) {
    std::stringstream names(icons::knownNames());
    std::string name;
    int made = 0;
    while (std::getline(names, name, ',')) {
        name.erase(0, name.find_first_not_of(' '));
        auto t = icons::make(name, 64);
        ASSERT_TRUE(t) << name;
        ++made;
        int covered = 0, partial = 0, edge = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float a = t->getPixel(x, y).a;
                covered += a > 0.5f;
                partial += a > 0.05f && a < 0.95f;
                if ((x == 0 || y == 0 || x == 63 || y == 63) && a > 0.05f) ++edge;
            }
        EXPECT_GT(covered, 40) << name << ": hardly anything drawn";
        EXPECT_LT(covered, 64 * 64 * 3 / 4) << name << ": a block, not a shape";
        EXPECT_GT(partial, 10) << name << ": hard edges";
        EXPECT_LT(edge, 16) << name << ": cut off at the border";
    }
    EXPECT_EQ(made, 14);
    EXPECT_EQ(icons::make("spanner"), nullptr);
}

TEST(Icons, TheArrowsAreMirrorImages) {
    auto l = icons::make("left", 32), r = icons::make("right", 32);
    ASSERT_TRUE(l && r);
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) differ += std::abs(l->getPixel(x, y).a - r->getPixel(31 - x, y).a) > 0.1f;
    EXPECT_LT(differ, 8);
    // Left of the middle, high up: inside the left arrow's head, above the right arrow's narrowing one.
    EXPECT_GT(l->getPixel(17, 25).a, 0.5f) << "the left arrow's head is on the left";
    EXPECT_LT(r->getPixel(17, 25).a, 0.5f);
}
