// The modelled shapes: sizes that match their names, closed surfaces wound outwards, the cabin's
// taper, the tyre's radius, and names that are refused with the reason.
#include "engine/render/mesh_shapes.hpp"

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"

using namespace engine;

namespace {

double enclosedVolume(const Mesh& m) {
    double v = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return v;
}

void expectNear(const Vec3& a, const Vec3& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

} // namespace

TEST(MeshShapes, NamedShapesHaveTheirSizeAndAClosedOutwardSurface) {
    struct Case {
        const char* name;
        Vec3 min, max;
        double volumeAtLeast;   // a closed surface wound outwards encloses a positive volume
        float eps = 0.02f;      // round shapes are polygons; a taper pulls the sides in
    };
    for (const Case& c : {Case{"rbox/4,0.6,2,0.15", Vec3(-2, -0.3f, -1), Vec3(2, 0.3f, 1), 4.4},
                          Case{"rbox/1,1,1,0", Vec3(-0.5f), Vec3(0.5f), 0.999},
                          Case{"rbox/2,1,2,0.2,0.5", Vec3(-1, -0.5f, -1), Vec3(1, 0.5f, 1), 2.0, 0.1f},
                          Case{"tyre/0.4,0.3", Vec3(-0.4f, -0.15f, -0.4f), Vec3(0.4f, 0.15f, 0.4f), 0.05, 0.03f},
                          Case{"trunk", Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 1, 0.5f), 0.05, 0.06f},
                          Case{"canopy", Vec3(-0.5f, -0.1f, -0.5f), Vec3(0.5f, 0.6f, 0.5f), 0.1, 0.06f},
                          Case{"pine", Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 1, 0.5f), 0.05, 0.06f},
                          Case{"rock/7", Vec3(-0.6f, -0.3f, -0.6f), Vec3(0.6f, 0.6f, 0.6f), 0.1}}) {
        std::string err;
        auto m = shapes::byName(c.name, err);
        ASSERT_TRUE(m) << c.name << ": " << err;
        EXPECT_TRUE(m->validate(err)) << c.name << ": " << err;
        const Bounds b = m->bounds();
        if (std::string(c.name).starts_with("rock")) {
            EXPECT_TRUE(glm::all(glm::greaterThan(b.min, c.min)) && glm::all(glm::lessThan(b.max, c.max))) << c.name;
        } else {
            expectNear(b.min, c.min, c.eps, c.name);
            expectNear(b.max, c.max, c.eps, c.name);
        }
        if (!std::string(c.name).starts_with("tyre")) {
            EXPECT_GT(enclosedVolume(*m), c.volumeAtLeast) << c.name;
        }
        // Every normal points away from the middle of the shape (each is convex about its axis or centre).
        const Vec3 mid = b.center();
        for (size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 out = m->positions[i] - mid;
            if (std::string(c.name) == "trunk" || std::string(c.name) == "pine" || std::string(c.name) == "canopy" ||
                std::string(c.name).starts_with("tyre"))
                out.y = 0;   // shapes of revolution: away from the axis (their caps excepted)
            if (glm::length(out) < 0.05f) continue;
            EXPECT_GT(glm::dot(m->normals[i], out), -0.05f) << c.name << " vertex " << i;
        }
    }
}

TEST(MeshShapes, ACabinNarrowsTowardsItsTop) {
    auto m = shapes::roundedBox(Vec3(2, 1, 3), 0.1f, 0.6f);
    float topHalfWidth = 0, bottomHalfWidth = 0;
    for (const Vec3& p : m->positions) {
        if (p.y > 0.49f) topHalfWidth = std::max(topHalfWidth, std::fabs(p.x));
        if (p.y < -0.49f) bottomHalfWidth = std::max(bottomHalfWidth, std::fabs(p.x));
    }
    EXPECT_NEAR(topHalfWidth, 0.6f * 0.9f, 0.05f);   // the flat top: width less the rounding, narrowed
    EXPECT_NEAR(bottomHalfWidth, 0.9f, 0.05f);
    // The sides lean in, and so do their normals: a side normal has some up in it.
    for (size_t i = 0; i < m->positions.size(); ++i)
        if (std::fabs(m->normals[i].x) > 0.9f && std::fabs(m->positions[i].y) < 0.3f) {
            EXPECT_GT(m->normals[i].y, 0.05f);
        }
}

