/*
 * Runs the panel shown at the end of a level and turns its buttons into navigation, unlocks and ad
 * requests. A press is stored as a name in PressedButton, then ShowOffer() hides the panel and
 * OfferClose() picks the action by that name. Most actions go through MainScript, whose navigation
 * counter tells ShowOffer() whether the player is really leaving. Unlock state and level progress
 * are kept in DataStorage, and levelAdvanced_ stops repeated presses from counting a level twice.
 */
#include "game/menus/level_complete_ui.hpp"

#include "engine/prefs/preference_store.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

namespace {


// Takes a pointer to member, so a caller can name the popup without holding a MainScript; with no
// controller nothing is shown.
void showPopup(Ref<GameObject> MainScript::*popup) {
    if (MainScript* ms = MainScript::Instance()) show(ms->*popup, true);
}

bool anyPopupShown() {
    MainScript* ms = MainScript::Instance();
    return ms && (shown(ms->newWorldOpenPopup) || shown(ms->newVehicleOpenPopup) || shown(ms->newModeOpenPopup));
}

// Straight to a scene when there is no gameplay controller to go through.
void loadDirectly(const char* scene) {
    // Set before the load so that the next scene runs at normal speed even if the game was paused.
    Time::setTimeScale(1);
    SceneManager::loadScene(scene);   // an unknown scene is logged and changes nothing
}

} // namespace

Ref<LevelCompleteUI> LevelCompleteUI::instance;

void LevelCompleteUI::awake() {
    // The first object keeps the role; a later one does not displace it while it is still set.
    if (!instance) instance = this;
    // The hook captures nothing and looks up `instance` when it is called, so it does nothing if
    // the screen is gone by then.
    RunHooks::openCompleteButtons = [] {
        if (instance) instance->OpenCompleteButtons();
    };
    show(CompleteScreen, true);
    show(RateUsScreen, false);
    show(OfferScreen, false);
    show(DoubleReward, false);
}

void LevelCompleteUI::onEnable() {
    // Lets the level be counted again each time the screen is enabled.
    levelAdvanced_ = false;
    if (DataStorage::Current_Mode() == Mode::Pvp) show(ProgressBar, false);
}

void LevelCompleteUI::ButtonPress(const std::string& ButtonName) {
    PressedButton = ButtonName;
    ShowOffer();
}

void LevelCompleteUI::ShowOffer() {
    show(CompleteScreen, false);
    // The counter is compared rather than a result returned: if it reads 5 before and still 5
    // after, and no popup is up, the press led nowhere and the panel comes back.
    const int before = MainScript::navigations;
    OfferClose();
    // Nothing loads and no popup took over (a screen that is not there, the track pack missing):
    // the player keeps the panel and its buttons.
    if (MainScript::navigations == before && !anyPopupShown()) show(CompleteScreen, true);
}

// Moves the level on at most once per enabling. The panel can return after a press, so a player
// may press Garage and then Home, and the second press must not skip a level.
void LevelCompleteUI::advanceLevel() {
    if (levelAdvanced_) return;
    levelAdvanced_ = true;
    DataStorage::current_level(DataStorage::current_level() + 1);
}

void LevelCompleteUI::OfferClose() {
    show(OfferScreen, false);
    show(RateUsScreen, false);
    // Read before advanceLevel() changes the stored level, so the unlock tests below share one
    // value taken at the start.
    const int L = DataStorage::Level();
    MainScript* ms = MainScript::Instance();
    const std::string& b = PressedButton;
    if (b == "Garage") {
        advanceLevel();
        // The flag is set together with the grant, so the popup replaces the garage only once; the
        // next such press at level 7 goes to the garage. This grant also makes vehicle 1 the
        // current one, which the Environment and Home grants do not.
        if (L == 7 && DataStorage::getInt("isGaragePressFirstTime") == 0) {
            DataStorage::setInt("isGaragePressFirstTime", 1);
            DataStorage::VehicleStatus(1, 1);
            DataStorage::current_vehicle(1);
            showPopup(&MainScript::newVehicleOpenPopup);
        } else {
            MoveToGarageScene();
        }
        if (L == 3 && DataStorage::getInt("NewWorld2") != 1) {
            DataStorage::setInt("newEnvUnlocked", 1);
            showPopup(&MainScript::newWorldOpenPopup);
        }
    } else if (b == "Environment") {
        advanceLevel();
        if (L == 3 && DataStorage::getInt("isEnvPressFirstTime") == 0) {
            DataStorage::setInt("isEnvPressFirstTime", 1);
            DataStorage::setInt("newEnvUnlocked", 1);
            showPopup(&MainScript::newWorldOpenPopup);
        } else {
            MoveToWorldSelection();
        }
        if (L == 3 && DataStorage::VehicleStatus(1) != 1) {
            DataStorage::VehicleStatus(1, 1);
            showPopup(&MainScript::newVehicleOpenPopup);
        }
    } else if (b == "Next") {
        // Next and ReStart do not call advanceLevel() here; they hand over to MainScript and do
        // nothing without one.
        if (ms) ms->NextLevelButton();
    } else if (b == "ReStart") {
        if (ms) ms->RestartButton(false);
    } else if (b == "Home") {
        advanceLevel();
        // Level 3 shows the new world popup unless NewWorld2 is 1. Level 7 grants vehicle 1 and
        // shows its popup if it is not yet owned. In the remaining cases, such as level 5 or level
        // 7 with the vehicle owned, the player goes home.
        if (L == 3 && DataStorage::getInt("NewWorld2") != 1) {
            DataStorage::setInt("newEnvUnlocked", 1);
            showPopup(&MainScript::newWorldOpenPopup);
        } else if (L != 7 || DataStorage::VehicleStatus(1) == 1) {
            if (ms) ms->HomeButton(false);
        } else {
            DataStorage::VehicleStatus(1, 1);
            showPopup(&MainScript::newVehicleOpenPopup);
        }
    } else if (b == "Continue") {
        // This choice and the next one can work without a controller by loading their scene
        // directly. A name that matches no branch does nothing, and ShowOffer() then restores the
        // panel.
        if (ms) ms->ContinueBtnFun();
        else loadDirectly(Scenes::kEnvSelection);
    } else if (b == "MoveToVehicleSelection") {
        DataStorage::current_vehicle(1);
        DataStorage::VehicleStatus(1, 1);
        if (ms) ms->moveToVehicleSelection();
        else loadDirectly(Scenes::kSelection);
    }
}

