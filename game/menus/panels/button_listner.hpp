#pragma once
// On a button that leads out of the game (a store page, a web page): its click tells the ad manager
// that the app-open ad shown on the way back would interrupt the player.
#include "engine/core/behaviour.hpp"

namespace engine {
class Button;
}

namespace game {

using namespace engine;

class ButtonListner : public Behaviour {
public:
    void start() override;
    void onDestroy() override;
    // The click listener (also reachable from scene events).
    void markAdShown();

    static void reflect(TypeInfo<ButtonListner>& t);

private:
    Ref<Button> myButton;
    int listener_ = 0;
};

} // namespace game
