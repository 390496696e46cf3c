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
#include "game/gameplay/main_script_topics.hpp"
#include "game/gameplay/unlock_rules.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/cash_increment.hpp"
#include "game/run/garage_choice.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

namespace {

// Status 1 marks the vehicle as owned; it is the same value the unlock paths below write.
bool vehicleOneOwned() { return DataStorage::VehicleStatus(1) == 1; }

// The sign follows the number directly: money(6000) gives "6000$".
std::string money(int amount) { return std::to_string(amount) + "$"; }

// The counting effect on a result text re-reads the amount just written and counts up to it.
void recount(const Ref<Text>& text) {
    if (!text) return;
    if (auto* ci = text->gameObject().getComponent<CashIncrement>()) {
        // Start is called by hand because the text has changed since the effect was set up, so
        // callers must write the text before calling recount.
        ci->Start();
        ci->Action(true);
        ci->Reward = true;
    }
}

// Switches off the whole game object that holds the source, so anything else on that object goes
// quiet or dark with it.
void hideSound(const Ref<AudioSource>& s) {
    if (s) s->gameObject().setActive(false);
}

// Takes the address from the settings under the given key, so a build without that entry logs a
// line and opens nothing.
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
    // Either garage may have lent the vehicle.
    if (!BusSelectionFlags::VideoVehicle && !SuperCarSelectionFlags::VideoVehicle) return;
    // Puts back the vehicle chosen in the menu. Clearing both flags makes a second call do
    // nothing, which matters because a finished race can come through here twice: from
    // OnLevelComplete and again from levelCompleteScreen.
    DataStorage::current_vehicle(DataStorage::LastMenuSelectedCar);
    BusSelectionFlags::VideoVehicle = false;
    SuperCarSelectionFlags::VideoVehicle = false;
}

// Hands back the world, mode and level that the surprise level replaced. The flag drops last and
// makes repeated calls harmless. Code that must know whether a surprise level was running has to
// test the flag before calling this.
void MainScript::restoreSurpriseLevel() {
    if (!DataStorage::SurpriseLevel) return;
    DataStorage::Current_Env(DataStorage::lastEnv);
    DataStorage::Current_Mode(DataStorage::lastMode);
    DataStorage::current_level(DataStorage::lastLevel);
    DataStorage::SurpriseLevel = false;
}

// Counts the loads of the loading scene requested here: goToScene adds one on success, and
// SurpriseLevelHome adds its own because it skips goToScene.
int MainScript::navigations = 0;

// Scene changes go through the loading scene, with the real destination left in sceneToBeLoadName.
// An unknown scene returns false before anything is touched, so the time scale, the stored name
// and the current screen stay as they were.
bool MainScript::goToScene(const std::string& scene) {
    if (!SceneManager::hasScene(scene)) {
        Log::warning("navigation: there is no scene \"" + scene + "\" in this build; staying on the current screen");
        return false;
    }
    // Time may still be stopped or slowed by the screen being left; the scale is global, so it is
    // put back before the next scene loads.
    Time::setTimeScale(1);
    DataStorage::sceneToBeLoadName = scene;
    SceneManager::loadScene(Scenes::kLoading);
    ++navigations;
    return true;
}

// ---- completion ----

void MainScript::OnLevelComplete(float t) {
    // The lent vehicle goes back first, for surprise levels and ordinary ones alike.
    restoreVehicle();
    if (DataStorage::SurpriseLevel) {
        // A surprise level pays nothing and records nothing; it only hands back the level it interrupted.
        show(CanvasObj.GamePlayScreen, false);
        show(CanvasObj.SurpriseLevelComplete, true);
        // Must come after the test of SurpriseLevel, since it clears that flag and replaces the
        // current level and mode.
        restoreSurpriseLevel();
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
    } else {
        // The finished level is read once, here; the progress, the stars and the completion report
        // below all use this number.
        const int n = DataStorage::current_level();
        TimeSystem::check = false;
        // The stored level only rises. Finishing level 3 with 8 stored compares 8 with 4 and
        // writes nothing; finishing level 8 stores 9.
        if (DataStorage::Level() < n + 1) DataStorage::Level(n + 1);
        DataStorage::level_complete = true;
        DataStorage::Stars(n, 3);
        show(CanvasObj.GamePlayScreen, false);
        // The derby skips the time summary; the other modes have it worked out before the reward
        // and the panel.
        if (DataStorage::Current_Mode() != Mode::Derby) TimeSystem::timeConsume();
        // The reward is paid and its texts are written before the panel is scheduled, so the panel
        // opens with the amounts in place.
        AddReward();
        OstavoInitialization::LevelComplete(n);
        levelCompleteScreen(t);
        if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    }
    hideSound(NosSound);
}

