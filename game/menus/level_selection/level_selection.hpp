#pragma once
// The level selection ("LevelSelection"): the ten levels of the current mode (a track mode or the
// derby) on a row that scrolls by drag and by mouse wheel. Completed levels carry three stars, the
// highest open level is highlighted, the one after it opens for this visit by a rewarded video, the
// rest are locked. An open level goes on to the garage of the chosen driver type.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Button;
class RectTransform;
class Sprite;
} // namespace engine

namespace game {

using namespace engine;

class LevelSelection : public Behaviour {
public:
    static Ref<LevelSelection> instance;

    // Views 0 … 4 for the track modes, 5 for the derby; in each, child 0 / 0 / 0 is the scrolled row.
    static constexpr int kDerbyView = 5;
    // The row's placement: the content's x for level 0, and the step between two levels.
    static constexpr float kRowOrigin = 576.5889f;
    static constexpr float kRowStep = 290.0f;

    // ---- scene content; the per-level lists are by absolute level number (0 … 59) ----
    std::vector<Ref<GameObject>> LevelsView;
    std::vector<Ref<GameObject>> levelBtns;
    std::vector<Ref<GameObject>> levelsLock, SelectionGlow, rewardObj, stars;
    std::vector<std::shared_ptr<Sprite>> stars_sprites;   // 1: the earned star
    std::vector<Ref<GameObject>> dialogues;               // 0: locked, 1: the video offer
    Ref<GameObject> levels;
    Ref<Button> play;
    Ref<GameObject> SuperDriverBtn, StuntDriverBtn;
    // 1: the secret-mode dialog; 2 and 3: the secret countdown's labels.
    std::vector<Ref<GameObject>> SecretThings;

    // ---- set here ----
    int level_range = 0;     // the highest open level of this visit
    int current_level = 0;   // the highlighted level
    Ref<RectTransform> scrollContent;
    Ref<GameObject> previousObj, currentObj;

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

    void LevelSelect(int value);
    void StartBtn();
    void ControlsHandling(const std::string& name);
    void VideoComplete();
    void onRewardedVideoCompleted();
    void OpenDialogueSecret();
    void CloseDialogueSecret();
    void ShowAd();
    void ShowInterstitial();
    void EmptyFunc() {}

    static void reflect(TypeInfo<LevelSelection>& t);

private:
    void showSecretEntry();
    void buildRow(int mode);
    void goToGarage();
    static bool builtIn(int level);
};

} // namespace game