TEST(MeshShapes, BadNamesAreRefusedWithTheReason) {
    for (const char* name : {"blob", "rbox/1,2", "rbox/1,1,1,0.8", "rbox/1,1,1,0.1,1.5", "rbox/-1,1,1,0", "rbox/1,x,1,0",
                             "tyre/0.4", "tyre/0.4,inf", "rock/1.5", "rock/-2", "rbox/1,1,1,0.1,"}) {
        std::string err;
        EXPECT_EQ(shapes::byName(name, err), nullptr) << name;
        EXPECT_NE(err.find(name), std::string::npos) << name << ": " << err;
        EXPECT_NE(err.find("rbox/W,H,L,R"), std::string::npos) << "the known shapes are listed: " << err;
    }
    std::string err;
    EXPECT_NE(shapes::byName("box", err), nullptr);
}

// Far away a shape is drawn through coarser stand-ins: each one has fewer triangles, the same
// submeshes, keeps the shape's size, and is drawn only further away than the finer one before it.
TEST(MeshShapes, StandInsAreCoarserCopiesOfTheShapeForFurtherAway) {
    for (const char* name : {"rbox/4,0.6,2,0.15", "rbox/2,1,2,0.2,0.5", "tyre/0.4,0.3", "rim/0.4,0.3", "trunk", "canopy",
                             "pine"}) {
        std::string err;
        auto m = shapes::byName(name, err);
        ASSERT_TRUE(m) << name << ": " << err;
        ASSERT_TRUE(m->coarser) << name << " has no stand-in";
        int levels = 0;
        for (const Mesh* fine = m.get(); fine->coarser; fine = fine->coarser.get(), ++levels) {
            const Mesh& coarse = *fine->coarser;
            EXPECT_TRUE(coarse.validate(err)) << name << ": " << err;
            EXPECT_LT(coarse.triangleCount(), fine->triangleCount()) << name << " level " << levels;
            EXPECT_EQ(coarse.subMeshCount(), fine->subMeshCount()) << name;
            EXPECT_GT(fine->coarserBelowPixels, 0.0f) << name;
            if (coarse.coarser) {
                EXPECT_LT(coarse.coarserBelowPixels, fine->coarserBelowPixels) << name << " level " << levels;
            }
            expectNear(coarse.bounds().min, m->bounds().min, 0.08f, name);
            expectNear(coarse.bounds().max, m->bounds().max, 0.08f, name);
            if (!std::string(name).starts_with("tyre")) {
                EXPECT_GT(enclosedVolume(coarse), 0.0) << name;
            }
        }
        EXPECT_LE(levels, 4) << name;
    }
    // A box with square edges has nothing to round more coarsely.
    std::string err;
    EXPECT_FALSE(shapes::byName("rbox/1,1,1,0", err)->coarser);
}

TEST(MeshShapes, TheMeshDrawnIsTheCoarsestStillDetailedEnoughForItsSizeOnScreen) {
    auto fine = Mesh::box(Vec3(1)), middle = Mesh::box(Vec3(1)), coarse = Mesh::box(Vec3(1));
    fine->coarser = middle;
    fine->coarserBelowPixels = 100;
    middle->coarser = coarse;
    middle->coarserBelowPixels = 20;
    struct Case {
        float pixels;
        const Mesh* drawn;
    };
    for (const Case& c : {Case{1000, fine.get()}, Case{100, fine.get()}, Case{99, middle.get()}, Case{20, middle.get()},
                          Case{19.9f, coarse.get()}, Case{0, coarse.get()}})
        EXPECT_EQ(levelOfDetail(fine, c.pixels).get(), c.drawn) << c.pixels << " px";
    // A stand-in whose submeshes do not line up with the mesh's materials is never drawn.
    middle->submeshes = {{0, 18}, {18, 18}};
    EXPECT_EQ(levelOfDetail(fine, 1).get(), fine.get());
    middle->submeshes.clear();
    // Content whose stand-ins lead back to the mesh does not hang the frame.
    coarse->coarser = fine;
    coarse->coarserBelowPixels = 1e9f;
    const Mesh* drawn = levelOfDetail(fine, 1).get();
    EXPECT_TRUE(drawn == coarse.get() || drawn == fine.get() || drawn == middle.get());
    coarse->coarser.reset();   // the loop would keep them all alive
}
