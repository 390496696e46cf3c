#pragma once
// Computer drivers. A WaypointContainer is a route: its child transforms in order, open (the car
// stops at the last one) or closed (it laps). An AIDriver on a vehicle follows a route at a target
// speed: pure-pursuit steering towards a point ahead on the route, slowing for sharp corners, and
// backing out when it is stuck against something.
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/vehicle/drive_inputs.hpp"

namespace engine {

class VehicleController;

class WaypointContainer final : public Behaviour {
public:
    bool closedLoop = true;

    std::vector<Transform*> waypoints() const;
    int count() const;
    Transform* waypoint(int index) const;   // null when out of range

    static void reflect(TypeInfo<WaypointContainer>& t);
};

class AIDriver final : public Behaviour {
public:
    Ref<WaypointContainer> waypointContainer;
    float targetSpeed = 80.0f;          // km/h on a straight
    float cornerSpeed = 30.0f;          // km/h through a right-angle corner
    float lookAhead = 6.0f;             // metres, at low speed
    float lookAheadPerSpeed = 0.6f;     // extra metres per m/s
    float waypointRadius = 5.0f;        // a waypoint counts as reached within this distance
    float stuckTime = 1.5f;             // seconds nearly still under throttle before backing out
    float reverseTime = 1.2f;           // seconds spent backing out
    int currentWaypoint = 0;            // index of the waypoint being driven to
    int laps = 0;                       // completed laps of a closed route

    std::vector<Transform*> waypoints() const;
    bool finished() const { return finished_; }
    bool reversing() const { return reverseLeft_ > 0; }
    // Switches to another route, starting from its first waypoint.
    void setRoute(WaypointContainer* route);

    // The controller asks for inputs once per fixed step.
    DriveInputs drive(const VehicleController& vehicle, float dt);

    static void reflect(TypeInfo<AIDriver>& t);

private:
    bool finished_ = false;
    float stuckFor_ = 0, reverseLeft_ = 0, reverseSteer_ = 0;
};

} // namespace engine
