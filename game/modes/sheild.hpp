#pragma once
// The derby's shield pickup: taken by the player, it raises the shield for ten seconds.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class Sheild : public Behaviour {
public:
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<Sheild>& t);
};

} // namespace game
