/*
 * Measures how far along a polyline a point lies and feeds the result to the HUD's filled image. A
 * route is built once per level from its waypoints, with start and finish turned into distances
 * along it. After that each update projects the player's position onto the segments near the last
 * match and scales the distance to 0..1. The remembered segment carries over from one call to the
 * next, so queries depend on their order.
 */
#include "game/gameplay/route_progress.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/gameplay/main_script_topics.hpp"

namespace game {

using namespace engine;

void RouteProgress::build(std::vector<Vec3> route, const Vec3& start, const Vec3& finish) {
    pts_ = std::move(route);
    cum_.assign(pts_.size(), 0.0f);
    for (size_t i = 1; i < pts_.size(); ++i) cum_[i] = cum_[i - 1] + glm::length(pts_[i] - pts_[i - 1]);
    segment_ = 0;
    start_ = finish_ = 0;
    // With under two points there is no segment to project on; start_ and finish_ stay 0, so
    // empty() holds.
    if (pts_.size() < 2) return;
    const int last = int(pts_.size()) - 1;
    int seg = 0;
    float off = 0;
    // Finish goes first because both calls write seg: the value left for segment_ must be the
    // start's, where the first at() begins to search.
    finish_ = along(finish, 0, last, seg, off);
    start_ = along(start, 0, last, seg, off);
    segment_ = seg;
}

void RouteProgress::clear() {
    pts_.clear();
    cum_.clear();
    start_ = finish_ = 0;
    segment_ = 0;
}

float RouteProgress::along(const Vec3& p, int from, int to, int& segment, float& offRoute) const {
    float best = 1e30f, bestAlong = 0;
    for (int i = std::max(0, from); i < std::min(to, int(pts_.size()) - 1); ++i) {
        const Vec3 a = pts_[size_t(i)], d = pts_[size_t(i + 1)] - a;
        const float len2 = glm::dot(d, d);
        // u is the projection's place on the segment, held to its ends. Two equal points give a
        // zero length, and u = 0 avoids dividing by it.
        const float u = len2 > 1e-6f ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
        const float dist = glm::length(p - (a + d * u));
        // A segment starting at 40 with length 10 and u = 0.3 gives 43. The strict comparison
        // keeps the earlier segment on a tie.
        if (dist < best) best = dist, bestAlong = cum_[size_t(i)] + u * std::sqrt(len2), segment = i;
    }
    offRoute = best;
    return bestAlong;
}

float RouteProgress::at(const Vec3& p) {
    if (empty()) return 0;
    int seg = segment_;
    float off = 0;
    // Looks at two segments behind and five ahead: from segment 10, that is 8 to 15. along() trims
    // the range at the route's ends.
    float s = along(p, segment_ - 2, segment_ + 6, seg, off);
    // Far from where it was (a respawn, a long jump): the whole route.
    if (off > 25.0f) s = along(p, 0, int(pts_.size()) - 1, seg, off);
    segment_ = seg;
    // empty() was ruled out above, so the divisor is positive. With start 20 and finish 220, a
    // distance of 70 gives 0.25.
    return std::clamp((s - start_) / (finish_ - start_), 0.0f, 1.0f);
}

// ---- the HUD's level progress bar ------------------------------------------------------------------

void MainScript::updateProgressBar() {
    GameObject* bar = CanvasObj.ProgressBar.get();
    if (!bar || !bar->activeInHierarchy() || !Player) return;
    if (!progressFill_)
        for (Image* img : bar->getComponentsInChildren<Image>(true))
            if (img->type == ImageType::Filled) {
                progressFill_ = img;
                break;
            }
    if (!progressFill_) return;
    // The level's route, found again when the level changes (a restart, the next level).
    if (!progressRoute_) {
        routeProgress_.clear();
        // Unscaled time keeps the retry running while the game is frozen, and the scene is
        // searched at most once a second.
        if (Time::unscaledTime() < progressRetryAt_) return;
        progressRetryAt_ = Time::unscaledTime() + 1.0f;   // none yet (derby, free mode): look again later
        for (WaypointContainer* w : GameObject::findObjectsOfType<WaypointContainer>()) {
            if (w->gameObject().name() != "Waypoints") continue;
            Transform* level = w->transform().parent();
            Transform* finish = level ? level->find("Finish") : nullptr;
            GameObject* start = nullptr;
            if (level) level->gameObject().visit([&](GameObject& g) { return g.name() == "StartPosition" ? (start = &g, true) : false; });
            if (!finish || !start) continue;
            std::vector<Vec3> pts;
            for (Transform* t : w->waypoints()) pts.push_back(t->position());
            routeProgress_.build(std::move(pts), start->transform().position(), finish->position());
            // A route whose finish does not lie beyond its start cannot be scaled, so the next
            // container is tried.
            if (routeProgress_.empty()) continue;
            progressRoute_ = w;
            break;
        }
        if (!progressRoute_) return;
    }
    progressFill_->setFillAmount(routeProgress_.at(Player->transform().position()));
}

} // namespace game
