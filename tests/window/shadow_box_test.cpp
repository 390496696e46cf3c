// The sun's shadow box: what it covers, that it slides over the world in whole texels (so shadow
// edges do not crawl as the car moves), and which casters it keeps.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/gles/shadow_box.hpp"

using namespace engine;
using engine::gles::fitShadowBox;
using engine::gles::ShadowBox;

namespace {

Vec3 toBox(const ShadowBox& b, const Vec3& p) { return Vec3(b.viewProj * Vec4(p, 1.0f)); }

struct Sun {
    const char* name;
    Vec3 dir;
};
// Straight down, a low evening sun, one along the frame's helper axis, and a zero vector (a sun
// whose transform was scaled to nothing): each must give a usable box.
const Sun kSuns[] = {{"overhead", {0, -1, 0}},
                     {"low", {0.7f, -0.25f, 0.4f}},
                     {"along z", {0.05f, -0.1f, 1.0f}},
                     {"zero", {0, 0, 0}}};

} // namespace

TEST(ShadowBox, CoversTheFocusAndReachesTowardsTheSun) {
    const Vec3 focus(120.3f, 4.0f, -57.9f);
    for (const Sun& s : kSuns) {
        SCOPED_TRACE(s.name);
        const ShadowBox b = fitShadowBox(focus, s.dir, 40.0f, 1024, 150.0f);
        const Vec3 dir = glm::length(s.dir) > 0 ? glm::normalize(s.dir) : Vec3(0, -1, 0);
        EXPECT_NEAR(b.texel, 80.0f / 1024.0f, 1e-5f);
        EXPECT_NEAR(b.depthRange, 190.0f, 1e-3f);
        const Vec3 c = toBox(b, focus);
        // The focus is at the middle across the light, to within the snap of one texel.
        EXPECT_LE(std::fabs(c.x), 2.0f / 1024.0f + 1e-5f);
        EXPECT_LE(std::fabs(c.y), 2.0f / 1024.0f + 1e-5f);
        EXPECT_TRUE(std::isfinite(c.z));
        // Up the sun's rays the box reaches 150 m (its near face), down them 40 m (its far face).
        EXPECT_NEAR(toBox(b, focus - dir * 150.0f).z, -1.0f, 1e-3f);
        EXPECT_NEAR(toBox(b, focus + dir * 40.0f).z, 1.0f, 1e-3f);
        EXPECT_TRUE(b.touches(focus - dir * 140.0f, 0.5f)) << "a tall caster up-sun is kept";
        EXPECT_FALSE(b.touches(focus - dir * 170.0f, 0.5f));
        // Across the light, 40 m either side.
        const Vec3 side = glm::normalize(glm::cross(dir, std::fabs(dir.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
        EXPECT_TRUE(b.touches(focus + side * 39.0f, 0.5f));
        EXPECT_FALSE(b.touches(focus + side * 45.0f, 2.0f));
        EXPECT_TRUE(b.touches(focus + side * 45.0f, 8.0f)) << "a large caster reaching in is kept";
    }
}

TEST(ShadowBox, SlidesInWholeTexelsAsTheFocusMoves) {
    // A fixed point of the world, seen in the map while the focus drifts by odd amounts: its texel
    // position changes by whole texels only, so what it casts is drawn into the same texel grid.
    const Vec3 world(10.0f, 1.0f, 20.0f);
    const int size = 1024;
    for (const Sun& s : kSuns) {
        SCOPED_TRACE(s.name);
        auto texelPos = [&](const Vec3& focus) {
            const Vec3 p = toBox(fitShadowBox(focus, s.dir, 40.0f, size, 150.0f), world);
            return Vec2(p.x, p.y) * (float(size) * 0.5f);
        };
        const Vec2 first = texelPos(Vec3(0.0f));
        for (const Vec3 step : {Vec3(0.013f, 0, 0.021f), Vec3(1.37f, 0.2f, -0.61f), Vec3(-7.77f, 3.1f, 5.03f)}) {
            const Vec2 d = texelPos(step) - first;
            EXPECT_NEAR(d.x, std::round(d.x), 2e-2f) << step.x << "," << step.z;
            EXPECT_NEAR(d.y, std::round(d.y), 2e-2f) << step.x << "," << step.z;
        }
    }
}

TEST(ShadowBox, FocusLiesAheadOfTheCamera) {
    const Vec3 eye(0, 5, 0);
    EXPECT_NEAR(glm::length(gles::shadowFocus(eye, Vec3(0, 0, 2), 40.0f) - Vec3(0, 5, 28)), 0.0f, 1e-4f);
    // Looking down, the focus comes down towards the ground.
    EXPECT_LT(gles::shadowFocus(eye, Vec3(0, -1, 1), 40.0f).y, 0.0f);
    // A camera whose forward is nothing still gives a finite focus.
    const Vec3 f = gles::shadowFocus(eye, Vec3(0.0f), 40.0f);
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
}
