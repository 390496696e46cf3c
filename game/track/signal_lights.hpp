#pragma once
// Start lights: four lamps (the object's children, in order) that show the stop colour and switch
// to the drive colour one after another.
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace game {

using namespace engine;

class SignalLights : public Behaviour {
public:
    float startDelay = 1;             // seconds before the first lamp switches
    float lightSwitchingDelay = 0.5f; // seconds between lamps
    bool runOnStart = false;
    Color stopColor{1, 0.1f, 0.05f, 1};
    Color DriveColor{0.1f, 1, 0.2f, 1};
    std::vector<Ref<GameObject>> _lights;   // exactly four slots

    void StartTrafficLights();

    void start() override;
    static void reflect(TypeInfo<SignalLights>& t);

private:
    Routine sequence();
    void paint(GameObject* lamp, const Color& c);
};

} // namespace game
