// The end of a run: the reward, the progress and what it opens, the result and fail panels, and every
// way out of the gameplay scene.
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/io/resources.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/bus_selection.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/cash_increment.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

namespace {

constexpr int kPvpMode = 5, kFreeMode = 6, kDerbyMode = 7;
constexpr int kPvpLevels = 20;

void setActive(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

int prefInt(const char* key) {
    PreferenceStore* s = PreferenceStore::current();
    return s ? s->getInt(key) : 0;
}

void setPrefInt(const char* key, int v) {
    if (PreferenceStore* s = PreferenceStore::current()) s->setInt(key, v);
}

// The level counter of a track mode (0 to 4) or the derby (7); -1 for modes without one.
int modeCounter(int mode) {
    switch (mode) {
    case 0: return DataStorage::GetHowMuchLevelsUnlocked_Ramps();
    case 1: return DataStorage::GetHowMuchLevelsUnlocked_Dragon();
    case 2: return DataStorage::GetHowMuchLevelsUnlocked_Jungle();
    case 3: return DataStorage::GetHowMuchLevelsUnlocked_Stunt();
    case 4: return DataStorage::GetHowMuchLevelsUnlocked_Scifi();
    case kDerbyMode: return DataStorage::GetHowMuchLevelsUnlocked_Derbi();
    default: return -1;
    }
}

void setModeCounter(int mode, int v) {
    switch (mode) {
    case 0: DataStorage::SetHowMuchLevelsUnlocked_Ramps(v); break;
    case 1: DataStorage::SetHowMuchLevelsUnlocked_Dragon(v); break;
    case 2: DataStorage::SetHowMuchLevelsUnlocked_Jungle(v); break;
    case 3: DataStorage::SetHowMuchLevelsUnlocked_Stunt(v); break;
    case 4: DataStorage::SetHowMuchLevelsUnlocked_Scifi(v); break;
    case kDerbyMode: DataStorage::SetHowMuchLevelsUnlocked_Derbi(v); break;
    default: break;
    }
}

bool vehicleOneOwned() { return DataStorage::VehicleStatus(1) == 1; }

std::string money(int amount) { return std::to_string(amount) + "$"; }

// The counting effect on a result text re-reads the amount just written and counts up to it.
void recount(const Ref<Text>& text) {
    if (!text) return;
    if (auto* ci = text->gameObject().getComponent<CashIncrement>()) {
        ci->Start();
        ci->Action(true);
        ci->Reward = true;
    }
}

void hideSound(const Ref<AudioSource>& s) {
    if (s) s->gameObject().setActive(false);
}

void openSettingUrl(const char* setting) {
    const std::string url = Settings::current().getString(setting);
    if (url.empty()) {
        Log::info(std::string("no page set in ") + setting + "; nothing opens");
        return;
    }
    Device::openUrl(url);
}

} // namespace

// ---- restoring after a trial or a surprise level ----

void MainScript::restoreVehicle() {
    if (!BusSelection::VideoVehicle) return;
    DataStorage::current_vehicle(DataStorage::LastMenuSelectedCar);
    BusSelection::VideoVehicle = false;
}

void MainScript::restoreSurpriseLevel() {
    if (!DataStorage::SurpriseLevel) return;
    DataStorage::Current_Env(DataStorage::lastEnv);
    DataStorage::Current_Mode(DataStorage::lastMode);
    DataStorage::current_level(DataStorage::lastLevel);
    DataStorage::SurpriseLevel = false;
}

int MainScript::navigations = 0;

bool MainScript::goToScene(const std::string& scene) {
    if (!SceneManager::hasScene(scene)) {
        Log::warning("navigation: there is no scene \"" + scene + "\" in this build; staying on the current screen");
        return false;
    }
    Time::setTimeScale(1);
    DataStorage::sceneToBeLoadName = scene;
    SceneManager::loadScene("Loading");
    ++navigations;
    return true;
}

// ---- completion ----

void MainScript::OnLevelComplete(float t) {
    restoreVehicle();
    if (DataStorage::SurpriseLevel) {
        // A surprise level pays nothing and records nothing; it only hands back the level it interrupted.
        setActive(CanvasObj.GamePlayScreen, false);
        setActive(CanvasObj.SurpriseLevelComplete, true);
        restoreSurpriseLevel();
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
    } else {
        const int n = DataStorage::current_level();
        TimeSystem::check = false;
        if (DataStorage::Level() < n + 1) DataStorage::Level(n + 1);
        DataStorage::level_complete = true;
        DataStorage::Stars(n, 3);
        setActive(CanvasObj.GamePlayScreen, false);
        if (DataStorage::Current_Mode() != kDerbyMode) TimeSystem::timeConsume();
        AddReward();
        OstavoInitialization::LevelComplete(n);
        levelCompleteScreen(t);
        if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    }
    hideSound(NosSound);
}

void MainScript::AddReward() {
    const int mode = DataStorage::Current_Mode();
    int amount = 0;
    std::string shown;
    if (mode == kPvpMode) {
        amount = DataStorage::EnemyWinn ? 500 : 3000;
        shown = std::to_string(amount) + " $";
    } else if (mode == kDerbyMode) {
        amount = 3000;
        shown = "3000 $";
    } else {
        const int n = DataStorage::current_level();
        if (n >= 0 && n < int(GameThings.size())) {
            amount = GameThings[size_t(n)].RewardCash;
        } else {
            Log::warning("reward: level " + std::to_string(n) + " is not in the catalogue; nothing is paid");
        }
        shown = money(amount);
    }
    if (CanvasObj.CashText) CanvasObj.CashText->text = shown;
    DataStorage::Cash(DataStorage::Cash() + amount);
    if (CanvasObj.TotalCash) CanvasObj.TotalCash->text = money(DataStorage::Cash());
}

void MainScript::DoubleReward() {
    setActive(CompleteScreen, true);
    setActive(DoubleRewardDialog, false);
    if (Buttons && !Buttons->activeSelf()) Buttons->setActive(true);
    if (rewardSound) rewardSound->play();
    setActive(CanvasObj.DoubleReward, false);

    const int mode = DataStorage::Current_Mode();
    if (mode != kPvpMode) {
        int extra = 0, shown = 0;
        if (mode == kDerbyMode) {
            extra = 3000;
            shown = 6000;
        } else {
            const int n = DataStorage::current_level();
            extra = (n >= 0 && n < int(GameThings.size())) ? GameThings[size_t(n)].RewardCash : 0;
            shown = 2 * extra;
        }
        if (CanvasObj.CashText) CanvasObj.CashText->text = money(shown);
        DataStorage::Cash(DataStorage::Cash() + extra);
        recount(CanvasObj.CashText);
    }
    if (CanvasObj.TotalCash) CanvasObj.TotalCash->text = money(DataStorage::Cash());
    recount(CanvasObj.TotalCash);
}

void MainScript::levelCompleteScreen(float t) {
    PreferenceStore* store = PreferenceStore::current();
    if (store && !store->hasKey("TotalLvlUnlocked")) DataStorage::SetTotalLvlUnlocked(0);

    const int mode = DataStorage::Current_Mode();
    const int n = DataStorage::current_level();
    bool showPanel = true;
    if (mode >= 0 && mode <= 4) {
        if (n >= modeCounter(mode)) {
            setModeCounter(mode, n + 1);
            DataStorage::SetTotalLvlUnlocked(DataStorage::GetTotalLvlUnlocked() + 1);
        }
        if (mode == 0 && n == 9) {
            startRoutine(WaitAndActive(t, CanvasObj.StuntModeComplete, true));
            DataStorage::Mode5Availability(1);
            if (DataStorage::GetHowMuchLevelsUnlocked_Scifi() <= 40) DataStorage::SetHowMuchLevelsUnlocked_Scifi(40);
        }
    } else if (mode == kPvpMode) {
        restoreVehicle();
        const int next = DataStorage::current_MultiLVl() + 1;
        DataStorage::current_MultiLVl(next >= kPvpLevels ? 0 : next);
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
        setActive(CanvasObj.MultiPlayerCompScreen, false);
        setActive(CanvasObj.LevelCompleteScreen, true);
        if (LevelCompleteUI::instance) LevelCompleteUI::instance->OpenCompleteButtons();
        showPanel = false;
    } else if (mode == kDerbyMode) {
        setActive(CanvasObj.ProgressBar, false);
        // The store keeps the counter below 60, so the last arena level leaves it at 59.
        if (n >= modeCounter(mode)) setModeCounter(mode, n + 1);
        if (n == 59) startRoutine(WaitAndActive(t, CanvasObj.StuntModeComplete, true));
    } else if (mode == kFreeMode) {
        showPanel = false;
    }
    if (showPanel) startRoutine(WaitAndActive(t, CanvasObj.LevelCompleteScreen, true));
    applyUnlockRules(OstavoInitialization::RemoteModeSelection());
}

void MainScript::applyUnlockRules(int b) {
    auto T = [] { return DataStorage::GetTotalLvlUnlocked(); };
    if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() == 3 && prefInt("NewWorld5") != 1) {
        setPrefInt("newEnvUnlocked", 1);
    } else if (T() == 5 && b >= 0 && b <= 5) {
        if (b == 0) {
            DataStorage::Mode2Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Dragon(10);
        } else {
            DataStorage::Mode1Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Ramps(0);
        }
    }
    if (T() == 6) {
        setPrefInt("NewWorld7", 1);
    } else if (T() == 7 && !vehicleOneOwned()) {
        DataStorage::VehicleStatus(1, 1);
    }
    if (T() == 8) {
        setPrefInt("NewWorld2", 1);
    } else if (T() == 9 && b >= 0 && b <= 4) {
        if (b <= 1) {
            DataStorage::Mode3Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Jungle(20);
        } else {
            DataStorage::Mode2Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Dragon(10);
        }
    } else if (T() == 10 && b >= 0 && b <= 4) {
        if (b >= 3) {
            DataStorage::Mode3Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Jungle(20);
        } else {
            DataStorage::Mode5Availability(1);
            DataStorage::SetHowMuchLevelsUnlocked_Scifi(40);
        }
    }
    if (T() > 14) setPrefInt("FreeModeAvailable", 1);
}