// The buttons are opened right after the ad request returns, and also when there is no ads
// manager.
void LevelCompleteUI::OpenDoubleReward() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowRewardedInterStitialHandler();
    else show(CompleteScreen, true);
    OpenCompleteButtons();
}

void LevelCompleteUI::OpenCompleteButtons() {
    show(CompleteScreen, true);
    show(DoubleReward, false);
    show(Buttons, true);
}

// The delayed call is made by name, so the string must stay equal to the name registered in
// reflect().
void LevelCompleteUI::DoubleNoThanks() { invoke("ShowInterstitial", 1.0f); }

// The failure is handled at once, while the interstitial follows a second later.
void LevelCompleteUI::NoThanks() {
    invoke("ShowInterstitial", 1.0f);
    if (MainScript* ms = MainScript::Instance()) ms->OnLevelFails();
}

void LevelCompleteUI::ShowInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void LevelCompleteUI::closePopupBtn(Ref<GameObject> obj) { show(obj, false); }

// Without a controller this does nothing, so the counter stays put and ShowOffer() brings the
// panel back.
void LevelCompleteUI::MoveToGarageScene() {
    if (MainScript* ms = MainScript::Instance()) ms->moveToVehicleSelection();
}

void LevelCompleteUI::MoveToWorldSelection() {
    if (MainScript* ms = MainScript::Instance()) ms->EnvBtnFun();
}

void LevelCompleteUI::MoveToHomeScene() {
    if (MainScript* ms = MainScript::Instance()) ms->HomeButton(false);
}

// `obj` is taken by value so that the routine holds its own reference across the wait; a `sec` of
// 0 or less skips the wait.
Routine LevelCompleteUI::WaitAndActive(float sec, Ref<GameObject> obj, bool action) {
    if (sec > 0) co_await WaitForSeconds(sec);
    show(obj, action);
}

void LevelCompleteUI::reflect(TypeInfo<LevelCompleteUI>& t) {
    using U = LevelCompleteUI;
    // The strings are the names other code binds to, so they must be kept as spelled even if a
    // member is renamed. levelAdvanced_ is not registered.
    t.staticField("instance", &U::instance);
    t.field("CompleteScreen", &U::CompleteScreen)
        .field("RateUsScreen", &U::RateUsScreen)
        .field("OfferScreen", &U::OfferScreen)
        .field("DoubleReward", &U::DoubleReward)
        .field("Buttons", &U::Buttons)
        .field("ProgressBar", &U::ProgressBar)
        .field("PressedButton", &U::PressedButton)
        .method("ButtonPress", &U::ButtonPress)
        .method("ShowOffer", &U::ShowOffer)
        .method("OfferClose", &U::OfferClose)
        .method("OpenDoubleReward", &U::OpenDoubleReward)
        .method("OpenCompleteButtons", &U::OpenCompleteButtons)
        .method("DoubleNoThanks", &U::DoubleNoThanks)
        .method("NoThanks", &U::NoThanks)
        .method("ShowInterstitial", &U::ShowInterstitial)
        .method("closePopupBtn", &U::closePopupBtn)
        .method("MoveToGarageScene", &U::MoveToGarageScene)
        .method("MoveToWorldSelection", &U::MoveToWorldSelection)
        .method("MoveToHomeScene", &U::MoveToHomeScene)
        .method("ContinoueBtnFun", &U::ContinoueBtnFun);
}

} // namespace game
