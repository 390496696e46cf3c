// The direction arrow: it turns to the level's waypoints in order as the vehicle leaves them.
#include <glm/geometric.hpp>

#include "game/track/direction_arrow.hpp"
#include "tests/game/track/track_fixture.hpp"

namespace {

using namespace tracktest;
using game::ArrowDirectionPoints;
using game::CarDirectionArrowScript;

// Only the route is shared here; each test creates its own arrow, so it decides whether the script
// starts before or after the waypoints exist.
class Arrow : public TrackTest {
protected:
    // Waypoints round a corner: ahead, then to the right, then back.
    GameObject* waypoints() {
        GameObject* parent = GameObject::create("Waypoints");
        const Vec3 at[] = {Vec3(0, 0, 30), Vec3(30, 0, 30), Vec3(30, 0, -10)};
        for (int i = 0; i < 3; ++i) {
            GameObject* wp = triggerBox("WP " + std::to_string(i), "TargetPoint", at[i]);
            wp->transform().setParent(&parent->transform());
        }
        // Added last, when all three waypoints are already children of the parent.
        parent->addComponent<ArrowDirectionPoints>();
        return parent;
    }
    static Vec3 towards(const GameObject* arrow, const GameObject* wp) {
        // A unit vector, so its dot product with the arrow's forward is the cosine of the angle
        // between them: above 0.999 means within about 2.6 degrees.
        return glm::normalize(wp->transform().position() - arrow->transform().position());
    }
};

TEST_F(Arrow, PointsAlongTheWaypointsOnePerExitAndStaysOnTheLast) {
    vehicle();
    GameObject* arrowObj = GameObject::create("Arrow");
    auto* arrow = arrowObj->addComponent<CarDirectionArrowScript>();
    frames(20);
    EXPECT_FALSE(arrow->target) << "no waypoints yet: the start-up keeps looking";
    GameObject* route = waypoints();
    seconds(0.3f);
    std::vector<GameObject*> wp;
    for (Transform* t : route->transform().children()) wp.push_back(&t->gameObject());
    ASSERT_EQ(arrow->target.get(), wp[0]);
    EXPECT_GT(glm::dot(arrowObj->transform().forward(), towards(arrowObj, wp[0])), 0.999f);

    // The exit goes straight to the vehicle's handler, so no driving through the trigger boxes is
    // needed.
    dc->Exit(wp[0]);
    frames(1);
    EXPECT_EQ(arrow->target.get(), wp[1]);
    EXPECT_GT(glm::dot(arrowObj->transform().forward(), towards(arrowObj, wp[1])), 0.999f);
    dc->Exit(wp[0]);
    EXPECT_EQ(arrow->target.get(), wp[1]) << "a waypoint counts once: its trigger is off";
    dc->Exit(wp[1]);
    // Leaving the last waypoint has no successor to turn to, so target and index must both stay at
    // 2 instead of running past the end.
    dc->Exit(wp[2]);
    EXPECT_EQ(arrow->target.get(), wp[2]);
    EXPECT_EQ(route->getComponent<ArrowDirectionPoints>()->targetPointIndex, 2) << "the last one is kept";
}

TEST_F(Arrow, FreeModeLeavesTheArrowToTheFreeModeAndDerbyHidesIt) {
    DataStorage::Current_Mode(6);
    GameObject* route = waypoints();
    auto* arrow = GameObject::create("Arrow")->addComponent<CarDirectionArrowScript>();
    seconds(0.5f);
    EXPECT_FALSE(arrow->target);
    (void)route;
    DataStorage::Current_Mode(7);
    GameObject* derbyArrow = GameObject::create("DerbyArrow");
    // Inactive while the script is added, so the script first wakes at setActive(true). No frame
    // runs before the check: the arrow must hide itself during that very activation.
    derbyArrow->setActive(false);
    derbyArrow->addComponent<CarDirectionArrowScript>();
    derbyArrow->setActive(true);
    EXPECT_FALSE(derbyArrow->activeSelf());
}

} // namespace
