#pragma once
// The direction arrow: the level's waypoint list and the arrow that turns to the next waypoint.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

// On the level's waypoint parent; its children, in order, are the waypoints.
class ArrowDirectionPoints : public Behaviour {
public:
    static Ref<ArrowDirectionPoints> instance;   // set at creation only when none is set
    std::vector<Ref<GameObject>> targetPoints;
    int targetPointIndex = 0;

    // The vehicle left a waypoint: on to the next (the last one is kept).
    void NextPoint();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void reflect(TypeInfo<ArrowDirectionPoints>& t);
};

// On the arrow object that rides with the vehicle.
class CarDirectionArrowScript : public Behaviour {
public:
    static Ref<CarDirectionArrowScript> instance;   // set at creation only when none is set
    Ref<GameObject> target;

    void UpdateTarget(int val);

    void awake() override;
    void onEnable() override;
    void start() override;
    void lateUpdate() override;
    void onDestroy() override;
    static void reflect(TypeInfo<CarDirectionArrowScript>& t);

private:
    Routine handOver();
    Routine findWaypoints();
};

} // namespace game
