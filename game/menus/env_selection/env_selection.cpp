/*
 * Runs the world selection: start picks the world to highlight from the count of completed levels,
 * and CommonTask shows it and stores it as the current world. That stored world is the link
 * between the methods, since NextButton reads it back to decide whether the run may begin. A tile
 * tap goes through ButtonControl, which selects first and then tries to start. The tile animation
 * and the secret-mode entry are set off once from start and do not affect the selection.
 */
#include "game/menus/env_selection/env_selection.hpp"

#include "engine/anim/tween.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/routine.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {

// The preselection's flags, by world (world 0 has none).
constexpr const char* kWorldFlag[] = {nullptr, "NewWorld5", "NewWorld2", "NewWorld7"};

// Gives null for an index outside the list as well as for an empty reference, so callers can pass
// any world number and the scene lists may be short or have gaps.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int i) {
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
}

void showEntry(const std::vector<Ref<GameObject>>& list, int i, bool on) {
    if (GameObject* g = entry(list, i)) g->setActive(on);
}

} // namespace

Ref<EnvSelection> EnvSelection::instance;

// A world opens at its threshold, not after it: world 2 needs 6 completions, so 5 leaves it locked
// and 6 opens it. Ids outside the table return before the lookup, which also keeps the index in
// range.
bool EnvSelection::worldOpen(int id, int completed) {
    if (id < 1 || id >= World::kSelectable) return true;
    return completed >= kOpensAt[id];
}

void EnvSelection::awake() {
    instance = this;
    show(StuntDriverBtn, DataStorage::SuperHeroMode);
    show(SuperDriverBtn, !DataStorage::SuperHeroMode);
}

void EnvSelection::onDestroy() {
    // Another screen may have registered itself before this one is destroyed; its reference must
    // not be cleared.
    if (instance.get() == this) instance.reset();
}

void EnvSelection::start() {
    if (DataStorage::getInt("newEnvUnlocked") == 1) {
        // Cleared before the effects play, so the celebration happens once and not on each visit.
        DataStorage::setInt("newEnvUnlocked", 0);
        if (unlockParticles) unlockParticles->play();
        if (rewardSound) rewardSound->play();
        // The dialog belongs to the celebration: it names the world just opened (the one preselected below).
        show(UnlockDialog, true);
    }
    const int t = DataStorage::GetTotalLvlUnlocked();
    int world = DataStorage::Current_Env();
    bool preselected = false;
    // Counts down from the highest world so that the newest open one wins. With 7 completions
    // world 3 fails (it needs 8), world 2 passes (6) and the loop ends there; with 2 completions
    // no world passes and the stored one is kept.
    for (int id = World::kSelectable - 1; id >= 1 && !preselected; --id)
        if (t >= kOpensAt[id]) {
            DataStorage::setInt(kWorldFlag[id], 1);
            world = id;
            preselected = true;
        }
    if (!preselected) {
        // Without a preselected world there is nothing newly opened to name, so a dialog shown
        // above is taken down again.
        show(UnlockDialog, false);
        // A world stored by another mode's levels (4 … 6) has no tile here: the first world is taken,
        // so a tile is always lit and play starts the world the player sees.
        if (world < 0 || world >= int(Buttons.size())) world = World::City;
    }
    // Written only once the world is settled, because the text must name the same world that
    // CommonTask highlights.
    if (UnlockText && world >= 0 && size_t(world) < WorldNames.size())
        UnlockText->text = WorldNames[size_t(world)] + " IS OPEN!";
    CommonTask(world);
    startRoutine(showWorlds(), "showWorlds");
    showSecretEntry();
}

// Resets the other tiles first and then dresses the chosen one, so one glow and at most one lock
// are left showing. It does not refuse a locked world: that one is highlighted with its lock, the
// play button goes dead, and it is still stored.
void EnvSelection::CommonTask(int ID) {
    const int t = DataStorage::GetTotalLvlUnlocked();
    for (int i = 0; i < int(Buttons.size()); ++i) {
        if (i == ID) continue;
        if (Button* b = entry(Buttons, i)) b->setInteractable(true);
        showEntry(Glow, i, false);
        showEntry(LockTextBar, i, false);
        showEntry(lockImg, i, false);
    }
    const bool locked = !worldOpen(ID, t);
    if (Button* next = NextBtn.get()) {
        next->setInteractable(!locked);
        // The decoration is hidden along with the lock state, so a dead play button does not look
        // lit.
        if (next->transform().childCount() > 0) next->transform().child(0)->gameObject().setActive(!locked);
    }
    showEntry(LockTextBar, ID, locked);
    showEntry(lockImg, ID, locked);
    if (Button* b = entry(Buttons, ID)) b->setInteractable(true);
    showEntry(Glow, ID, true);
    DataStorage::Current_Env(ID);
}

// Tapping a locked tile selects it and shows its lock, and NextButton then returns without leaving
// the screen.
void EnvSelection::ButtonControl(int ID) {
    menu::click();
    CommonTask(ID);
    NextButton();
}