// Pays the run's reward once and writes both cash texts. A race pays 500 when the enemy won and
// 3000 otherwise, the derby a flat 3000, and other modes the amount listed for the level.
// DoubleReward counts on this first payment having been made.
void MainScript::AddReward() {
    const int mode = DataStorage::Current_Mode();
    int amount = 0;
    std::string shown;
    if (mode == Mode::Pvp) {
        amount = DataStorage::EnemyWinn ? 500 : 3000;
        shown = std::to_string(amount) + " $";
    } else if (mode == Mode::Derby) {
        amount = 3000;
        shown = "3000 $";
    } else {
        const int n = DataStorage::current_level();
        // Both ends are checked before the cast to size_t, where a negative level would turn into
        // a huge index. Outside the list the amount stays 0, and the text then reads "0$".
        if (n >= 0 && n < int(GameThings.size())) {
            amount = GameThings[size_t(n)].RewardCash;
        } else {
            Log::warning("reward: level " + std::to_string(n) + " is not in the catalogue; nothing is paid");
        }
        shown = money(amount);
    }
    if (CanvasObj.CashText) CanvasObj.CashText->text = shown;
    // Cash() reads and Cash(x) stores. The total shown next is read back from the store, so it
    // includes this reward.
    DataStorage::Cash(DataStorage::Cash() + amount);
    if (CanvasObj.TotalCash) CanvasObj.TotalCash->text = money(DataStorage::Cash());
}

// Pays the level's reward a second time, on top of what AddReward already gave, and brings the
// completion screen back in place of the dialog. A race gets no second payment; only its total is
// counted up again.
void MainScript::DoubleReward() {
    show(CompleteScreen, true);
    show(DoubleRewardDialog, false);
    if (Buttons && !Buttons->activeSelf()) Buttons->setActive(true);
    if (rewardSound) rewardSound->play();
    // The offer button goes once it is taken, so the same result screen does not hold it out
    // again.
    show(CanvasObj.DoubleReward, false);

    const int mode = DataStorage::Current_Mode();
    if (mode != Mode::Pvp) {
        int extra = 0, shown = 0;
        if (mode == Mode::Derby) {
            // Only 3000 is added because AddReward has paid the first 3000; the text shows the
            // sum, 6000.
            extra = 3000;
            shown = 6000;
        } else {
            const int n = DataStorage::current_level();
            // Same bounds as in AddReward. A level worth 1200 adds 1200 here and shows 2400; a
            // level outside the list adds 0.
            extra = (n >= 0 && n < int(GameThings.size())) ? GameThings[size_t(n)].RewardCash : 0;
            shown = 2 * extra;
        }
        if (CanvasObj.CashText) CanvasObj.CashText->text = money(shown);
        DataStorage::Cash(DataStorage::Cash() + extra);
        // The text has to be written before this, since the counting effect takes its target from
        // it.
        recount(CanvasObj.CashText);
    }
    if (CanvasObj.TotalCash) CanvasObj.TotalCash->text = money(DataStorage::Cash());
    recount(CanvasObj.TotalCash);
}

