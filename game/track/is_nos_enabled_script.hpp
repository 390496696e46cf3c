#pragma once
// The nitro button: press and release of the boost, its forced end and the switch that hides the
// nitro controls during scripted moments.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class isNOSEnabledScript : public Behaviour {
public:
    static Ref<isNOSEnabledScript> instance;
    bool isNOSBtnPressed = false;
    bool flag = false;       // a boost is active (the raised top speed is in force)
    bool isVibrate = false;  // vibrate while boosting

    void OnPointerDown();    // press
    void OnPointerUp();      // release
    void EndNitro();         // forced end; the top speed is the caller's
    static void NitroControls(bool on);   // hide (false) or show the nitro controls

    void awake() override;
    static void reflect(TypeInfo<isNOSEnabledScript>& t);
};

} // namespace game
