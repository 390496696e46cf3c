#include "game/content/bot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/spline_follower.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

using namespace engine;

namespace {

// Sets the AI driver's target speed every physics step (see BotPace).
class BotPacer final : public Behaviour {
public:
    BotPace pace;
    void fixedUpdate() override {
        auto* ai = getComponent<AIDriver>();
        if (!ai || !ai->waypointContainer) return;
        if (points_.size() != size_t(ai->waypointContainer->count())) {
            points_.clear();
            for (Transform* t : ai->waypoints())
                points_.push_back({t->position(), t->gameObject().name().starts_with("TakeOff"), t->gameObject().name().starts_with("Narrow")});
            rides_.clear();
            for (SplineFollower* f : GameObject::findObjectsOfType<SplineFollower>()) rides_.push_back(f);
        }
        // Carried along a ride's path: hands off the pedals, so the driver neither thinks itself
        // stuck nor backs out when the ride lets go.
        for (const Ref<SplineFollower>& f : rides_)
            if (f && f->target.get() == &transform()) {
                ai->targetSpeed = ai->cornerSpeed = 0;
                return;
            }
        ai->targetSpeed = botTargetSpeed(points_, ai->currentWaypoint, transform().position(), pace);
        ai->cornerSpeed = ai->targetSpeed;   // the pace already allows for the bends
    }

private:
    std::vector<BotWaypoint> points_;
    std::vector<Ref<SplineFollower>> rides_;
};

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

WaypointContainer* levelRoute() {
    for (WaypointContainer* w : GameObject::findObjectsOfType<WaypointContainer>())
        if (w->gameObject().name() == "Waypoints") return w;
    return nullptr;
}
} // namespace

float botTargetSpeed(const std::vector<BotWaypoint>& route, int next, const Vec3& position, const BotPace& pace) {
    const float cruise = pace.cruise / 3.6f, g = 9.81f;
    float best = cruise;
    const int n = int(route.size());
    if (n < 3 || next < 0) return pace.cruise;
    // Distance along the route from the car to each coming waypoint; at each, the bend through it
    // (sideways and up or down) gives the fastest speed there, and that speed plus what braking
    // over the distance can shed is the fastest allowed now.
    float dist = glm::length(flat(route[size_t(std::min(next, n - 1))].position - position));
    for (int i = std::max(next, 1); i + 1 < n; ++i) {
        const Vec3 a = route[size_t(i)].position - route[size_t(i - 1)].position;
        const Vec3 b = route[size_t(i + 1)].position - route[size_t(i)].position;
        const float la = glm::length(flat(a)), lb = glm::length(flat(b));
        if (i > next) dist += la;
        if (dist > 200.0f) break;
        if (la < 1e-3f || lb < 1e-3f) continue;
        // The lip and the landing: no bend to slow for, the jump wants speed.
        if (route[size_t(i)].takeOff || route[size_t(i - 1)].takeOff) continue;
        const float span = 0.5f * (std::min(la, 30.0f) + std::min(lb, 30.0f));
        float vMax = route[size_t(i)].narrow ? pace.narrow / 3.6f : cruise;
        const float turn = std::acos(std::clamp(glm::dot(flat(a), flat(b)) / (la * lb), -1.0f, 1.0f));
        if (turn > 0.02f) vMax = std::min(vMax, std::sqrt(pace.lateral * span / turn));
        const float pitch = std::atan2(b.y, lb) - std::atan2(a.y, la);   // < 0 over a crest, > 0 in a dip
        if (std::fabs(pitch) > 0.01f)
            vMax = std::min(vMax, std::sqrt((pitch < 0 ? pace.crest : pace.dip) * g * span / std::fabs(pitch)));
        best = std::min(best, std::sqrt(vMax * vMax + 2.0f * pace.braking * dist));
    }
    return std::max(best, 6.0f) * 3.6f;
}

std::string startBot(GameObject& player, BotPace pace) {
    auto* vc = player.getComponent<VehicleController>();
    if (!vc) return "no vehicle controller on " + player.path();
    WaypointContainer* route = levelRoute();
    if (!route || route->count() == 0) return "no level loaded";
    auto* ai = player.getComponent<AIDriver>();
    if (!ai) ai = player.addComponent<AIDriver>();
    ai->setEnabled(true);
    ai->targetSpeed = pace.cruise;
    ai->setRoute(route);
    auto* pacer = player.getComponent<BotPacer>();
    if (!pacer) pacer = player.addComponent<BotPacer>();
    pacer->pace = pace;
    // Skip the waypoints already behind the vehicle, so a bot started mid-run carries on from there.
    const Vec3 p = player.transform().position();
    int nearest = 0;
    float best = 1e30f;
    for (int i = 0; i < route->count(); ++i) {
        const float d = glm::length(route->waypoint(i)->position() - p);
        if (d < best) best = d, nearest = i;
    }
    ai->currentWaypoint = nearest;
    vc->usePlayerInput = false;
    vc->startEngine();
    return "";
}

void stopBot(GameObject& player) {
    if (auto* pacer = player.getComponent<BotPacer>()) destroy(pacer);
    if (auto* ai = player.getComponent<AIDriver>()) destroy(ai);
    if (auto* vc = player.getComponent<VehicleController>()) vc->usePlayerInput = true;
}

bool botRunning(const GameObject& player) {
    auto* ai = player.getComponent<AIDriver>();
    return ai && ai->enabled() && !ai->isDestroying();
}

} // namespace game