// Records progress by mode, schedules the panels after t seconds and then applies the unlock
// rules. It is reached from OnLevelComplete, from MultplayerNextBtn and from closing the rating
// screen, the last two with no delay.
void MainScript::levelCompleteScreen(float t) {
    PreferenceStore* store = PreferenceStore::current();
    // Gives the total a stored 0 on a first completion, before it is raised or read below.
    if (store && !store->hasKey("TotalLvlUnlocked")) DataStorage::SetTotalLvlUnlocked(0);

    const int mode = DataStorage::Current_Mode();
    const int n = DataStorage::current_level();
    bool showPanel = true;
    if (Mode::isTrack(mode)) {
        // Only a level at or beyond the mode's counter is new progress. With the counter at 5,
        // finishing level 5 moves it to 6 and adds one to the total; replaying level 3 changes
        // neither, so replays cannot earn unlocks.
        if (n >= DataStorage::levelCounter(mode)) {
            DataStorage::setLevelCounter(mode, n + 1);
            DataStorage::SetTotalLvlUnlocked(DataStorage::GetTotalLvlUnlocked() + 1);
        }
        // The end of the ramps opens the SciFi mode and shows the mode-complete panel as well as
        // the ordinary one, because showPanel stays true.
        if (mode == Mode::Ramp && n == Levels::lastOf(Mode::Ramp)) {
            startRoutine(WaitAndActive(t, CanvasObj.StuntModeComplete, true));
            DataStorage::modeAvailability(Mode::SciFi, 1);
            const int first = Levels::firstOf(Mode::SciFi);
            // Only raises the counter to the mode's first level; progress already made beyond it
            // is kept.
            if (DataStorage::GetHowMuchLevelsUnlocked_Scifi() <= first) DataStorage::SetHowMuchLevelsUnlocked_Scifi(first);
        }
    } else if (mode == Mode::Pvp) {
        // MultplayerNextBtn gets here without passing OnLevelComplete, so a lent vehicle is handed
        // back here too. After OnLevelComplete the call does nothing.
        restoreVehicle();
        const int next = DataStorage::current_MultiLVl() + 1;
        // The races run in a ring: after the one numbered kRaceCount - 1, next equals kRaceCount
        // and the index returns to 0.
        DataStorage::current_MultiLVl(next >= Levels::kRaceCount ? 0 : next);
        if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
        show(CanvasObj.MultiPlayerCompScreen, false);
        show(CanvasObj.LevelCompleteScreen, true);
        if (RunHooks::openCompleteButtons) RunHooks::openCompleteButtons();
        // The race has shown its panel at once, so the delayed one must not be scheduled as well.
        showPanel = false;
    } else if (mode == Mode::Derby) {
        show(CanvasObj.ProgressBar, false);
        // The store keeps the counter below the end of the derby, so the last arena level leaves it there.
        if (n >= DataStorage::levelCounter(mode)) DataStorage::setLevelCounter(mode, n + 1);
        if (n == Levels::kDerbyLast) startRoutine(WaitAndActive(t, CanvasObj.StuntModeComplete, true));
    } else if (mode == Mode::Free) {
        // Free driving has no result panel, but the unlock rules below still run.
        showPanel = false;
    }
    if (showPanel) startRoutine(WaitAndActive(t, CanvasObj.LevelCompleteScreen, true));
    // Comes after the counters have moved, because the rules compare the total just raised.
    applyUnlockRules(OstavoInitialization::RemoteModeSelection());
}

// Opens modes, worlds and vehicle 1 according to the total of completed levels. The parameter b is
// the remotely set mode choice and steers only the mode openings; the worlds, the vehicle and free
// mode depend on the total alone.
void MainScript::applyUnlockRules(int b) {
    using namespace Unlocks;
    const int T = DataStorage::GetTotalLvlUnlocked();
    // The first world is announced by the ramp counter; it takes the place of the first mode opening.
    const bool worldAnnounced =
        DataStorage::GetHowMuchLevelsUnlocked_Ramps() == kFirstWorld && DataStorage::getInt("NewWorld5") != 1;
    if (worldAnnounced) DataStorage::setInt("newEnvUnlocked", 1);
    for (const ModeOpening& o : kModeOpenings) {
        // An opening fires only at its exact total. A negative b, or one above the rule's
        // featuredMax, opens no mode, and a rule that yields to the world is passed over when the
        // first world is announced in this same call.
        if (T != o.completions || b < 0 || b > o.featuredMax || (o.yieldsToWorld && worldAnnounced)) continue;
        // Both ends count: with pickLow 2 and pickHigh 4, for example, b of 2, 3 or 4 opens the
        // picked mode and any other accepted b the alternative.
        const int mode = b >= o.pickLow && b <= o.pickHigh ? o.picked : o.otherwise;
        DataStorage::modeAvailability(mode, 1);
        // An opened mode starts at its own first level, since each mode has its own range of level
        // numbers.
        DataStorage::setLevelCounter(mode, Levels::firstOf(mode));
    }
    for (const WorldFlag& w : kWorldFlags)
        if (T == w.completions) DataStorage::setInt(w.key, 1);
    if (T == kVehicleOne && !vehicleOneOwned()) DataStorage::VehicleStatus(1, 1);
    // Uses greater-than where the rules above need equality, so the flag is set again at each
    // later total and cannot be missed by skipping one.
    if (T > kFreeModeAfter) DataStorage::setInt("FreeModeAvailable", 1);
}