void MainScript::MultplayerNextBtn() {
    TimeSystem::check = false;
    setActive(CanvasObj.GamePlayScreen, false);
    TimeSystem::timeConsume();
    AddReward();
    levelCompleteScreen(0);
}

void MainScript::OpenCompleteButtons() {
    setActive(CompleteScreen, true);
    setActive(DoubleRewardDialog, false);
}

Routine MainScript::stairsFinish() {
    StairsFisinishCamera = true;
    if (Camera) Camera->setEnabled(false);
    co_await WaitForSeconds(2);
    if (!OC.empty()) OC.invoke();
}

void MainScript::startStairsFinish() { startRoutine(stairsFinish(), "stairsFinish"); }

Routine MainScript::WaitAndActive(float sec, Ref<GameObject> obj, bool action) {
    if (sec > 0) co_await WaitForSeconds(sec);
    if (obj) obj->setActive(action);
}

// ---- failure ----

void MainScript::OnLevelFail(const std::string& reason, float t) {
    TimeSystem::check = false;
    DataStorage::Level_Fail = true;   // a failed run takes no more falls or offers until restarted
    setActive(CanvasObj.GamePlayScreen, false);
    int hint = -1;
    if (reason == "Time Up") hint = 0;
    else if (reason == "Low Health") hint = 1;
    else if (reason == "On Fall") hint = 2;
    for (size_t i = 0; i < CanvasObj.failGuid.size(); ++i) setActive(CanvasObj.failGuid[i], int(i) == hint);
    if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    if (SoundManager* sm = SoundManager::Instance()) sm->LevelFail();
    OstavoInitialization::LevelFail(DataStorage::current_level());
    startRoutine(WaitAndActive(t, CanvasObj.LevelFailScreen, true));
    hideSound(NosSound);
}

