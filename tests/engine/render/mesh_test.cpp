// The procedural meshes (counts, bounds, normals, winding, closed surfaces), validation and normals.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;

namespace {

// Volume enclosed by a closed triangle surface (the divergence theorem); positive when every triangle
// winds counter-clockwise seen from outside, and only right when no face is missing.
double enclosedVolume(const Mesh& m) {
    // Each triangle and the origin make a tetrahedron with the signed volume a · (b × c) / 6.
    // Parts outside the surface cancel between triangles facing the origin and those facing away,
    // so the origin need not be inside the mesh.
    double v = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return v;
}

// One row for each maker. It holds a function and not a finished mesh, so both tests that walk the
// table build a fresh one. `closed` picks the checks: a closed shape is tested against its middle
// and its volume, an open one only against +Y.
struct MakerCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    int vertices, triangles;
    Vec3 min, max;
    bool closed;
    double volume;          // when closed
    // A fraction of the volume, not an absolute error: the sphere's 0.05 allows about 0.21 either
    // side of 4.19, because flat triangles with corners on the sphere enclose less than the sphere
    // does.
    double volumeTolerance;
};

const double kPiD = 3.14159265358979323846;

// The box has 4 vertices for each of 6 faces, so that corners are not shared across edges. The
// wedge has two triangles and three quads: 2 × 3 + 3 × 4 = 18 vertices and 2 + 6 = 8 triangles.
// The sphere's grid has (16 + 1) × (32 + 1) vertices, and its two pole rows give one triangle per
// segment instead of two, hence 15 and not 16. The plane has (3 + 1)² vertices and 2 × 3²
// triangles.
const MakerCase kMakers[] = {
    {"box", [] { return Mesh::box(Vec3(2, 4, 6)); }, 24, 12, {-1, -2, -3}, {1, 2, 3}, true, 48, 1e-4},
    {"wedge", [] { return Mesh::wedge(Vec3(2, 1, 4)); }, 18, 8, {-1, -0.5f, -2}, {1, 0.5f, 2}, true, 4, 1e-4},
    // The cylinder is a prism over a 12-gon: area n/2 r² sin(2π/n).
    {"cylinder", [] { return Mesh::cylinder(1, 2, 12); }, 52, 48, {-1, -1, -1}, {1, 1, 1}, true,
     12.0 / 2 * std::sin(2 * kPiD / 12) * 2, 1e-4},
    {"sphere", [] { return Mesh::sphere(1, 32, 16); }, 17 * 33, 2 * 32 * 15, {-1, -1, -1}, {1, 1, 1}, true,
     4.0 / 3 * kPiD, 0.05},
    {"plane", [] { return Mesh::plane(4, 6, 3); }, 16, 18, {-2, 0, -3}, {2, 0, 3}, false, 0, 0},
};

TEST(MeshMakers, CountsAndBoundsMatchTheShape) {
    for (const MakerCase& c : kMakers) {
        auto m = c.make();
        std::string err;
        EXPECT_TRUE(m->validate(err)) << c.name << ": " << err;
        EXPECT_EQ(m->vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(m->triangleCount(), c.triangles) << c.name;
        EXPECT_EQ(m->subMeshCount(), 1) << c.name;
        // The single submesh has to span the whole index list, three indices for each triangle.
        EXPECT_EQ(m->subMesh(0).indexCount, uint32_t(3 * c.triangles)) << c.name;
        const Bounds b = m->bounds();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.min[k], c.min[k], 1e-5) << c.name << " axis " << k;
            EXPECT_NEAR(b.max[k], c.max[k], 1e-5) << c.name << " axis " << k;
        }
        EXPECT_EQ(m->uvs.size(), m->positions.size()) << c.name;
        for (const Vec2& uv : m->uvs) {
            EXPECT_GE(uv.x, 0.0f) << c.name;
            EXPECT_LE(uv.x, 1.0f) << c.name;
            EXPECT_GE(uv.y, 0.0f) << c.name;
            EXPECT_LE(uv.y, 1.0f) << c.name;
        }
    }
}

TEST(MeshMakers, NormalsAreUnitAndEveryTriangleFacesOutwardsTheWayItsNormalsPoint) {
    for (const MakerCase& c : kMakers) {
        auto m = c.make();
        ASSERT_EQ(m->normals.size(), m->positions.size()) << c.name;
        for (const Vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5) << c.name;
        // A point strictly inside (the bounds' centre lies on the wedge's slope).
        Vec3 center(0);
        // The mean of the vertices lies inside a convex shape however often a corner is repeated,
        // so split vertices do no harm here.
        for (const Vec3& p : m->positions) center += p / float(m->positions.size());
        int wrong = 0;
        for (size_t t = 0; t < m->indices.size(); t += 3) {
            const uint32_t ia = m->indices[t], ib = m->indices[t + 1], ic = m->indices[t + 2];
            const Vec3 a = m->positions[ia], b = m->positions[ib], c2 = m->positions[ic];
            // By the right-hand rule this points to the side from which a, b, c run
            // counter-clockwise, and its length is twice the triangle's area. A zero length has no
            // direction, so the next check must stop the test before the dot products are judged.
            const Vec3 face = glm::cross(b - a, c2 - a);
            ASSERT_GT(glm::length(face), 1e-7f) << c.name << ": degenerate triangle " << t / 3;
            // Counter-clockwise seen from where the normals point.
            for (uint32_t i : {ia, ib, ic})
                if (glm::dot(face, m->normals[i]) <= 0) ++wrong;
            // Convex shapes: away from the middle. The plane faces up.
            const Vec3 out = c.closed ? (a + b + c2) / 3.0f - center : Vec3(0, 1, 0);
            if (glm::dot(face, out) <= 0) ++wrong;
        }
        // Mistakes are counted and reported once per shape, so a maker with reversed winding does
        // not print a failure for each triangle.
        EXPECT_EQ(wrong, 0) << c.name;
        if (c.closed) {
            EXPECT_NEAR(enclosedVolume(*m), c.volume, c.volume * c.volumeTolerance) << c.name;
        }
    }
}

