#pragma once
// The player's progress along a level's route from the start to the finish: what the HUD's level
// progress bar shows.
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class RouteProgress {
public:
    // The route's points in order (the level's "Waypoints"), where the run starts and where the
    // finish line is; both are placed on the route where it passes nearest.
    void build(std::vector<engine::Vec3> route, const engine::Vec3& start, const engine::Vec3& finish);
    void clear();
    bool empty() const { return pts_.size() < 2 || finish_ <= start_; }
    // Start to finish along the route, in metres.
    float length() const { return empty() ? 0.0f : finish_ - start_; }
    // 0 at the start, 1 at the finish: where along the route the point lies. The search stays near
    // the last answer, so a road that passes over or under itself (a spiral) does not jump to the
    // other turn; a point far from there (a respawn) is looked for along the whole route.
    float at(const engine::Vec3& p);

private:
    // Distance along the route of the point's nearest place on segments [from, to).
    float along(const engine::Vec3& p, int from, int to, int& segment, float& offRoute) const;
    std::vector<engine::Vec3> pts_;
    std::vector<float> cum_;   // distance along the route at each point
    float start_ = 0, finish_ = 0;
    int segment_ = 0;
};

} // namespace game
