#pragma once
// A platform that carries the vehicle: its animation starts when the vehicle drives on, and the
// vehicle rides along as its child until it drives off.
#include "engine/core/behaviour.hpp"
#include "game/track/track_common.hpp"

namespace engine {
class Animator;
}

namespace game {

using namespace engine;

class movingRamp : public Behaviour {
public:
    Ref<Animator> anim;
    Ref<Transform> OP;   // the vehicle's parent at the start

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeInfo<movingRamp>& t);

private:
    ContactSet contacts_;
};

} // namespace game