// The vertex count shows which value was put in place of the bad one: segments 2 becomes 3, giving
// 4 × 3 + 4 = 16, and rings 1 becomes 2, giving 3 rows of 24 + 1 vertices. The box has 24 vertices
// at any size, so there only the warning and the finite positions tell.
TEST(MeshMakers, BadParametersAreReplacedWithAWarning) {
    struct Case {
        std::function<std::shared_ptr<Mesh>()> make;
        const char* warning;
        int vertices;
    } cases[] = {
        {[] { return Mesh::cylinder(0.5f, 1, 2); }, "cylinder: segments 2 is below 3", 4 * 3 + 4},
        {[] { return Mesh::sphere(0.5f, 24, 1); }, "sphere: rings 1 is below 2", 3 * 25},
        {[] { return Mesh::plane(1, 1, 0); }, "plane: subdivisions 0 is below 1", 4},
        {[] { return Mesh::box(Vec3(-2, 1, 1)); }, "box: size.x -2", 24},
        {[] { return Mesh::sphere(std::nanf(""), 3, 2); }, "sphere: radius nan", 3 * 4},
    };
    for (const Case& c : cases) {
        // Without this, a warning left by an earlier case could satisfy the check.
        Log::clearRecent();
        auto m = c.make();
        EXPECT_TRUE(logged("W: ", c.warning)) << c.warning;
        EXPECT_EQ(m->vertexCount(), c.vertices) << c.warning;
        // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all
        // three.
        for (const Vec3& p : m->positions) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z)) << c.warning;
    }
    // A box flat in one axis is fine and keeps usable normals.
    auto flat = Mesh::box(Vec3(1, 0, 1));
    // Four of the six faces have no area here. Normals worked out from their edges would have zero
    // length or be NaN after normalising.
    for (const Vec3& n : flat->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-6);
}

TEST(Mesh, ValidateNamesTheFirstProblem) {
    // A unit square in the XZ plane, 4 vertices and 6 indices, valid as it stands. Each case
    // spoils one thing on a fresh copy, so the reason reported can only come from that change.
    auto base = [] {
        Mesh m;
        m.name = "ramp";
        m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
        m.indices = {0, 2, 1, 1, 2, 3};
        return m;
    };
    // The two submesh cases break different rules: (3, 6) would end at index 9 of 6, while (1, 3)
    // fits in the list but starts in the middle of a triangle. In "index 4 is 4" the first number
    // is the place in the list and the second the value found there; valid values are 0 to 3.
    struct Case {
        std::function<void(Mesh&)> spoil;
        const char* reason;
    } cases[] = {
        {[](Mesh& m) { m.normals.resize(3); }, "3 normals for 4 vertices"},
        {[](Mesh& m) { m.colors.resize(5); }, "5 colours for 4 vertices"},
        {[](Mesh& m) { m.indices.push_back(0); }, "7 indices do not make whole triangles"},
        {[](Mesh& m) { m.indices[4] = 4; }, "index 4 is 4, past the 4 vertices"},
        {[](Mesh& m) { m.submeshes = {{0, 3}, {3, 6}}; }, "submesh 1 (3, 6)"},
        {[](Mesh& m) { m.submeshes = {{1, 3}}; }, "submesh 0 (1, 3)"},
    };
    Mesh good = base();
    std::string err;
    EXPECT_TRUE(good.validate(err)) << err;
    for (const Case& c : cases) {
        Mesh m = base();
        c.spoil(m);
        err.clear();
        EXPECT_FALSE(m.validate(err)) << c.reason;
        EXPECT_NE(err.find("mesh \"ramp\""), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    good.submeshes = {{0, 3}, {3, 3}};
    EXPECT_TRUE(good.validate(err)) << err;
    EXPECT_EQ(good.subMeshCount(), 2);
    EXPECT_EQ(good.subMesh(1).indexStart, 3u);
    // Asking for a submesh past the last one gives an empty range, not an out-of-bounds read.
    EXPECT_EQ(good.subMesh(2).indexCount, 0u);
}

TEST(Mesh, RecalculatedNormalsFollowTheWindingAndWeighByArea) {
    Mesh m;
    // Two triangles sharing vertex 0: a big one facing +Y and a small one facing +X.
    m.positions = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5}};
    m.indices = {0, 1, 2, 0, 3, 4};
    const uint64_t before = m.version();
    m.recalculateNormals();
    EXPECT_GT(m.version(), before);
    EXPECT_NEAR(glm::length(m.normals[0]), 1.0f, 1e-6);
    // The cross products at vertex 0 add up to (1, 100, 0), which normalises to about (0.01,
    // 0.99995, 0). Averaging the two unit normals without weights would give 0.707 on both axes
    // and fail here.
    EXPECT_GT(m.normals[0].y, 0.99f);   // area 50 against 0.5
    EXPECT_GT(m.normals[0].x, 0.0f);
    EXPECT_EQ(m.normals[1], Vec3(0, 1, 0));
    EXPECT_EQ(m.normals[3], Vec3(1, 0, 0));
    // Nothing is added up for this vertex, and normalising a zero sum would give NaN, so it has to
    // fall back to straight up.
    EXPECT_EQ(m.normals[5], Vec3(0, 1, 0));   // on no triangle
}

} // namespace
