#pragma once
// An object offered only once the player is past the first levels: whenever it is shown it stays
// only if the current level is above 2.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class ButtonDsabler : public Behaviour {
public:
    static constexpr int kFirstLevelShown = 3;

    void onEnable() override;

    static void reflect(TypeInfo<ButtonDsabler>&) {}
};

} // namespace game
