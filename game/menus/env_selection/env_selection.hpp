#pragma once
// The world selection ("EnvSelection") of the ramp mode: four world tiles, the later three opened by
// completed levels; the newest opened world is preselected on arrival, tapping an open world starts
// the run, and a world that has just opened is celebrated once. The tiles pop in one after another
// and then pulse.
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioSource;
class Button;
class ParticleSystem;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class EnvSelection : public Behaviour {
public:
    static Ref<EnvSelection> instance;

    // ---- scene content, by world number ----
    std::vector<Ref<Button>> Buttons;
    std::vector<Ref<GameObject>> Glow;
    std::vector<Ref<GameObject>> lockImg;       // an entry may be empty
    std::vector<Ref<GameObject>> LockTextBar;   // "N MORE LEVELS" under a locked tile
    Ref<Button> NextBtn;                        // child 0: its lit decoration
    std::vector<Ref<GameObject>> myEnvironments;   // the tiles, in pop-in order
    Ref<GameObject> UnlockDialog;
    Ref<Text> UnlockText;                       // names the world that opened (may be empty)
    std::vector<std::string> WorldNames;        // by world number, for the unlock text
    Ref<ParticleSystem> unlockParticles;
    Ref<AudioSource> rewardSound;
    Ref<GameObject> SuperDriverBtn, StuntDriverBtn;
    // 1: the secret-mode dialog; 2 and 3: the secret countdown's labels.
    std::vector<Ref<GameObject>> SecretThings;
    Ref<GameObject> newVehicleOpenPopup, newEnvOpenPopup;   // present in the scene, not driven here
    std::string crossPromoSetting = "links.crossPromoGame";

    // Completed levels that open world 1, 2 and 3.
    static constexpr int kOpensAt[] = {0, 3, 6, 8};
    // Whether world `id` is open with `completed` levels done (worlds past 3 are always open).
    static bool worldOpen(int id, int completed);

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Selects world ID: its glow, lock bar and lock image, the play button's state; stores it.
    void CommonTask(int ID);
    void ButtonControl(int ID);
    void NextButton();
    void BackButton();
    void ModeSelection();
    void CloseUnlockDialog();
    void OpenDialogueSecret();
    void CloseDialogueSecret();
    void crossPromotionFun();
    void AddRewardCash() {}

    Routine showWorlds();

    static void reflect(TypeInfo<EnvSelection>& t);

private:
    void showSecretEntry();
};

} // namespace game