void MainScript::OnLevelFails() {
    TimeSystem::check = false;
    DataStorage::Level_Fail = true;
    if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    if (SoundManager* sm = SoundManager::Instance()) sm->LevelFail();
    setActive(CanvasObj.LevelFailScreen, true);
    setActive(CanvasObj.ReSpawnByVideoScreen, false);
    hideSound(NosSound);
}

// ---- the completion panel's destinations ----

// At 3 completions a new world, at 7 vehicle 1: the popup shows and its continue button leads to the
// world selection or the garage. False when T announces neither.
bool MainScript::announceNewWorldOrVehicle(int T) {
    if (T == 3) {
        DataStorage::sceneToBeLoadName = "EnvSelection";
        setPrefInt("newEnvUnlocked", 1);
        setActive(newWorldOpenPopup, true);
        return true;
    }
    if (T == 7) {
        DataStorage::sceneToBeLoadName = "Selection";
        DataStorage::VehicleStatus(1, 1);
        setActive(newVehicleOpenPopup, true);
        return true;
    }
    return false;
}

void MainScript::OfferClose(const std::string& PressedButton) {
    const int T = DataStorage::GetTotalLvlUnlocked();
    auto nextLevel = [] { DataStorage::current_level(DataStorage::current_level() + 1); };
    if (PressedButton == "Garage") {
        nextLevel();
        if (T == 7 && !vehicleOneOwned() && prefInt("isGaragePressFirstTime") == 0) {
            setPrefInt("isGaragePressFirstTime", 1);
            DataStorage::current_vehicle(1);
            DataStorage::VehicleStatus(1, 1);
            setActive(newVehicleOpenPopup, true);
        }
        if (T == 3) {
            setPrefInt("newEnvUnlocked", 1);
            setActive(newWorldOpenPopup, true);
        }
        if (DataStorage::current_level() > 2) goToScene("Selection");
        sceneStr = "GarageSelection";
    } else if (PressedButton == "Environment") {
        nextLevel();
        if (T == 3 && prefInt("isEnvPressFirstTime") == 0) {
            setPrefInt("isEnvPressFirstTime", 1);
            setPrefInt("newEnvUnlocked", 1);
            setActive(newWorldOpenPopup, true);
        }
        if (T == 7) {
            DataStorage::VehicleStatus(1, 1);
            setActive(newVehicleOpenPopup, true);
        }
        if (DataStorage::current_level() > 2) goToScene("EnvSelection");
        sceneStr = "WorldSelection";
    } else if (PressedButton == "Next") {
        nextLevel();
        if (!announceNewWorldOrVehicle(T) && (T == 5 || T == 9)) {
            setPrefInt("ModeReward", T);
            DataStorage::sceneToBeLoadName = "ModeSelection";
            if (T == 5) setActive(newModeOpenPopup, true);
        }
        NextLevelButton();
    } else if (PressedButton == "ReStart") {
        RestartButton(false);
    } else if (PressedButton == "Home") {
        nextLevel();
        if (!announceNewWorldOrVehicle(T)) HomeButton(false);
    } else if (PressedButton == "Continue") {
        ContinueBtnFun();
    } else if (PressedButton == "MoveToVehicleSelection") {
        DataStorage::current_vehicle(1);
        DataStorage::VehicleStatus(1, 1);
        goToScene("Selection");
    } else {
        Log::info("completion panel: no destination \"" + PressedButton + "\"");
    }
    value = sceneStr;
}

