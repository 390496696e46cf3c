#include "game/modes/opponent_pace.hpp"

#include "engine/core/game_object.hpp"
#include <algorithm>

#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

void OpponentPace::fixedUpdate() {
    auto* ai = getComponent<AIDriver>();
    if (!ai || !ai->waypointContainer) return;
    if (route_.get() != ai->waypointContainer.get() || points_.size() != size_t(ai->waypointContainer->count())) {
        route_ = ai->waypointContainer.get();
        points_.clear();
        for (Transform* t : ai->waypoints())
            points_.push_back({t->position(), t->gameObject().name().starts_with("TakeOff"), t->gameObject().name().starts_with("Narrow")});
    }
    if (auto* vc = getComponent<VehicleController>(); vc && vc->engineRunning()) running_ += Time::deltaTime();
    BotPace pace;
    pace.cruise = std::min(cruise, startKmh + getawayKmhPerSecond * running_);
    pace.lateral = lateral;
    ai->targetSpeed = botTargetSpeed(points_, ai->currentWaypoint, transform().position(), pace);
    ai->cornerSpeed = ai->targetSpeed;   // the pace already allows for the bends
}

void OpponentPace::reflect(TypeInfo<OpponentPace>& t) {
    t.field("cruise", &OpponentPace::cruise)
        .field("lateral", &OpponentPace::lateral)
        .field("startKmh", &OpponentPace::startKmh)
        .field("getawayKmhPerSecond", &OpponentPace::getawayKmhPerSecond);
}

} // namespace game
