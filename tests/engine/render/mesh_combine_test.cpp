// Combining meshes: counts, placement by each piece's matrix, normals, attributes, submeshes, mirrored
// pieces and pieces that cannot be used.
#include "engine/render/mesh.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;

namespace {

Mat4 at(const Vec3& p, float yawDeg = 0, const Vec3& scale = Vec3(1)) {
    Mat4 m = glm::translate(Mat4(1), p);
    m = glm::rotate(m, glm::radians(yawDeg), Vec3(0, 1, 0));
    return glm::scale(m, scale);
}

TEST(MeshCombine, CountsAndPlacementFollowEachPiece) {
    auto box = Mesh::box(Vec3(1));
    auto plane = Mesh::plane(2, 2, 1);
    const std::vector<CombineInstance> pieces = {
        {box, 0, at(Vec3(10, 0, 0))},
        {plane, 0, at(Vec3(0, 5, 0), 90, Vec3(2, 1, 1))},
    };
    auto m = Mesh::combine(pieces);
    ASSERT_TRUE(m);
    std::string err;
    EXPECT_TRUE(m->validate(err)) << err;
    EXPECT_EQ(m->vertexCount(), box->vertexCount() + plane->vertexCount());
    EXPECT_EQ(m->triangleCount(), box->triangleCount() + plane->triangleCount());
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    EXPECT_EQ(m->normals.size(), m->positions.size());

    // The box around x = 10; the plane stretched 2× along its own x, then turned to run along z.
    Bounds boxPart{Vec3(1e9f), Vec3(-1e9f)}, planePart{Vec3(1e9f), Vec3(-1e9f)};
    for (int i = 0; i < m->vertexCount(); ++i) {
        Bounds& b = i < box->vertexCount() ? boxPart : planePart;
        b.min = glm::min(b.min, m->positions[size_t(i)]);
        b.max = glm::max(b.max, m->positions[size_t(i)]);
    }
    EXPECT_NEAR(boxPart.center().x, 10, 1e-5f);
    EXPECT_NEAR(boxPart.size().x, 1, 1e-5f);
    EXPECT_NEAR(planePart.min.y, 5, 1e-5f);
    EXPECT_NEAR(planePart.size().z, 4, 1e-4f);
    EXPECT_NEAR(planePart.size().x, 2, 1e-4f);
    // The plane still faces up, and its indices point at its own vertices.
    for (int i = box->vertexCount(); i < m->vertexCount(); ++i) EXPECT_NEAR(m->normals[size_t(i)].y, 1, 1e-5f);
    for (size_t t = size_t(box->triangleCount()) * 3; t < m->indices.size(); ++t)
        EXPECT_GE(m->indices[t], uint32_t(box->vertexCount()));
}

TEST(MeshCombine, SubmeshesMirroringAndMissingAttributes) {
    // Two submeshes: the first triangle and the second.
    auto two = Mesh::plane(2, 2, 1);
    two->submeshes = {{0, 3}, {3, 3}};
    // A bare triangle in the XZ plane (no normals, uvs or colours) winding to face up.
    auto bare = std::make_shared<Mesh>();
    bare->positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    bare->indices = {0, 1, 2};

    auto m = Mesh::combine({{two, 1, Mat4(1)}, {bare, 0, Mat4(1)}}, false);
    ASSERT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->subMesh(0).indexCount, 3u);
    EXPECT_EQ(m->subMesh(1).indexStart, 3u);
    EXPECT_EQ(m->vertexCount(), 6) << "only the vertices the chosen submesh uses";
    EXPECT_NEAR(m->normals[3].y, 1, 1e-5f) << "a piece without normals gets them from its triangles";
    EXPECT_EQ(m->uvs[4], Vec2(0));

    // Mirrored along x, a triangle keeps facing up (its winding flips back).
    auto mirrored = Mesh::combine({{bare, 0, glm::scale(Mat4(1), Vec3(-1, 1, 1))}});
    const Vec3 a = mirrored->positions[mirrored->indices[0]], b = mirrored->positions[mirrored->indices[1]],
               c = mirrored->positions[mirrored->indices[2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0);

    // Pieces that cannot be used are left out and named; the rest is combined.
    Log::clearRecent();
    auto broken = std::make_shared<Mesh>();
    broken->name = "Broken";
    broken->positions = {{0, 0, 0}};
    broken->indices = {0, 0, 5};
    auto partial = Mesh::combine({{nullptr, 0, Mat4(1)}, {two, 3, Mat4(1)}, {broken, 0, Mat4(1)}, {bare, 0, Mat4(1)}});
    EXPECT_EQ(partial->vertexCount(), 3);
    EXPECT_TRUE(logged("W: ", "piece 0 has no mesh"));
    EXPECT_TRUE(logged("W: ", "no submesh 3"));
    EXPECT_TRUE(logged("W: ", "\"Broken\") has an index past its vertices"));
    EXPECT_EQ(Mesh::combine({})->vertexCount(), 0);
}

} // namespace
