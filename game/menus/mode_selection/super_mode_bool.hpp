#pragma once
// The driver-type panel over the mode selection: stunt vehicles (the vehicle garage) or super cars
// (the super-car garage). The first choice of super cars may play the super cars' introduction, a
// cutscene of 54 seconds that the player can skip; "SuperModeCutScenePlayed" is written once it has
// been watched to its end or skipped.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class SuperModeBool : public Behaviour {
public:
    static constexpr float kCutSceneSeconds = 54;
    static constexpr const char* kPlayedKey = "SuperModeCutScenePlayed";

    Ref<GameObject> CutScene, SuperHeroSelectionCanvas, ModeSelectionCanvas, DirectionalLight, Camera;

    void awake() override;
    void update() override;
    void onDestroy() override;

    void SuperBtn();
    void StuntBtn();
    void SkipHeroCutSceneBtn();

    // Whether the introduction is on the screen (the back key skips it then).
    static bool cutscenePlaying();

    static void reflect(TypeInfo<SuperModeBool>& t);

private:
    Routine PlayCutScene();
    void closeCutScene();
    void toModes();

    static Ref<SuperModeBool> current_;
};

} // namespace game
