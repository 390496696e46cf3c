// The bot's pace over route shapes, and starting the bot.
#include "content_fixture.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/content/bot.hpp"

using namespace engine;
using game::BotPace;
using game::BotWaypoint;
using game::botTargetSpeed;

namespace {

// A straight run along +Z, then a bend of `turnDeg` spread over three waypoints `spacing` apart.
std::vector<BotWaypoint> routeWithBend(float straight, float turnDeg, float spacing = 12) {
    std::vector<BotWaypoint> r;
    for (float z = 0; z <= straight; z += spacing) r.push_back({Vec3(0, 0, z)});
    Vec3 p = r.back().position;
    float yaw = 0;
    for (int i = 0; i < 3; ++i) {
        yaw += turnDeg / 3 * kDeg2Rad;
        p += Vec3(std::sin(yaw), 0, std::cos(yaw)) * spacing;
        r.push_back({p});
    }
    for (int i = 0; i < 4; ++i) {
        p += Vec3(std::sin(yaw), 0, std::cos(yaw)) * spacing;
        r.push_back({p});
    }
    return r;
}

TEST(BotPace, SlowsForWhatComesAndNotForWhatIsFar) {
    const BotPace pace;
    const auto straight = routeWithBend(600, 0);
    EXPECT_FLOAT_EQ(botTargetSpeed(straight, 1, Vec3(0), pace), pace.cruise);
    const auto bend = routeWithBend(300, 90);
    const float farAway = botTargetSpeed(bend, 1, Vec3(0), pace);
    const float near = botTargetSpeed(bend, 24, Vec3(0, 0, 280), pace);
    EXPECT_FLOAT_EQ(farAway, pace.cruise) << "a bend 300 m off needs no braking yet";
    EXPECT_LT(near, 70.0f);
    // Radius of the bend: 12 m legs turning 30° each.
    const float radius = 12.0f / (30.0f * kDeg2Rad);
    EXPECT_GE(near, std::sqrt(pace.lateral * radius) * 3.6f - 0.1f);
    // A sharper bend asks for less.
    EXPECT_LT(botTargetSpeed(routeWithBend(300, 150), 24, Vec3(0, 0, 280), pace), near);
}

TEST(BotPace, KeepsSpeedThroughATakeOffAndSlowsOnPlanksAndCrests) {
    const BotPace pace;
    // A crest: level, then dropping away steeply.
    std::vector<BotWaypoint> crest;
    for (int i = 0; i < 6; ++i) crest.push_back({Vec3(0, 0, 12.0f * float(i))});
    for (int i = 1; i < 5; ++i) crest.push_back({Vec3(0, -6.0f * float(i), 60 + 12.0f * float(i))});
    const float overCrest = botTargetSpeed(crest, 5, Vec3(0, 0, 56), pace);
    EXPECT_LT(overCrest, 60.0f) << "the wheels would leave the road";
    // The same shape at a jump's lip is the jump: keep the speed.
    crest[5].takeOff = true;
    EXPECT_FLOAT_EQ(botTargetSpeed(crest, 5, Vec3(0, 0, 56), pace), pace.cruise);

    auto plank = routeWithBend(120, 0);
    for (auto& w : plank) w.narrow = w.position.z > 60;
    EXPECT_NEAR(botTargetSpeed(plank, 6, Vec3(0, 0, 71), pace), pace.narrow, 8.0f);
    // Already on the plank, 11 m before its next waypoint: no more than plank pace.
    EXPECT_FLOAT_EQ(botTargetSpeed(plank, 7, Vec3(0, 0, 73), pace), pace.narrow);
}

TEST(KeyboardBotKeys, BrakesToStandStillAtTheEndOfAParkingLevel) {
    std::vector<BotWaypoint> road;
    for (float z = 0; z <= 100; z += 10) road.push_back({Vec3(0, 0, z)});
    game::KeyboardStyle finish, park;
    park.parkAtEnd = true;
    const Vec3 at(0, 0, 20), fwd(0, 0, 1);
    const int n = int(road.size());
    // 80 m before the bay: flat out towards a finish line, braking for a bay at 100 km/h...
    EXPECT_TRUE(game::keyboardKeys(road, 3, n, at, fwd, 100, 30, 0, {}, finish).up);
    const game::KeyboardKeys fast = game::keyboardKeys(road, 3, n, at, fwd, 100, 30, 0, {}, park);
    EXPECT_TRUE(fast.down);
    EXPECT_FALSE(fast.up);
    // ... but not yet at 60, which the braking distance left still allows.
    EXPECT_TRUE(game::keyboardKeys(road, 3, n, at, fwd, 60, 30, 0, {}, park).up);
    // Past the last waypoint: no throttle.
    EXPECT_FALSE(game::keyboardKeys(road, n - 1, n, Vec3(0, 0, 101), fwd, 3, 30, 0, {}, park).up);
}

using Bot = gamecontenttest::ContentTest;

TEST_F(Bot, StartsOnlyWithAVehicleAndALevel) {
    GameObject* car = GameObject::create("Car");
    EXPECT_NE(game::startBot(*car).find("no vehicle controller"), std::string::npos);
    car->addComponent<VehicleController>();
    EXPECT_EQ(game::startBot(*car), "no level loaded");
    GameObject* route = GameObject::create("Waypoints");
    route->addComponent<WaypointContainer>()->closedLoop = false;
    for (float z : {0.0f, 20.0f, 40.0f}) GameObject::create("WP", &route->transform())->transform().setPosition(Vec3(0, 0, z));
    car->transform().setPosition(Vec3(0, 1, 19));
    EXPECT_EQ(game::startBot(*car), "");
    EXPECT_TRUE(game::botRunning(*car));
    EXPECT_EQ(car->getComponent<AIDriver>()->currentWaypoint, 1) << "carries on from where the car is";
    // Driven on, then put back at a checkpoint near the start as after a fall: it heads from there.
    eng->step(0.02f);
    car->getComponent<AIDriver>()->currentWaypoint = 2;
    car->transform().setPosition(Vec3(0, 1, 38));
    eng->step(0.02f);
    EXPECT_EQ(car->getComponent<AIDriver>()->currentWaypoint, 2);
    car->transform().setPosition(Vec3(0, 1, 1));
    eng->step(0.02f);
    EXPECT_EQ(car->getComponent<AIDriver>()->currentWaypoint, 0) << "picks up the road where it was put back";
    game::stopBot(*car);
    eng->step(0.02f);
    EXPECT_FALSE(game::botRunning(*car));
}

// ---- the keyboard bot ----------------------------------------------------------------------------

TEST(KeyboardBotView, SeesTheRoadUntilItLeavesThePictureOrDropsBehindACrest) {
    const game::KeyboardStyle style;
    const Vec3 eye(0, 2, -6), ahead(0, 0, 1);
    struct Case {
        const char* what;
        std::vector<BotWaypoint> route;
        int seenEnd;
    };
    std::vector<BotWaypoint> straight, crest, sharpLeft, far;
    for (int i = 0; i < 10; ++i) straight.push_back({Vec3(0, 0, 20.0f * float(i))});
    // Level for 60 m, then a steep drop: the road beyond the lip is hidden under it.
    for (int i = 0; i < 4; ++i) crest.push_back({Vec3(0, 0, 20.0f * float(i))});
    for (int i = 1; i < 4; ++i) crest.push_back({Vec3(0, -8.0f * float(i), 60 + 20.0f * float(i))});
    // 40 m ahead the road turns hard left, out of the side of the picture.
    for (int i = 0; i < 3; ++i) sharpLeft.push_back({Vec3(0, 0, 20.0f * float(i))});
    for (int i = 1; i < 4; ++i) sharpLeft.push_back({Vec3(-40.0f * float(i), 0, 40)});
    for (int i = 0; i < 30; ++i) far.push_back({Vec3(0, 0, 20.0f * float(i))});
    const Case cases[] = {
        {"a short straight: all of it", straight, 10},
        {"over a crest: up to the lip", crest, 4},
        {"a hairpin: the leg in front only", sharpLeft, 4},
        {"a long straight: as far as the eye judges (300 m)", far, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(game::visibleRouteEnd(c.route, 0, eye, ahead, 60, style), c.seenEnd);
    }
}

TEST(KeyboardBotKeys, DigitalSteeringAndThrottleFromWhatIsInView) {
    const game::KeyboardStyle style;
    const auto route = routeWithBend(300, 90);   // along +Z, then a right bend from z = 300
    const int n = int(route.size());
    struct Case {
        const char* what;
        Vec3 position;
        int next;
        float kmh, tapPhase;
        int seenEnd;
        bool up, down, left, right;
    } cases[] = {
        {"on the line, the bend far off: full throttle, no steering", Vec3(0, 0, 10), 1, 80, 0.0f, n, true, false, false, false},
        {"well left of the line: the right key", Vec3(-4, 0, 10), 1, 60, 0.5f, n, true, false, false, true},
        {"well right of the line: the left key", Vec3(4, 0, 10), 1, 60, 0.5f, n, true, false, true, false},
        {"a little off: a short tap, up late in it", Vec3(-0.5f, 0, 10), 1, 60, 0.95f, n, true, false, false, false},
        {"too fast for the bend in view: off the throttle, on the brake", Vec3(0, 0, 270), 23, 140, 0.0f, n, false, true, false, false},
        {"the road goes out of view 26 m on: lift off", Vec3(0, 0, 10), 1, 90, 0.0f, 4, false, false, false, false},
        {"... and much too fast for that: brake", Vec3(0, 0, 10), 1, 120, 0.0f, 4, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const game::KeyboardKeys k =
            game::keyboardKeys(route, c.next, c.seenEnd, c.position, Vec3(0, 0, 1), c.kmh, 25, c.tapPhase, {}, style);
        EXPECT_EQ(k.up, c.up);
        EXPECT_EQ(k.down, c.down);
        EXPECT_EQ(k.left, c.left);
        EXPECT_EQ(k.right, c.right);
    }
}

TEST_F(Bot, TheKeyboardBotPressesThePlayersKeys) {
    GameObject* car = GameObject::create("Car");
    car->addComponent<VehicleController>();
    GameObject* route = GameObject::create("Waypoints");
    route->addComponent<WaypointContainer>()->closedLoop = false;
    for (float x : {30.0f, 60.0f, 90.0f}) GameObject::create("WP", &route->transform())->transform().setPosition(Vec3(x, 0, 10));
    EXPECT_EQ(game::startKeyboardBot(*car), "no player input");
    auto* input = GameObject::create("Input")->addComponent<VehicleInput>();
    EXPECT_EQ(game::startKeyboardBot(*car), "");
    // The road lies ahead and well to the right: after the reaction time the throttle is down and
    // the right arrow is tapped, never the left, as a keyboard's keys.
    int right = 0, left = 0;
    for (int i = 0; i < 40; ++i) {
        eng->step(0.02f);
        if (i < 9) {
            EXPECT_EQ(input->activeDevice(), InputDevice::None) << "reacting at step " << i;
        }
        right += input->inputs().steer == 1.0f;
        left += input->inputs().steer < 0.0f;
    }
    EXPECT_EQ(input->activeDevice(), InputDevice::Keyboard);
    EXPECT_EQ(input->inputs().throttle, 1.0f);
    EXPECT_GT(right, 0);
    EXPECT_EQ(left, 0);
    game::stopKeyboardBot(*car);
    EXPECT_EQ(input->activeDevice(), InputDevice::None) << "every key let go";
}

} // namespace
