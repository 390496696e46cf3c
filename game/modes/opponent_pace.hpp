#pragma once
// The race opponent's pace: the AI driver's target speed set every physics step from the bends and
// crests ahead, the way the test bot paces itself, but at a lower cruise and a gentler grip. The
// opponent so drives every track cleanly and a little slower than a clean run: a player who keeps
// the throttle down and misses no jump wins; one who brakes for every bend or falls does not.
#include <vector>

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

    void fixedUpdate() override;
    static void reflect(TypeInfo<OpponentPace>& t);

private:
    std::vector<BotWaypoint> points_;
    Ref<Object> route_;
    float running_ = 0;   // seconds with the engine on
};

} // namespace game
