// The shapes the renderer draws for filled and nine-sliced images, checked against the image model.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/gles/ui_geometry.hpp"
#include "engine/ui/image.hpp"

using namespace engine;

namespace {

// Whether p lies in triangle (a, b, c), the edges moved outward by `grow` (inward when negative).
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float grow) {
    const Vec2 v[3] = {a, b, c};
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-9f) return false;
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 3; ++i) {
        const Vec2 e = v[(i + 1) % 3] - v[i];
        const float len = glm::length(e);
        const float side = sign * (e.x * (p.y - v[i].y) - e.y * (p.x - v[i].x)) / len;
        if (side < -grow) return false;
    }
    return true;
}

bool covered(const std::vector<Vec2>& tris, Vec2 p, float grow) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
        if (inTriangle(p, tris[i], tris[i + 1], tris[i + 2], grow)) return true;
    return false;
}

struct FillCase {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
};

class FillGeometry : public ::testing::TestWithParam<FillCase> {};

} // namespace

TEST_P(FillGeometry, CoversWhatTheImageShows) {
    Engine engine;
    const FillCase c = GetParam();
    auto* img = GameObject::create("Image")->addComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->setFillAmount(c.amount);
    const auto tris = gles::fillTriangles(c.method, c.origin, c.clockwise, c.amount);
    ASSERT_EQ(tris.size() % 3, 0u);
    constexpr int n = 41;
    constexpr float tolerance = 0.012f;   // points this close to the sweep's edges may go either way
    int shown = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Vec2 uv((float(x) + 0.5f) / n, (float(y) + 0.5f) / n);
            if (img->fillShows(uv)) {
                ++shown;
                EXPECT_TRUE(covered(tris, uv, tolerance)) << "shown but not drawn at " << uv.x << "," << uv.y;
            } else {
                EXPECT_FALSE(covered(tris, uv, -tolerance)) << "drawn but not shown at " << uv.x << "," << uv.y;
            }
        }
    // The shown share matches the amount (radial fills sweep area unevenly, so only roughly).
    if (c.method == FillMethod::Horizontal || c.method == FillMethod::Vertical) {
        EXPECT_NEAR(float(shown) / (n * n), c.amount, 0.03f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillGeometry,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0, true, 0.3f}, FillCase{FillMethod::Horizontal, 1, true, 0.3f},
                      FillCase{FillMethod::Vertical, 0, true, 0.75f}, FillCase{FillMethod::Vertical, 1, true, 0.5f},
                      FillCase{FillMethod::Radial90, 0, true, 0.4f}, FillCase{FillMethod::Radial90, 2, false, 0.8f},
                      FillCase{FillMethod::Radial180, 1, true, 0.6f}, FillCase{FillMethod::Radial180, 3, false, 0.25f},
                      FillCase{FillMethod::Radial360, 0, true, 0.65f}, FillCase{FillMethod::Radial360, 2, true, 0.1f},
                      FillCase{FillMethod::Radial360, 1, false, 0.9f}, FillCase{FillMethod::Radial360, 3, true, 0.5f}));

TEST(FillGeometryEdges, EmptyAndFullFills) {
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial90, FillMethod::Radial180,
                         FillMethod::Radial360}) {
        EXPECT_TRUE(gles::fillTriangles(m, 0, true, 0.0f).empty());
        EXPECT_TRUE(gles::fillTriangles(m, 0, true, std::nanf("")).empty());
        const auto full = gles::fillTriangles(m, 0, true, 1.0f);
        // The whole square: every interior point is covered.
        for (Vec2 p : {Vec2(0.05f), Vec2(0.95f), Vec2(0.05f, 0.95f), Vec2(0.95f, 0.05f), Vec2(0.5f)})
            EXPECT_TRUE(covered(full, p, 0.0f));
    }
}

TEST(NineSlice, BordersKeepTheirSizeOrShrinkTogether) {
    struct Case {
        Vec2 size;
        Vec4 border;   // left, bottom, right, top
        float x1, x2, y1, y2;
    };
    const Case cases[] = {
        // Roomy: the borders keep their size in rectangle units.
        {{200, 100}, {20, 10, 30, 40}, 0.1f, 0.85f, 0.1f, 0.6f},
        // Narrower than left + right: both shrink in proportion and meet.
        {{40, 100}, {30, 10, 50, 10}, 0.375f, 0.375f, 0.1f, 0.9f},
        // Negative borders count as none.
        {{100, 100}, {-5, 0, 0, 0}, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const auto ns = gles::nineSlice(c.size, c.border, Vec2(0.25f), Vec2(0.75f), Vec4(0.05f));
        EXPECT_NEAR(ns.x[1], c.x1, 1e-5f);
        EXPECT_NEAR(ns.x[2], c.x2, 1e-5f);
        EXPECT_NEAR(ns.y[1], c.y1, 1e-5f);
        EXPECT_NEAR(ns.y[2], c.y2, 1e-5f);
        EXPECT_FLOAT_EQ(ns.x[0], 0.0f);
        EXPECT_FLOAT_EQ(ns.y[3], 1.0f);
        // The texture's corner cells keep the sprite's borders.
        EXPECT_FLOAT_EQ(ns.u[1], 0.3f);
        EXPECT_FLOAT_EQ(ns.u[2], 0.7f);
        EXPECT_FLOAT_EQ(ns.v[0], 0.25f);
        EXPECT_FLOAT_EQ(ns.v[3], 0.75f);
    }
}
