// The HUD's level progress bar: the share of the start-to-finish route the player has covered, on
// route shapes and in a real run.
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/gameplay/route_progress.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

namespace {

using game::RouteProgress;

// 0..100 m along +Z, a waypoint every 10 m; the start at 10, the finish at 90.
RouteProgress straightRoute() {
    std::vector<Vec3> pts;
    for (int i = 0; i <= 10; ++i) pts.push_back(Vec3(0, 0, 10.0f * float(i)));
    RouteProgress r;
    r.build(pts, Vec3(1, 0, 10), Vec3(0, 2, 90));
    return r;
}

TEST(RouteProgress, TheShareOfTheRouteFromStartToFinish) {
    struct Case {
        const char* what;
        Vec3 at;
        float share;
    } cases[] = {
        {"at the start", Vec3(0, 0, 10), 0.0f},
        {"a quarter on, off the line", Vec3(3, 1, 30), 0.25f},
        {"half way", Vec3(0, 0, 50), 0.5f},
        {"at the finish", Vec3(0, 0, 90), 1.0f},
        {"in the run-off after it", Vec3(0, 0, 100), 1.0f},
        {"behind the start line", Vec3(0, 0, 2), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouteProgress r = straightRoute();
        EXPECT_NEAR(r.length(), 80.0f, 1e-3f);
        EXPECT_NEAR(r.at(c.at), c.share, 1e-3f);
    }
    RouteProgress none;
    none.build({Vec3(0)}, Vec3(0), Vec3(0));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.at(Vec3(5)), 0.0f) << "a level without a route shows an empty bar";
}

// A helix: the upper turn passes 4 m over the lower one. Driving up it, the bar follows the turn the
// car is on; a respawn far back is found again along the whole route.
TEST(RouteProgress, FollowsTheTurnTheCarIsOnAndARespawn) {
    std::vector<Vec3> pts;
    const int perTurn = 24;
    for (int i = 0; i <= 2 * perTurn; ++i) {
        const float a = 2.0f * kPi * float(i) / float(perTurn);
        pts.push_back(Vec3(30 * std::sin(a), 4.0f * float(i) / float(perTurn), 30 * std::cos(a)));
    }
    RouteProgress r;
    r.build(pts, pts.front(), pts.back());
    float last = -1;
    for (int i = 0; i <= 2 * perTurn; ++i) {
        // Driving 3 m above the road's line: nearer to the turn above in the second half's start.
        const float share = r.at(pts[size_t(i)] + Vec3(0, 2.5f, 0));
        EXPECT_GE(share, last - 1e-3f) << "waypoint " << i;
        last = share;
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
    EXPECT_NEAR(r.at(pts[6] + Vec3(0, 0.5f, 0)), 6.0f / 48.0f, 0.02f) << "back at a checkpoint of the first turn";
}

using ProgressBarTest = GameplayTest;

// In a run: empty at the start, following the car along the route, full on the finish line.
TEST_F(ProgressBarTest, FillsFromThePlayersPlaceAlongTheRoute) {
    startRun(2, 20, 0);
    ASSERT_TRUE(ms()->Player);
    ASSERT_TRUE(ms()->CanvasObj.ProgressBar);
    Image* fill = nullptr;
    for (Image* img : ms()->CanvasObj.ProgressBar->getComponentsInChildren<Image>(true))
        if (img->type == ImageType::Filled) fill = img;
    ASSERT_NE(fill, nullptr);
    WaypointContainer* route = nullptr;
    for (WaypointContainer* w : GameObject::findObjectsOfType<WaypointContainer>())
        if (w->gameObject().name() == "Waypoints") route = w;
    ASSERT_TRUE(route);
    const std::vector<Transform*> wps = route->waypoints();
    Transform* finishAt = route->transform().parent()->find("Finish");
    ASSERT_TRUE(finishAt);
    GameObject* finish = &finishAt->gameObject();
    // The heads-up display as at the hand-over of the controls.
    ms()->CanvasObj.GamePlayScreen->setActive(true);
    ASSERT_TRUE(ms()->CanvasObj.ProgressBar->activeInHierarchy()) << "a jungle run shows the bar";
    frames(1);
    EXPECT_LT(fill->fillAmount(), 0.03f) << "at the start";
    auto put = [&](const Vec3& p) {
        ms()->Player->getComponent<Rigidbody>()->setIsKinematic(true);
        ms()->Player->transform().setPosition(p + Vec3(0, 0.8f, 0));
        frames(1);
        return fill->fillAmount();
    };
    float last = fill->fillAmount();
    for (size_t i = 1; i < wps.size(); i += 4) {
        if (glm::length(wps[i]->position() - finish->transform().position()) < 5) break;
        const float f = put(wps[i]->position());
        EXPECT_GE(f, last) << "waypoint " << i;
        last = f;
    }
    EXPECT_GT(last, 0.6f);
    EXPECT_NEAR(put(finish->transform().position()), 1.0f, 0.02f) << "on the finish line";
}

} // namespace

} // namespace gptest