void MainScript::NextLevelButton() {
    Time::setTimeScale(1);
    const int T = DataStorage::GetTotalLvlUnlocked();
    if (T == 3 || T == 6 || T == 8) {
        const int n = DataStorage::current_level();
        if (n >= ConstantValues::LowerBoundary && n <= ConstantValues::UpperBoundary && !ConstantValues::AssetBundleLoaded) {
            if (BundlesRetriever* br = BundlesRetriever::Instance()) br->ShowError();
            return;
        }
        DataStorage::sceneToBeLoadName = "EnvSelection";
        setActive(newWorldOpenPopup, true);
    } else if (T == 7) {
        DataStorage::sceneToBeLoadName = "Selection";
        setActive(newVehicleOpenPopup, true);
    } else if (T == 5 || T == 9 || T == 10) {
        setPrefInt("ModeReward", T);
        goToScene("ModeSelection");
    } else {
        goToScene("GamePlay");
    }
}

void MainScript::ContinueBtnFun() {
    Time::setTimeScale(1);
    const int T = DataStorage::GetTotalLvlUnlocked();
    if (T == 3) DataStorage::sceneToBeLoadName = "EnvSelection";
    else if (T == 7) DataStorage::sceneToBeLoadName = "Selection";
    else if (T == 5 || T == 9) DataStorage::sceneToBeLoadName = "ModeSelection";
    const std::string target = DataStorage::sceneToBeLoadName;
    if (target.empty()) {
        Log::warning("navigation: no scene was chosen to continue to; staying on the current screen");
        return;
    }
    if (!SceneManager::hasScene(target)) {
        goToScene(target);   // logs and stays
        return;
    }
    stopAllRoutines();
    goToScene(target);
}

void MainScript::ContinoueBtnFun() {
    restoreVehicle();
    restoreSurpriseLevel();
    if (sceneStr == "GarageSelection") goToScene("Selection");
    else if (sceneStr == "WorldSelection") goToScene("EnvSelection");
    else ContinueBtnFun();
}

void MainScript::NextCustom() {
    const int n = DataStorage::current_level();
    if (DataStorage::Current_Mode() == kPvpMode) {
        DataStorage::EnemyWinn = false;
        goToScene("VsScreen");
        return;
    }
    if (n == 29) {
        setPrefInt("ModeReward", 10);
        goToScene("ModeSelection");
        return;
    }
    if (n == 9 || n == 19 || n == 39 || n == 49) {
        // The panel goes only once the mode screen really loads, so a missing screen leaves it usable.
        if (SceneManager::hasScene("ModeSelection")) setActive(CanvasObj.LevelCompleteScreen, false);
        goToScene("ModeSelection");
        return;
    }
    setActive(CanvasObj.LevelCompleteScreen, false);
    setActive(CanvasObj.TryVehicle, true);
    Time::setTimeScale(1);
}

