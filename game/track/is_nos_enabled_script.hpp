#pragma once
// The nitro button: press and release of the boost, its forced end and the switch that hides the
// nitro controls during scripted moments. The gauge (MainScript.NOSFillBar) sits two levels below
// the button; the gameplay controller's frame step watches it (dry and re-armed states).
#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

using namespace engine;

class isNOSEnabledScript : public Behaviour {
public:
    static Ref<isNOSEnabledScript> instance;
    bool isNOSBtnPressed = false;
    bool flag = false;       // a boost is active (the raised top speed is in force)
    bool isVibrate = false;  // vibrate while boosting
    float vibrateInterval = 0.4f;   // seconds between pulses while boosting

    void OnPointerDown();    // press
    void OnPointerUp();      // release
    void EndNitro();         // forced end; the top speed is the caller's
    static void NitroControls(bool on);   // hide (false) or show the nitro controls

    // ---- shared with the gameplay controller's gauge watch ----
    static constexpr float kIdleFieldOfView = 80.0f;
    static constexpr float kBoostFieldOfView = 110.0f;
    // The nitro button: NOSFillBar's grandparent, or null.
    static GameObject* nitroButton();
    // The nitro button's and the gauge's own buttons.
    static void setButtonsInteractable(bool on);
    // A child of the current vehicle (AllPlayers[current_vehicle], else Player), or null.
    static GameObject* vehicleChild(const char* name);
    static void showTrail(bool on);
    static void playVehicleNitro(bool on);
    // The speed-lines particles of the last created vehicle, or null.
    static ParticleSystem* speedLines();
    // The kit's current controller's top speed, and the chase camera's widest view.
    static void setTopSpeed(float kmh);
    static void setMaximumFieldOfView(float degrees);

    void awake() override;
    void update() override;
    static void reflect(TypeInfo<isNOSEnabledScript>& t);

private:
    float sinceVibrate_ = 0;
};

} // namespace game
