#pragma once
// Shows the player's cash on a text widget, every frame: "1500$".
#include "engine/core/behaviour.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

class totalCash : public Behaviour {
public:
    Ref<Text> CashText;

    void update() override;

    static void reflect(TypeInfo<totalCash>& t);
};

} // namespace game