// The race's own way to the result, without OnLevelComplete. The clock stops before the time is
// summed up, and the reward is paid before levelCompleteScreen moves on to the next race.
void MainScript::MultplayerNextBtn() {
    TimeSystem::check = false;
    show(CanvasObj.GamePlayScreen, false);
    TimeSystem::timeConsume();
    AddReward();
    levelCompleteScreen(0);
}

// Moves from the double-reward dialog to the completion screen without paying anything;
// DoubleReward is the path that pays.
void MainScript::OpenCompleteButtons() {
    show(CompleteScreen, true);
    show(DoubleRewardDialog, false);
}

// Turns the chase camera off, leaves the finish on view for two seconds and then fires the OC
// event, if anything is attached to it.
Routine MainScript::stairsFinish() {
    StairsFisinishCamera = true;
    if (Camera) Camera->setEnabled(false);
    co_await WaitForSeconds(2);
    if (!OC.empty()) OC.invoke();
}

// Starts the coroutine from a plain call; reflectOutcome registers this wrapper under the name
// stairsFinish.
void MainScript::startStairsFinish() { startRoutine(stairsFinish(), "stairsFinish"); }

// The parameters are taken by value because the coroutine outlives the call that made it: its
// frame holds its own Ref through the wait. The object is tested after the wait, and a delay of 0
// or less skips waiting.
Routine MainScript::WaitAndActive(float sec, Ref<GameObject> obj, bool action) {
    if (sec > 0) co_await WaitForSeconds(sec);
    if (obj) obj->setActive(action);
}

// ---- failure ----

void MainScript::OnLevelFail(const std::string& reason, float t) {
    // The clock stops first, so time no longer runs while the fail panel is on its way.
    TimeSystem::check = false;
    DataStorage::Level_Fail = true;   // a failed run takes no more falls or offers until restarted
    show(CanvasObj.GamePlayScreen, false);
    // The reason text must match exactly: "Time Up", "Low Health" and "On Fall" pick hints 0, 1
    // and 2. Any other text leaves -1, which matches no index.
    int hint = -1;
    if (reason == "Time Up") hint = 0;
    else if (reason == "Low Health") hint = 1;
    else if (reason == "On Fall") hint = 2;
    // Walks all the hints, showing the matching one and hiding the rest, so a hint from an earlier
    // failure does not linger. A list shorter than three simply shows none for the missing index.
    for (size_t i = 0; i < CanvasObj.failGuid.size(); ++i) show(CanvasObj.failGuid[i], int(i) == hint);
    if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    if (SoundManager* sm = SoundManager::Instance()) sm->LevelFail();
    OstavoInitialization::LevelFail(DataStorage::current_level());
    startRoutine(WaitAndActive(t, CanvasObj.LevelFailScreen, true));
    hideSound(NosSound);
}

// Fails the run without a reason or delay: the panel opens at once over the closed respawn offer,
// the hints stay as they were and no level failure is reported.
void MainScript::OnLevelFails() {
    TimeSystem::check = false;
    DataStorage::Level_Fail = true;
    if (VehicleController* vc = playerController()) vc->engineVolume = 0;
    if (SoundManager* sm = SoundManager::Instance()) sm->LevelFail();
    show(CanvasObj.LevelFailScreen, true);
    show(CanvasObj.ReSpawnByVideoScreen, false);
    hideSound(NosSound);
}

// ---- the completion panel's destinations ----

