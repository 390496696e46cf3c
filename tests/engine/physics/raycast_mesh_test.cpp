// Ray hits on triangle meshes report which triangle they met, where on it, and the texture coordinate
// there; other shapes report none.
#include <memory>

#include "physics_test_support.hpp"

namespace {

using namespace engine;
using phystest::PhysicsTest;

// A 2 × 2 quad in the XZ plane at y = 0, facing up, uv (0, 0) at (-1, -1) and (1, 1) at (1, 1).
std::shared_ptr<MeshData> quad() {
    auto m = std::make_shared<MeshData>();
    m->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

GameObject* meshObject(std::shared_ptr<const MeshData> m, const Vec3& pos, const Vec3& euler = Vec3(0),
                       const Vec3& scale = Vec3(1)) {
    GameObject* g = GameObject::create("Mesh");
    g->transform().setPosition(pos);
    g->transform().setEulerAngles(euler);
    g->transform().setLocalScale(scale);
    g->addComponent<MeshCollider>()->setMesh(std::move(m));
    return g;
}

TEST_F(PhysicsTest, RayHitsOnAMeshReportTheTextureCoordinateWhereTheyLand) {
    struct Case {
        const char* what;
        Vec3 pos, euler, scale;
        Vec3 rayFrom;   // the ray goes straight down
        Vec2 uv;
        int triangle;   // -1: on the diagonal, either one
    };
    const Case cases[] = {
        {"centre", Vec3(0), Vec3(0), Vec3(1), Vec3(0, 5, 0), {0.5f, 0.5f}, -1},
        {"first triangle", Vec3(0), Vec3(0), Vec3(1), Vec3(0.5f, 5, -0.5f), {0.75f, 0.25f}, 0},
        {"second triangle", Vec3(0), Vec3(0), Vec3(1), Vec3(-0.5f, 5, 0.5f), {0.25f, 0.75f}, 1},
        {"moved and scaled", Vec3(10, 2, 0), Vec3(0), Vec3(4, 1, 2), Vec3(12, 9, -1), {0.75f, 0.25f}, 0},
        // Turned half round about Y, the quad's (1, 1) corner lies at world (-1, -1).
        {"turned", Vec3(0), Vec3(0, 180, 0), Vec3(1), Vec3(-0.8f, 5, -0.6f), {0.9f, 0.8f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* g = meshObject(quad(), c.pos, c.euler, c.scale);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(c.rayFrom, Vec3(0, -1, 0), 100, hit));
        EXPECT_EQ(hit.collider, g->getComponent<MeshCollider>());
        if (c.triangle >= 0) EXPECT_EQ(hit.triangleIndex, c.triangle);
        else EXPECT_TRUE(hit.triangleIndex == 0 || hit.triangleIndex == 1) << hit.triangleIndex;
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        const Vec3 w = hit.barycentricCoordinate;
        EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-5f);
        destroyImmediate(g);
    }
}

TEST_F(PhysicsTest, MeshHitsNameTheMeshsOwnTriangleWhenBrokenTrianglesComeFirst) {
    auto m = quad();
    // A triangle naming a vertex that does not exist: left out of the shape, yet it keeps its number.
    m->indices.insert(m->indices.begin(), {0, 1, 99});
    meshObject(m, Vec3(0));
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(-0.5f, 5, 0.5f), Vec3(0, -1, 0), 100, hit));
    EXPECT_EQ(hit.triangleIndex, 2);
    EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
}

TEST_F(PhysicsTest, HitsWithoutTrianglesOrUvsReportNoTextureCoordinate) {
    RaycastHit hit;
    // A mesh without uvs: the triangle is known, the coordinate stays zero.
    auto bare = quad();
    bare->uvs.clear();
    GameObject* g = meshObject(bare, Vec3(0));
    ASSERT_TRUE(Physics::raycast(Vec3(0.5f, 5, -0.5f), Vec3(0, -1, 0), 100, hit));
    EXPECT_EQ(hit.triangleIndex, 0);
    EXPECT_EQ(hit.textureCoord, Vec2(0));
    destroyImmediate(g);

    // A convex mesh is a hull, a box has no triangles: neither says where a texture would be.
    GameObject* convex = meshObject(quad(), Vec3(0));
    convex->getComponent<MeshCollider>()->setConvex(true);
    ASSERT_TRUE(Physics::raycast(Vec3(0.5f, 5, -0.5f), Vec3(0, -1, 0), 100, hit));
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_EQ(hit.textureCoord, Vec2(0));
    destroyImmediate(convex);

    // The same hit record used for a mesh and then for a box starts clean.
    meshObject(quad(), Vec3(0));
    ground(-3);
    ASSERT_TRUE(Physics::raycast(Vec3(0.5f, 5, -0.5f), Vec3(0, -1, 0), 100, hit));
    ASSERT_EQ(hit.triangleIndex, 0);
    ASSERT_TRUE(Physics::raycast(Vec3(5, 5, 5), Vec3(0, -1, 0), 100, hit));
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_EQ(hit.barycentricCoordinate, Vec3(0));
}

} // namespace
