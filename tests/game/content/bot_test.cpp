// The bot's pace over route shapes, and starting the bot.
#include "content_fixture.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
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
    game::stopBot(*car);
    eng->step(0.02f);
    EXPECT_FALSE(game::botRunning(*car));
}

} // namespace
