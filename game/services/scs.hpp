#pragma once
// Keeps a cloud layer centred on the player and turns it slowly about the vertical axis.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class SCS : public Behaviour {
public:
    Ref<Transform> Player;
    float CloudsSpeed = 0.0f;   // degrees per second of game time

    void update() override;

    static void reflect(TypeInfo<SCS>& t);
};

} // namespace game