void MainScript::SurpriseLevelHome() {
    restoreSurpriseLevel();
    if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() == 3 && prefInt("NewWorld5") != 1) {
        setPrefInt("newEnvUnlocked", 1);
    } else if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() == 7 && !vehicleOneOwned()) {
        DataStorage::VehicleStatus(1, 1);
    }
    Time::setTimeScale(1);
    Resources::clearCache();
    // Back to the screen requested before the surprise level: the name is left as it is.
    SceneManager::loadScene("Loading");
    ++navigations;
}

void MainScript::HomeButton(bool) {
    restoreSurpriseLevel();
    goToScene("MainMenu");
}

void MainScript::RestartButton(bool) {
    restoreVehicle();
    restoreSurpriseLevel();
    DataStorage::Level_Fail = false;
    isCarCrash = false;
    goToScene("GamePlay");
}

void MainScript::Pause_ModeBtn() {
    restoreSurpriseLevel();
    goToScene("ModeSelection");
}

void MainScript::Pause_GarageBtn() {
    restoreSurpriseLevel();
    goToScene("Selection");
}

void MainScript::MoveToHomeScene() {
    restoreVehicle();
    restoreSurpriseLevel();
    HomeButton(false);
}

void MainScript::moveToVehicleSelection() { goToScene("Selection"); }
void MainScript::MoveToGarageScene() { goToScene("Selection"); }
void MainScript::EnvBtnFun() { goToScene("EnvSelection"); }
void MainScript::MoveToWorldSelection() { goToScene("EnvSelection"); }
void MainScript::ModeSelection() { goToScene("ModeSelection"); }

// ---- rating and more games ----

void MainScript::RateUsButton() {
    openSettingUrl("links.storePage");
    RateUsClose();
}

void MainScript::RateUsClose() {
    if (DataStorage::level_complete) levelCompleteScreen(0);
    invoke("hideRateUsScreen", 0.1f);
}

void MainScript::hideRateUsScreen() { setActive(CanvasObj.RateUsScreen, false); }

void MainScript::MoreAppsButton() { openSettingUrl("links.moreGames"); }

void MainScript::reflectOutcome(TypeInfo<MainScript>& t) {
    using M = MainScript;
    t.method("OnLevelComplete", &M::OnLevelComplete)
        .method("AddReward", &M::AddReward)
        .method("DoubleReward", &M::DoubleReward)
        .method("levelCompleteScreen", &M::levelCompleteScreen)
        .method("OnLevelFail", &M::OnLevelFail)
        .method("OnLevelFails", &M::OnLevelFails)
        .method("stairsFinish", &M::startStairsFinish)
        .method("OfferClose", &M::OfferClose)
        .method("NextLevelButton", &M::NextLevelButton)
        .method("ContinueBtnFun", &M::ContinueBtnFun)
        .method("ContinoueBtnFun", &M::ContinoueBtnFun)
        .method("RestartButton", &M::RestartButton)
        .method("HomeButton", &M::HomeButton)
        .method("moveToVehicleSelection", &M::moveToVehicleSelection)
        .method("EnvBtnFun", &M::EnvBtnFun)
        .method("MultplayerNextBtn", &M::MultplayerNextBtn)
        .method("NextCustom", &M::NextCustom)
        .method("OpenCompleteButtons", &M::OpenCompleteButtons)
        .method("SurpriseLevelHome", &M::SurpriseLevelHome)
        .method("MoveToHomeScene", &M::MoveToHomeScene)
        .method("MoveToGarageScene", &M::MoveToGarageScene)
        .method("MoveToWorldSelection", &M::MoveToWorldSelection)
        .method("ModeSelection", &M::ModeSelection)
        .method("Pause_ModeBtn", &M::Pause_ModeBtn)
        .method("Pause_GarageBtn", &M::Pause_GarageBtn)
        .method("RateUsButton", &M::RateUsButton)
        .method("RateUsClose", &M::RateUsClose)
        .method("MoreAppsButton", &M::MoreAppsButton)
        .method("hideRateUsScreen", &M::hideRateUsScreen);
    t.staticMethod("goToScene", &M::goToScene)
        .staticMethod("restoreVehicle", &M::restoreVehicle)
        .staticMethod("restoreSurpriseLevel", &M::restoreSurpriseLevel)
        .staticMethod("applyUnlockRules", &M::applyUnlockRules);
}

} // namespace game
