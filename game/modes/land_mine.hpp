#pragma once
// A derby mine: an opponent driving over it loses 0.1; the player loses 0.1 (shield or not) and is
// thrown up. It blows once: the trigger and the visible parts go at once, the object a second later.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class LandMine : public Behaviour {
public:
    static constexpr float kThrow = 20000.0f;   // upward impulse on the player, N·s

    Ref<GameObject> Explosion, mesh1, mesh2, mesh3;

    void onTriggerEnter(Collider& other) override;
    Routine turnOff();
    static void reflect(TypeInfo<LandMine>& t);

private:
    bool fired_ = false;
};

} // namespace game