void EnvSelection::NextButton() {
    // The current world may be a locked one, because CommonTask stores it either way; this check
    // keeps such a world from being played.
    if (!worldOpen(DataStorage::Current_Env(), DataStorage::GetTotalLvlUnlocked())) return;
    MainScript::goToScene(Scenes::kGamePlay);
}

void EnvSelection::BackButton() {
    menu::click();
    // The garage to return to depends on the same flag that chose the driver button in awake.
    MainScript::goToScene(DataStorage::SuperHeroMode ? Scenes::kSuperSelection : Scenes::kSelection);
}

void EnvSelection::ModeSelection() {
    menu::click();
    MainScript::goToScene(Scenes::kModeSelection);
}

void EnvSelection::CloseUnlockDialog() {
    menu::click();
    show(UnlockDialog, false);
}

// The secret mode's entry while its countdown runs; its countdown displays bind themselves when shown.
void EnvSelection::showSecretEntry() {
    const bool counting = DataStorage::getInt("RewardMode") == 0;
    showEntry(SecretThings, 0, counting);
    // The dialog is only forced shut here once the countdown is over; while it runs,
    // OpenDialogueSecret is what brings the dialog up.
    if (!counting) showEntry(SecretThings, 1, false);
    if (SecretTimer* timer = SecretTimer::Instance.get()) timer->EnableSecretTimerEnv();
}

void EnvSelection::OpenDialogueSecret() { showEntry(SecretThings, 1, true); }
void EnvSelection::CloseDialogueSecret() { showEntry(SecretThings, 1, false); }

void EnvSelection::crossPromotionFun() {
    const std::string url = Settings::current().getString(crossPromoSetting);
    if (url.empty()) {
        Log::warning("EnvSelection: no address set (" + crossPromoSetting + ")");
        return;
    }
    Device::openUrl(url);
}

// Tiles start popping 0.25 seconds apart. With four tiles the last pop starts at 1.0 and ends at
// 2.0 seconds.
Routine EnvSelection::showWorlds() {
    co_await WaitForSeconds(0.25f);
    for (size_t i = 0; i < myEnvironments.size(); ++i) {
        if (GameObject* tile = myEnvironments[i].get()) {
            const Vec3 s = tile->transform().localScale();
            Tween::scale(tile, Vec3(1.1f, 1.1f, s.z), 1.0f).setEase(Ease::OutElastic);
        }
        co_await WaitForSeconds(0.25f);
    }
    // The last tile has already had 0.25 seconds of its one-second pop, so 0.8 more lets it finish
    // before the pulse takes over the same scale. A shorter wait would leave two tweens working on
    // one tile.
    co_await WaitForSeconds(0.8f);
    for (size_t i = 0; i < myEnvironments.size(); ++i)
        if (GameObject* tile = myEnvironments[i].get()) {
            // The depth scale is read from the tile and passed back, so only width and height
            // pulse.
            const Vec3 s = tile->transform().localScale();
            Tween::scale(tile, Vec3(1.12f, 1.12f, s.z), 0.5f).setEase(Ease::Linear).setLoopPingPong();
        }
}

void EnvSelection::reflect(TypeInfo<EnvSelection>& t) {
    using E = EnvSelection;
    t.staticField("instance", &E::instance);
    t.field("Buttons", &E::Buttons)
        .field("Glow", &E::Glow)
        .field("lockImg", &E::lockImg)
        .field("LockTextBar", &E::LockTextBar)
        .field("NextBtn", &E::NextBtn)
        .field("myEnvironments", &E::myEnvironments)
        .field("UnlockDialog", &E::UnlockDialog)
        .field("UnlockText", &E::UnlockText)
        .field("WorldNames", &E::WorldNames)
        .field("unlockParticles", &E::unlockParticles)
        .field("rewardSound", &E::rewardSound)
        .field("SuperDriverBtn", &E::SuperDriverBtn)
        .field("StuntDriverBtn", &E::StuntDriverBtn)
        .field("SecretThings", &E::SecretThings)
        .field("newVehicleOpenPopup", &E::newVehicleOpenPopup)
        .field("newEnvOpenPopup", &E::newEnvOpenPopup)
        .field("crossPromoSetting", &E::crossPromoSetting)
        .method("CommonTask", &E::CommonTask)
        .method("ButtonControl", &E::ButtonControl)
        .method("NextButton", &E::NextButton)
        .method("BackButton", &E::BackButton)
        .method("ModeSelection", &E::ModeSelection)
        .method("CloseUnlockDialog", &E::CloseUnlockDialog)
        .method("OpenDialogueSecret", &E::OpenDialogueSecret)
        .method("CloseDialogueSecret", &E::CloseDialogueSecret)
        .method("crossPromotionFun", &E::crossPromotionFun)
        .method("AddRewardCash", &E::AddRewardCash);
}

} // namespace game
