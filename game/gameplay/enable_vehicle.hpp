#pragma once
// The try-a-vehicle offer: each time its panel opens it draws a vehicle the player does not own yet
// (the panel's last display object stands in when the draw is owned), and after the video it puts the
// player into that vehicle for one run.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class EnableVehicle : public Behaviour {
public:
    static Ref<EnableVehicle> Instance;   // the offer opened last
    static constexpr int kDisplays = 13;  // display objects taken from the panel's children

    bool ObjectivePanel = false;   // the panel sits before a run rather than after a completion
    // The panel's vehicle display objects, each named by its vehicle number in decimal.
    std::vector<Ref<GameObject>> UnlockedVehicles;

    void onEnable() override;
    // The video was watched: the drawn vehicle becomes the one driven next, on trial.
    void SetVehicleNow();

    static void reflect(TypeInfo<EnableVehicle>& t);

private:
    int RandomNumber = 0;
};

} // namespace game