// At 3 completions a new world, at 7 vehicle 1: the popup shows and its continue button leads to the
// world selection or the garage. False when T announces neither.
bool MainScript::announceNewWorldOrVehicle(int T) {
    if (T == Unlocks::kFirstWorld) {
        // Chosen before the popup appears, so the destination is stored by the time its continue
        // button is pressed.
        DataStorage::sceneToBeLoadName = Scenes::kEnvSelection;
        DataStorage::setInt("newEnvUnlocked", 1);
        show(newWorldOpenPopup, true);
        return true;
    }
    if (T == Unlocks::kVehicleOne) {
        DataStorage::sceneToBeLoadName = Scenes::kSelection;
        DataStorage::VehicleStatus(1, 1);
        show(newVehicleOpenPopup, true);
        return true;
    }
    return false;
}

// Routes the buttons of the completion panel by name. Garage, Environment, Next and Home move on
// to the next level first, while ReStart keeps the one just played. The total T is read before
// anything changes, and sceneStr remembers a garage or world choice for ContinoueBtnFun.
void MainScript::OfferClose(const std::string& PressedButton) {
    const int T = DataStorage::GetTotalLvlUnlocked();
    auto nextLevel = [] { DataStorage::current_level(DataStorage::current_level() + 1); };
    if (PressedButton == "Garage") {
        nextLevel();
        // The stored flag makes this a one-time gift: the first press at this total selects and
        // unlocks vehicle 1, and later presses skip the popup.
        if (T == Unlocks::kVehicleOne && !vehicleOneOwned() && DataStorage::getInt("isGaragePressFirstTime") == 0) {
            DataStorage::setInt("isGaragePressFirstTime", 1);
            DataStorage::current_vehicle(1);
            DataStorage::VehicleStatus(1, 1);
            show(newVehicleOpenPopup, true);
        }
        if (T == Unlocks::kFirstWorld) {
            DataStorage::setInt("newEnvUnlocked", 1);
            show(newWorldOpenPopup, true);
        }
        // The level has already moved on here. Finishing level 1 makes it 2 and no scene loads;
        // finishing level 2 makes it 3 and the garage opens. In the first case sceneStr still
        // carries the choice for ContinoueBtnFun.
        if (DataStorage::current_level() > 2) goToScene(garageOfTheRun());
        sceneStr = "GarageSelection";
    } else if (PressedButton == "Environment") {
        nextLevel();
        if (T == Unlocks::kFirstWorld && DataStorage::getInt("isEnvPressFirstTime") == 0) {
            DataStorage::setInt("isEnvPressFirstTime", 1);
            DataStorage::setInt("newEnvUnlocked", 1);
            show(newWorldOpenPopup, true);
        }
        if (T == Unlocks::kVehicleOne) {
            DataStorage::VehicleStatus(1, 1);
            show(newVehicleOpenPopup, true);
        }
        if (DataStorage::current_level() > 2) goToScene(Scenes::kEnvSelection);
        sceneStr = "WorldSelection";
    } else if (PressedButton == "Next") {
        show(CanvasObj.TryVehicle, false);   // the trial offer is answered; what it announces comes up alone
        nextLevel();
        // The world or vehicle news goes first; a mode is considered only when neither was
        // announced. NextLevelButton then runs in either case and judges the same total for
        // itself.
        if (!announceNewWorldOrVehicle(T) && (T == Unlocks::kFirstMode || T == Unlocks::kSecondMode)) {
            DataStorage::setInt("ModeReward", T);
            DataStorage::sceneToBeLoadName = Scenes::kModeSelection;
            if (T == Unlocks::kFirstMode) show(newModeOpenPopup, true);
        }
        NextLevelButton();
    } else if (PressedButton == "ReStart") {
        RestartButton(false);
    } else if (PressedButton == "Home") {
        nextLevel();
        // When there is news, its popup keeps the player here and its continue button leads on;
        // otherwise the main menu loads.
        if (!announceNewWorldOrVehicle(T)) HomeButton(false);
    } else if (PressedButton == "Continue") {
        ContinueBtnFun();
    } else if (PressedButton == "MoveToVehicleSelection") {
        DataStorage::current_vehicle(1);
        DataStorage::VehicleStatus(1, 1);
        goToScene(Scenes::kSelection);
    } else {
        Log::info("completion panel: no destination \"" + PressedButton + "\"");
    }
    value = sceneStr;
}

