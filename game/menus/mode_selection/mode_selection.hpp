#pragma once
// The mode selection: five track-mode tiles with their locks, glows and progress, the strip of mode
// icons led by the featured mode (remote configuration "ModeSelection"), the one-time panels of a
// mode just opened, the secret mode's countdown and panels, and the ways to the race, free mode and
// the derby. Everything it shows comes from the store; the screen itself keeps only the highlight.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Button;
class Image;
class ParticleSystem;
class Sprite;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class ModeSelection : public Behaviour {
public:
    static Ref<ModeSelection> Instance;
    static constexpr int kRewardCash = 1000;
    static constexpr float kPopScale = 1.15f;
    static constexpr float kPopSeconds = 1.0f;
    static constexpr float kLockDialogDelay = 0.5f;

    // ---- tiles, index = track mode 0..4 ----
    std::vector<Ref<Button>> ModeButtons;
    std::vector<Ref<Image>> Glow;
    Ref<GameObject> StairsLock, StairsLock1, StairsLock2, StairsLock3, StairsLock4;
    Ref<GameObject> LockDialuge;
    // How many more completed levels open the modes of 5, 9 and 10 completions.
    Ref<Text> DrangonModeUnlockTxt, JungleModeUnlockTxt, ScifiModeUnlockTxt;
    std::vector<Ref<Image>> ModeLvlsFillBar;
    std::vector<Ref<Text>> ModeLvlsText;
    // ---- the icon strip ----
    std::vector<Ref<Image>> LineBarModesImage;
    std::vector<std::shared_ptr<Sprite>> ModeSprite, ModeSpriteGray;
    // ---- panels ----
    std::vector<Ref<GameObject>> ModeRewards;     // 0..2 the panels of 5, 9, 10 completions; 3 beside any
    Ref<ParticleSystem> pr;
    std::vector<Ref<GameObject>> SecretModeItems; // 0 entry, 1 opened, 2 on unlock, 3..4 countdowns, 5 info
    Ref<GameObject> previousObj, currentObj;
    int RemoteMode = 2;
    std::string crossPromoSetting = "links.crossPromoGame";

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void ButtonControl(int ID);
    void StartBtn();
    void NextButton();
    void BackButton();
    void MultiplayerBtn();
    void FreeModeBtn();
    void DerbiModeBtn();
    void LockButton(bool action);
    void BtnSecretMode();
    void CloseSecretMode();
    void CloseRewardMode();
    void MegaRampClaim();
    void DragonClaim();
    void ScifiClaim();
    void AddRewardCash();
    void crossPromotionFun();
    void CommonFunctionality(int ID);
    void UnlockSecretModeNow();
    void ShowLockDialog();
    void HideLockDialog();

    // The progress count of a track mode's tile: "0/10" until a level is completed, then "n/ 10".
    static std::string progressText(int mode, int counter, float& fill);

    static void reflect(TypeInfo<ModeSelection>& t);

private:
    void startStep();
    void featuredStrip(int r);
    void placeUnlockTexts(int r);
    void showProgress();
    void lockStep(int r);
    void popAll();
    void pop(int i);
    bool goOn(const char* scene);
    Ref<GameObject> lockOf(int mode) const;
    Ref<GameObject> item(size_t i) const { return i < SecretModeItems.size() ? SecretModeItems[i] : Ref<GameObject>(); }
    Ref<GameObject> reward(size_t i) const { return i < ModeRewards.size() ? ModeRewards[i] : Ref<GameObject>(); }
};

} // namespace game
