#pragma once
// The title screen every start passes through: the game's name and a bar that fills over a few
// seconds, then the consent screen.
#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
}

namespace game {

using namespace engine;

class SplashScreen : public Behaviour {
public:
    Ref<Image> FillBar;
    float Seconds = 2.0f;   // game time the bar takes to fill

    void start() override;

    static void reflect(TypeInfo<SplashScreen>& t);

private:
    Routine Fill();
};

} // namespace game
