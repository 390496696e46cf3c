// The AI driver on routes: laps a closed loop, stops at the end of an open one, backs out when
// stuck, and hands control back when disabled.
#include "vehicle_test_support.hpp"

using namespace engine;
using namespace vehtest;

namespace {

class AiTest : public VehicleTest {
protected:
    // A square route of side `side` with a waypoint at each corner and mid-side, starting ahead of the car.
    WaypointContainer* squareRoute(float side, bool closed) {
        GameObject* r = GameObject::create("Route");
        auto* wc = r->addComponent<WaypointContainer>();
        wc->closedLoop = closed;
        const float h = side / 2;
        const Vec3 pts[] = {{0, 0, h}, {h, 0, h}, {h, 0, 0}, {h, 0, -h}, {0, 0, -h}, {-h, 0, -h}, {-h, 0, 0}, {-h, 0, h}};
        int i = 0;
        for (const Vec3& p : pts) GameObject::create("WP" + std::to_string(i++), &r->transform())->transform().setPosition(p);
        return wc;
    }
    VehicleController* aiCar(WaypointContainer* route, const Vec3& pos = Vec3(-25, 1, 0)) {
        GameObject* g = GameObject::create("Ai");
        g->transform().setPosition(pos);
        auto* ai = g->addComponent<AIDriver>();
        ai->setRoute(route);
        ai->targetSpeed = 50;
        return g->addComponent<VehicleController>();
    }
    static AIDriver* ai(VehicleController* v) { return v->getComponent<AIDriver>(); }
};

TEST_F(AiTest, CompletesAClosedLoopInOrder) {
    ground();
    WaypointContainer* route = squareRoute(50, true);
    VehicleController* v = aiCar(route);
    ai(v)->setRoute(route);
    ai(v)->currentWaypoint = 7;   // starting on the west side, heading north
    std::vector<int> order;
    // Driving to waypoint 7 first, the first wrap to 0 comes early; the second closes the lap.
    for (int i = 0; i < 2500 && ai(v)->laps < 2; ++i) {
        steps(1);
        if (order.empty() || order.back() != ai(v)->currentWaypoint) order.push_back(ai(v)->currentWaypoint);
        ASSERT_GT(uprightness(v), 0.8f);
    }
    EXPECT_EQ(ai(v)->laps, 2);
    EXPECT_EQ(order, (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_FALSE(ai(v)->finished());
    EXPECT_EQ(ai(v)->waypoints().size(), 8u);
    EXPECT_EQ(VehicleController::current(), nullptr) << "an AI car is not the player's";
}

TEST_F(AiTest, StopsAtTheEndOfAnOpenRoute) {
    ground();
    WaypointContainer* route = squareRoute(50, false);
    VehicleController* v = aiCar(route, Vec3(0, 1, -10));
    for (int i = 0; i < 2500 && !ai(v)->finished(); ++i) steps(1);
    ASSERT_TRUE(ai(v)->finished());
    seconds(3);
    EXPECT_LT(v->speed(), 1.0f);
    const Vec3 last = route->waypoint(7)->position();
    const Vec3 p = v->transform().position();
    EXPECT_LT(glm::length(Vec3(p.x - last.x, 0, p.z - last.z)), 15.0f);
}

TEST_F(AiTest, BacksOutWhenStuckAgainstAWallAndCarriesOn) {
    ground();
    // Parked nose to a wall, with the route off to the right.
    GameObject* wall = GameObject::create("Wall");
    wall->transform().setPosition(Vec3(0, 1, 3.4f));
    wall->addComponent<BoxCollider>()->setSize(Vec3(40, 2, 1));
    GameObject* r = GameObject::create("Route");
    auto* route = r->addComponent<WaypointContainer>();
    route->closedLoop = false;
    for (float x : {20.0f, 40.0f}) GameObject::create("WP", &r->transform())->transform().setPosition(Vec3(x, 0, 0));
    VehicleController* v = aiCar(route, Vec3(0, 1, 0));
    bool reversed = false;
    for (int i = 0; i < 1500 && !ai(v)->finished(); ++i) {
        steps(1);
        reversed |= ai(v)->reversing();
    }
    EXPECT_TRUE(reversed);
    EXPECT_TRUE(ai(v)->finished()) << "got away from the wall";
}

TEST_F(AiTest, PushedOffItsLineItSteersBack) {
    ground();
    WaypointContainer* route = squareRoute(60, true);
    VehicleController* v = aiCar(route, Vec3(-30, 1, -5));
    ai(v)->currentWaypoint = 7;
    seconds(2);
    body(v)->addForce(Vec3(20000, 0, 0), ForceMode::Impulse);
    for (int i = 0; i < 2000 && ai(v)->currentWaypoint != 2; ++i) steps(1);
    EXPECT_EQ(ai(v)->currentWaypoint, 2);
}

TEST_F(AiTest, DisabledDriverLeavesTheCarToThePlayer) {
    ground();
    WaypointContainer* route = squareRoute(50, true);
    auto* vi = GameObject::create("Input")->addComponent<VehicleInput>();
    VehicleController* v = aiCar(route);
    seconds(2);
    ASSERT_GT(v->speed(), 10.0f);
    ai(v)->setEnabled(false);
    v->reverseOnBrake = false;
    vi->pressBrake();
    seconds(4);
    EXPECT_LT(v->speed(), 0.5f);
}

TEST_F(AiTest, ALongCarIsGivenTheLockItsWheelbaseNeeds) {
    // The same aim ahead and to the side: a bus with wheels 4.8 m apart needs more lock than a
    // sedan's 2.6 m for the same arc.
    WaypointContainer* route = squareRoute(50, true);
    auto steerFor = [&](float wheelbase) {
        VehicleController* v = aiCar(route, Vec3(-25, 1, 0));
        v->wheels.resize(4);
        for (int i = 0; i < 4; ++i) v->wheels[size_t(i)].position = Vec3(i % 2 ? 0.9f : -0.9f, 0, i < 2 ? wheelbase / 2 : -wheelbase / 2);
        ai(v)->currentWaypoint = 0;   // the point (0, 0, 25): ahead and to the right
        return ai(v)->drive(*v, 0.02f).steer;
    };
    const float sedan = steerFor(2.6f), bus = steerFor(4.8f);
    EXPECT_GT(sedan, 0.0f);
    EXPECT_NEAR(bus / sedan, 4.8f / 2.6f, 0.25f);
}

} // namespace
