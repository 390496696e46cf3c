#pragma once
// The pickups' own halves: coins drawn to the vehicle while the magnet is on, the sparkle of a coin
// taken, and the clean-up of a broken prop.
#include "engine/core/behaviour.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"

namespace game {

using namespace engine;

// On each coin.
class CoinsMagnet : public Behaviour {
public:
    static Ref<CoinsMagnet> Instance;   // the last started coin
    bool Moving = false;                // flying to the vehicle

    // Starts the flight once, to where the vehicle's magnet point is now.
    void SetDestination();

    void start() override;
    void update() override;
    static void reflect(TypeInfo<CoinsMagnet>& t);

private:
    RunLink controller_;
};

// The gold sparkle where a coin was taken: a burst from the vehicle's "CoinSparkle" effect (none on a
// vehicle without one).
inline constexpr int kCoinSparkles = 28;
void playCoinBurst(GameObject& vehicle, const Vec3& at);

// On each breakable prop, disabled until the prop breaks.
class AutoDestroyScript : public Behaviour {
public:
    float timeToDestroy = 3;

    void onEnable() override;
    void ClearBoxDestroy();   // 0.1 s after the break: the next prop may break
    void DestroyProp();       // timeToDestroy after the break
    static void reflect(TypeInfo<AutoDestroyScript>& t);
};

} // namespace game