// Goes on to the next level unless the total has just opened something. A world or vehicle shows
// its popup and stores the destination without loading it, a mode loads the mode selection
// directly, and the rest reload the gameplay scene.
void MainScript::NextLevelButton() {
    Time::setTimeScale(1);
    const int T = DataStorage::GetTotalLvlUnlocked();
    if (Unlocks::opensWorld(T)) {
        const int n = DataStorage::current_level();
        // Levels within these bounds, ends included, need the downloaded bundle. Until it is
        // loaded the error is shown and the player stays, even if there is no retriever to show
        // it.
        if (n >= ConstantValues::LowerBoundary && n <= ConstantValues::UpperBoundary && !ConstantValues::AssetBundleLoaded) {
            if (BundlesRetriever* br = BundlesRetriever::Instance()) br->ShowError();
            return;
        }
        DataStorage::sceneToBeLoadName = Scenes::kEnvSelection;
        show(newWorldOpenPopup, true);
    } else if (T == Unlocks::kVehicleOne) {
        DataStorage::sceneToBeLoadName = Scenes::kSelection;
        show(newVehicleOpenPopup, true);
    } else if (Unlocks::opensMode(T)) {
        DataStorage::setInt("ModeReward", T);
        goToScene(Scenes::kModeSelection);
    } else {
        goToScene(Scenes::kGamePlay);
    }
}

// Follows the destination that fits the current total. At any other total the name stored by an
// earlier step is used as it stands.
void MainScript::ContinueBtnFun() {
    Time::setTimeScale(1);
    const int T = DataStorage::GetTotalLvlUnlocked();
    if (T == Unlocks::kFirstWorld) DataStorage::sceneToBeLoadName = Scenes::kEnvSelection;
    else if (T == Unlocks::kVehicleOne) DataStorage::sceneToBeLoadName = Scenes::kSelection;
    else if (T == Unlocks::kFirstMode || T == Unlocks::kSecondMode) DataStorage::sceneToBeLoadName = Scenes::kModeSelection;
    const std::string target = DataStorage::sceneToBeLoadName;
    if (target.empty()) {
        Log::warning("navigation: no scene was chosen to continue to; staying on the current screen");
        return;
    }
    // Checked before the routines are stopped: a failed move stays on this screen, where delayed
    // panels must still be able to appear.
    if (!SceneManager::hasScene(target)) {
        goToScene(target);   // logs and stays
        return;
    }
    stopAllRoutines();
    goToScene(target);
}

void MainScript::ContinoueBtnFun() {
    // Handed back before the garage is chosen, because garageOfTheRun looks at the current vehicle
    // and a lent one could lead to the other garage.
    restoreVehicle();
    restoreSurpriseLevel();
    if (sceneStr == "GarageSelection") goToScene(garageOfTheRun());
    else if (sceneStr == "WorldSelection") goToScene(Scenes::kEnvSelection);
    else ContinueBtnFun();
}

void MainScript::NextCustom() {
    const int n = DataStorage::current_level();
    if (DataStorage::Current_Mode() == Mode::Pvp) {
        // Cleared for the next race, as a win left standing would make AddReward pay 500 instead
        // of 3000.
        DataStorage::EnemyWinn = false;
        goToScene(Scenes::kVsScreen);
        return;
    }
    // The last jungle level also leaves the third mode's reward mark, so it has to be tested
    // before the general last-level case below.
    if (n == Levels::lastOf(Mode::Jungle)) {
        DataStorage::setInt("ModeReward", Unlocks::kThirdMode);
        goToScene(Scenes::kModeSelection);
        return;
    }
    // The last level of a mode has no successor within it, so the player picks a mode instead of
    // getting the vehicle offer.
    if (Levels::isTrack(n) && n == Levels::lastOf(Levels::modeOf(n))) {
        // The panel goes only once the mode screen really loads, so a missing screen leaves it usable.
        if (SceneManager::hasScene(Scenes::kModeSelection)) show(CanvasObj.LevelCompleteScreen, false);
        goToScene(Scenes::kModeSelection);
        return;
    }
    // Within a mode the result gives way to the trial offer; OfferClose with "Next" then takes the
    // offer down and advances the level.
    show(CanvasObj.LevelCompleteScreen, false);
    show(CanvasObj.TryVehicle, true);
    Time::setTimeScale(1);
}

