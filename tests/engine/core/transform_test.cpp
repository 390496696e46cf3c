// Local and world poses, parent changes, sibling order, Euler conversions.
#include <glm/geometric.hpp>

#include "core_test_support.hpp"

using namespace engine;
using coretest::EngineTest;

namespace {

// The tolerance is absolute and applies to each component separately. The default of 1e-4 leaves
// room for float rounding in the quaternion and scale arithmetic.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EulerTest, ConversionsRoundTripAndFollowTheAxisConvention) {
    // Yaw turns forward toward +X; pitch tips forward downward; roll turns up toward -X.
    expectNear(quatFromEuler({0, 90, 0}) * kForward, {1, 0, 0});
    expectNear(quatFromEuler({90, 0, 0}) * kForward, {0, -1, 0});
    expectNear(quatFromEuler({0, 0, 90}) * kUp, {-1, 0, 0});
    // The cases mix angles close to the 0/360 wrap, such as 350 and 359, with turns past 180,
    // where a sign or range mistake in the conversion would show.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 5}, {0, 270, 0}, {80, 190, 359}, {30, 0, 180}};
    for (const Vec3& e : cases) {
        const Quat q = quatFromEuler(e);
        const Vec3 back = eulerFromQuat(q);
        // Compares the rotations and not the angle triples, because different Euler angles can
        // describe the same rotation.
        EXPECT_LT(quatAngle(q, quatFromEuler(back)), 0.01f) << e.x << "," << e.y << "," << e.z;
        for (float c : {back.x, back.y, back.z}) {
            // Angles come back in the half-open range from 0 up to 360, so -10 has to be reported
            // as 350.
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 360.0f);
        }
    }
    // For a small pitch the very same triple must return. The tolerance is wider because the
    // values are degrees, where float rounding is larger.
    expectNear(eulerFromQuat(quatFromEuler({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

TEST_F(EngineTest, WorldPoseComposesThroughParents) {
    auto* p = GameObject::create("p");
    auto* c = GameObject::create("c", &p->transform());
    p->transform().setPosition({10, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    p->transform().setLocalScale({2, 2, 2});
    c->transform().setLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then translation: (0,0,1) doubles to (0,0,2), the yaw of
    // 90 turns it to (2,0,0), and adding the parent's position gives (12,0,0).
    expectNear(c->transform().position(), {12, 0, 0});
    expectNear(c->transform().forward(), {1, 0, 0});
    expectNear(c->transform().lossyScale(), {2, 2, 2});
    c->transform().setPosition({10, 5, 0});
    // The offset from the parent is (0,5,0). The yaw leaves the Y axis alone, and dividing by the
    // scale of 2 gives 2.5.
    expectNear(c->transform().localPosition(), {0, 2.5f, 0});
    expectNear(p->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(EngineTest, ParentChangesKeepOrResetTheWorldPose) {
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b");
    a->transform().setPosition({5, 0, 0});
    a->transform().setEulerAngles({0, 45, 0});
    b->transform().setPosition({1, 2, 3});
    b->transform().setParent(&a->transform(), true);
    expectNear(b->transform().position(), {1, 2, 3});
    EXPECT_EQ(a->transform().childCount(), 1);

    auto* d = GameObject::create("d");
    d->transform().setLocalPosition({1, 0, 0});
    d->transform().setParent(&a->transform(), false);
    // With false the local values stay, so the world position changes to wherever the new parent
    // places (1,0,0).
    expectNear(d->transform().localPosition(), {1, 0, 0});
    expectNear(d->transform().position(), a->transform().transformPoint({1, 0, 0}));

    b->transform().setParent(nullptr, true);
    expectNear(b->transform().position(), {1, 2, 3});
    EXPECT_EQ(b->transform().parent(), nullptr);
    // The remaining child is d.
    EXPECT_EQ(a->transform().childCount(), 1);
}

TEST_F(EngineTest, ACycleIsRefused) {
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b", &a->transform());
    a->transform().setParent(&b->transform());
    // Both links are checked, because a refused call must leave the existing hierarchy as it was.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(b->transform().parent(), &a->transform());
}

TEST_F(EngineTest, SiblingOrderAndPathLookup) {
    auto* root = GameObject::create("root");
    auto* x = GameObject::create("x", &root->transform());
    auto* y = GameObject::create("y", &root->transform());
    auto* z = GameObject::create("z", &root->transform());
    EXPECT_EQ(y->transform().siblingIndex(), 1);
    z->transform().setAsFirstSibling();
    EXPECT_EQ(root->transform().child(0), &z->transform());
    // The order is now z, x, y.
    EXPECT_EQ(x->transform().siblingIndex(), 1);
    x->transform().setSiblingIndex(99);
    // An index past the end is clamped to the last place, giving z, y, x.
    EXPECT_EQ(x->transform().siblingIndex(), 2);
    GameObject::create("deep", &y->transform());
    // The path starts below the object searched, so "root" is not part of it.
    EXPECT_EQ(root->transform().find("y/deep")->gameObject().name(), "deep");
    EXPECT_EQ(root->transform().find("y/missing"), nullptr);
}

TEST_F(EngineTest, LookAtPointsForwardAtTheTarget) {
    auto* a = GameObject::create("a");
    a->transform().setPosition({0, 0, 0});
    a->transform().lookAt(Vec3(10, 0, 10));
    expectNear(a->transform().forward(), glm::normalize(Vec3(1, 0, 1)));
    expectNear(a->transform().up(), {0, 1, 0});
    a->transform().lookAt(Vec3(0, 10, 0));   // straight up: still a valid rotation
    // Up is not checked here, since it cannot stay (0,1,0) once forward takes that direction.
    expectNear(a->transform().forward(), {0, 1, 0});
}

} // namespace
