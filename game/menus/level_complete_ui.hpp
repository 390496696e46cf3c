#pragma once
// The level-complete panel of the gameplay scene: its buttons, the double-reward offer and the
// one-time announcements of a new vehicle and a new world.
#include <string>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class LevelCompleteUI : public Behaviour {
public:
    static Ref<LevelCompleteUI> instance;   // the first panel created
    Ref<GameObject> CompleteScreen, RateUsScreen, OfferScreen, DoubleReward, Buttons, ProgressBar;

    void ButtonPress(const std::string& ButtonName);
    void ShowOffer();
    void OfferClose();          // carries out the last pressed button
    void OpenDoubleReward();
    void OpenCompleteButtons();
    void DoubleNoThanks();
    void NoThanks();
    void ShowInterstitial();
    void closePopupBtn(Ref<GameObject> obj);
    void MoveToGarageScene();
    void MoveToWorldSelection();
    void MoveToHomeScene();
    Routine WaitAndActive(float sec, Ref<GameObject> obj, bool action);
    void ContinoueBtnFun() {}   // kept for the scene's bindings; the gameplay controller continues

    void awake() override;
    void onEnable() override;
    static void reflect(TypeInfo<LevelCompleteUI>& t);

private:
    std::string PressedButton;
    // The panel moves the level on once per showing, however many of its buttons are pressed.
    bool levelAdvanced_ = false;
    void advanceLevel();
};

} // namespace game
