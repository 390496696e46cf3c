#pragma once
// The race opponent's pace: the AI driver's target speed set every physics step from the bends and
// crests ahead, the way the test bot paces itself, but at a lower cruise and a gentler grip. The
// opponent so drives every track cleanly and a little slower than a clean run: a player who keeps
// the throttle down and misses no jump wins; one who brakes for every bend or falls does not.
//
// The loop rides take the opponent as they take the player: through a ride's trigger it is carried
// along the ride's path for as long as the player's ride lasts (in its own lane, so two cars on
// one ride do not meet), then handed back to its driver at the path's speed. Without that it would
// drive along the loop's base while the player is held on the ride.
#include <string>
#include <vector>

#include "engine/anim/spline_path.hpp"
#include "engine/core/behaviour.hpp"
#include "game/content/bot.hpp"

namespace game {

using namespace engine;

class OpponentPace : public Behaviour {
public:
    float cruise = 82.0f;     // km/h on straights (the bot cruises at 100)
    float lateral = 3.0f;     // m/s² through bends (the bot: 4.5)
    // A gentle getaway: the cap rises from `startKmh` by `getawayKmhPerSecond` after the start, so
    // the two cars do not reach the first bend side by side and shove each other off the track.
    float startKmh = 30.0f;
    float getawayKmhPerSecond = 10.0f;
    // Added to each ride's own rate (path fractions per second), as the player's trigger handler
    // adds its `animSpeed`: the generator gives both the same figure.
    float rideSpeed = 0.125f;

    // The rate (path fractions per second) of the ride a trigger tag starts, without `rideSpeed`;
    // 0 for a tag that is no ride.
    static float rideRate(const std::string& tag);

    bool riding() const { return ride_.get() != nullptr; }

    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<OpponentPace>& t);

private:
    void startRide(SplinePath& path, float rate);
    void rideStep(float dt);
    void endRide();

    std::vector<BotWaypoint> points_;
    Ref<Object> route_;
    float running_ = 0;   // seconds with the engine on

    Ref<SplinePath> ride_;
    float rideRate_ = 0, rideAt_ = 0, lane_ = 0;
    Vec3 ridePos_{0};
};

} // namespace game
