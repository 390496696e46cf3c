#pragma once
// On a button that leads out of the game (a store page, a link): its click raises
// ConstantValues.BlockAppOpen, so returning to the game does not greet the player with an app-open ad.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class BlockAppOpen : public Behaviour {
public:
    void start() override;

    static void reflect(TypeInfo<BlockAppOpen>&) {}

private:
    Routine AddClickHandler();
    int listener_ = 0;
};

} // namespace game