// Leaves a surprise level for the screen that was already pending. It loads the loading scene
// itself because goToScene would overwrite the stored name, and so it must reset the time scale
// and count the navigation by hand.
void MainScript::SurpriseLevelHome() {
    restoreSurpriseLevel();
    if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() == Unlocks::kFirstWorld && DataStorage::getInt("NewWorld5") != 1) {
        DataStorage::setInt("newEnvUnlocked", 1);
    } else if (DataStorage::GetHowMuchLevelsUnlocked_Ramps() == Unlocks::kVehicleOne && !vehicleOneOwned()) {
        DataStorage::VehicleStatus(1, 1);
    }
    Time::setTimeScale(1);
    Resources::clearCache();
    // Back to the screen requested before the surprise level: the name is left as it is.
    SceneManager::loadScene(Scenes::kLoading);
    ++navigations;
}

// Gives back the interrupted level before the menu loads. A lent vehicle is not touched here;
// MoveToHomeScene does that first.
void MainScript::HomeButton(bool) {
    restoreSurpriseLevel();
    goToScene(Scenes::kMainMenu);
}

// Restarts the gameplay scene with the player's own vehicle and level, so a failed surprise level
// leads back to the level it interrupted. Level_Fail must drop, since crashes and offers are
// refused while it is set.
void MainScript::RestartButton(bool) {
    restoreVehicle();
    restoreSurpriseLevel();
    DataStorage::Level_Fail = false;
    isCarCrash = false;
    goToScene(Scenes::kGamePlay);
}

void MainScript::Pause_ModeBtn() {
    restoreSurpriseLevel();
    goToScene(Scenes::kModeSelection);
}

void MainScript::Pause_GarageBtn() {
    restoreSurpriseLevel();
    goToScene(garageOfTheRun());
}

void MainScript::MoveToHomeScene() {
    restoreVehicle();
    restoreSurpriseLevel();
    HomeButton(false);
}

// Vehicle numbers from kSuperCarOffset upward belong to the super car garage, lower ones to the
// ordinary one. It reads the vehicle at the moment of the call, so any lent vehicle should be
// handed back beforehand.
const char* MainScript::garageOfTheRun() {
    return DataStorage::current_vehicle() >= Vehicles::kSuperCarOffset ? Scenes::kSuperSelection : Scenes::kSelection;
}

void MainScript::moveToVehicleSelection() { goToScene(garageOfTheRun()); }
void MainScript::MoveToGarageScene() { goToScene(garageOfTheRun()); }
void MainScript::EnvBtnFun() { goToScene(Scenes::kEnvSelection); }
void MainScript::MoveToWorldSelection() { goToScene(Scenes::kEnvSelection); }
void MainScript::ModeSelection() { goToScene(Scenes::kModeSelection); }

// ---- rating and more games ----

void MainScript::RateUsButton() {
    openSettingUrl("links.storePage");
    RateUsClose();
}

// After a completed run the result panel still has to come, so it is requested now with no delay,
// and the rating screen goes a moment later.
void MainScript::RateUsClose() {
    if (DataStorage::level_complete) levelCompleteScreen(0);
    invoke("hideRateUsScreen", 0.1f);
}

void MainScript::hideRateUsScreen() { show(CanvasObj.RateUsScreen, false); }

void MainScript::MoreAppsButton() { openSettingUrl("links.moreGames"); }

// The strings are the names other code and scene data use, so renaming a method must leave its
// string alone. They include hideRateUsScreen, which RateUsClose invokes by name.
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
    // Static members are plain function pointers without an object, so they are registered
    // separately.
    t.staticMethod("goToScene", &M::goToScene)
        .staticMethod("restoreVehicle", &M::restoreVehicle)
        .staticMethod("restoreSurpriseLevel", &M::restoreSurpriseLevel)
        .staticMethod("applyUnlockRules", &M::applyUnlockRules);
}

} // namespace game
