// The scene start, the objective panel, the countdown and the hand-over of the controls.
#include <string>

#include "engine/physics/rigidbody.hpp"
#include "engine/platform/device.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/gameplay/main_script_topics.hpp"
#include "game/modes/time_system.hpp"
#include "game/run/garage_choice.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

namespace {
// The starting animation of a run (an index into LevelStartingAnimation), or -1 for none.
int startingAnimationIndex(int mode, int level, int pvp) {
    // Indexed by race number: race 3 gives 15. A number outside 0 to 19 gives -1, hence no
    // animation.
    static constexpr int kPvp[20] = {4, 9, 11, 15, 10, 10, 22, 22, 21, 21, 5, 7, 12, 14, 10, 10, 22, 22, 21, 21};
    switch (mode) {
        // Modes 0 and 1 follow the level, one apart: level 4 gives 4 in mode 0 and 5 in mode 1.
        // The remaining modes ignore the level.
        case 0: return level;
        case 1: return level + 1;
        case 2: return 10;
        case 3: return 22;
        case 4: return 21;
        case 5: return pvp >= 0 && pvp < 20 ? kPvp[pvp] : -1;
        case 6: case 7: return 23;
        default: return -1;
    }
}

// The level introduction's object name for levels other than 2, or empty for none.
std::string levelCutsceneName(int level) {
    if (level < 0 || level > 49 || level == 2) return {};
    // Numbers run one ahead of the level from 3 on, while 0 and 1 keep their own: level 1 gives
    // CutSceneLvl1, level 3 gives CutSceneLvl4 and level 19 gives CutSceneLvl20. The later groups
    // use the level unchanged.
    if (level < 20) return "CutSceneLvl" + std::to_string(level + 1 - (level <= 1 ? 1 : 0));
    if (level < 30) return "JungleModeLvl" + std::to_string(level);
    if (level < 40) return "StuntModeLvl" + std::to_string(level);
    return "ScifiModeLvl" + std::to_string(level);
}

} // namespace

// Worked out afresh on each call: StartGame shows the result and startTheGame hides it nine
// seconds later. Both reach the same object only while mode, level and race number stay unchanged
// in between. An index outside the list gives an empty reference.
Ref<GameObject> MainScript::runStartingAnimation() const {
    const int i = startingAnimationIndex(DataStorage::Current_Mode(), DataStorage::current_level(), DataStorage::current_MultiLVl());
    if (i < 0 || size_t(i) >= LevelStartingAnimation.size()) return {};
    return LevelStartingAnimation[size_t(i)];
}

// Picks the way into the scene. Multiplayer is tested first and overrides the stored mode;
// otherwise the track modes 0 to 4 may play a mode introduction, while free mode and the derby
// turn the chase camera on and start at once.
void MainScript::onEnable() {
    if (DataStorage::MultiPlayerMode) {
        show(CanvasObj.GamePlayScreen, false);
        if (Camera) Camera->gameObject().setActive(true);
        AfterEndModeCutScene();
        OstavoInitialization::MultiPlayerModeStart(DataStorage::current_MultiLVl());
    } else {
        const int mode = DataStorage::Current_Mode();
        if (mode >= 0 && mode <= 4) {
            // One stored flag per mode, such as Mode3CutScene for mode 3. The introduction and its
            // sky are set up only while the flag reads 0.
            if (DataStorage::getInt("Mode" + std::to_string(mode) + "CutScene") == 0) {
                show(CanvasObj.GamePlayScreen, false);
                startModeCutScene(mode);
                if (mode == Mode::Dragon && dragonModeSkyBox) RenderSettings::setSkybox(dragonModeSkyBox);
                if (mode == Mode::SciFi && SkyBox_Unique.size() > 6 && SkyBox_Unique[6]) RenderSettings::setSkybox(SkyBox_Unique[6]);
            }
            if (mode == Mode::Ramp) show(CoinsCount, true);
        } else if (mode == Mode::Free) {
            show(CanvasObj.GamePlayScreen, false);
            if (Camera) Camera->gameObject().setActive(true);
            show(CoinsCount, true);
            OstavoInitialization::FreeModeStart(6);
        } else if (mode == Mode::Derby) {
            show(CanvasObj.GamePlayScreen, false);
            if (Camera) Camera->gameObject().setActive(true);
            OstavoInitialization::DerbiModeStart(7);
        }
        // Reached in every single-player mode, whether or not an introduction was started above.
        startEndModeCutScene();
    }
    MagnetActive = false;
}

// Puts up the objective panel and goes straight on to ContinueGame, so the run is set up behind
// the panel with time stopped. StartGameNow later closes the panel and lets time run again.
void MainScript::StartObjective() {
    Time::setTimeScale(1);
    if ((BusSelectionFlags::MenuSelected && BusSelectionFlags::VideoVehicle) || DataStorage::SurpriseLevel) BusSelectionFlags::MenuSelected = false;
    show(StartCount, false);
    show(skipBtn, false);
    Time::setTimeScale(0);   // frozen behind the objective panel
    show(CanvasObj.ObjectivePanel, true);
    if (ObjectiveText) {
        switch (DataStorage::Current_Mode()) {
            case 5: ObjectiveText->text = "REACH FINISH LINE BEFORE OPPONENT TRUCK"; break;
            case 6: ObjectiveText->text = "PERFORM STUNTS AND COLLECT AS MANY GEMS AS YOU CAN"; break;
            case 7: ObjectiveText->text = "DETROY OPPNENT TRUCK TO WIN"; break;
            default: break;   // the track modes keep the scene's text
        }
    }
    ContinueGame();
}

void MainScript::ContinueGame() {
    // Each run shows the next ramp texture. A stored index the list no longer reaches starts over.
    const int count = int(rampTextures.size());
    if (count > 0) {
        int i = DataStorage::getInt("TextureIndex");
        if (i < 0 || i >= count) i = 0;
        if (rampMaterial) rampMaterial->setMainTexture(rampTextures[size_t(i)]);
        // Stores the index for the next run, wrapping at the end: with three textures the runs use
        // 0, 1, 2, then 0 again. The index moves on even if no material is set.
        if (PreferenceStore* p = PreferenceStore::current()) p->setInt("TextureIndex", i + 1 == count ? 0 : i + 1);
    }
    // From here on the screen is kept awake, and both completion flags are cleared before
    // SetupGame is started, so a result from the previous run does not carry over.
    Device::setKeepScreenOn(true);
    DataStorage::level_complete = false;
    DataStorage::PvP_level_complete = false;
    startRoutine(SetupGame(), "SetupGame");
}

// Leaves the objective panel for the level introduction. Multiplayer, free mode and the derby have
// none, so they go through skipBtnFun at once; the other modes show the skip button and the
// introduction chosen by level.
void MainScript::StartGameNow() {
    if (Camera) Camera->gameObject().setActive(false);
    // Undoes the freeze from StartObjective; waits counted in game time would otherwise not
    // advance.
    Time::setTimeScale(1);
    show(CanvasObj.ObjectivePanel, false);
    const int mode = DataStorage::Current_Mode();
    if (DataStorage::MultiPlayerMode || mode == Mode::Free || mode == Mode::Derby) {
        skipBtnFun();
        show(skipBtn, false);
        return;
    }
    show(skipBtn, true);
    const int level = DataStorage::current_level();
    // Level 2 has its introduction in a field of its own; the others are looked up by the name
    // that levelCutsceneName builds.
    if (level == 2) {
        show(CutScenelvl3, true);
    } else {
        const std::string name = levelCutsceneName(level);
        if (!name.empty()) {
            // By name, hidden ones included: an introduction waits hidden until its level starts.
            CutsceneObj = SceneManager::activeScene().findByName(name);
            if (CutsceneObj) CutsceneObj->setActive(true);
            else Log::warning("run start: no level introduction \"" + name + "\"");
        }
    }
    // The list may be shorter than ten, so its size is checked as well as the level.
    if (level >= 0 && level <= 9 && size_t(level) < startingAnim.size()) show(startingAnim[size_t(level)], false);
    if (level >= 0 && level <= 49) startCutsceneQuill();
    OstavoInitialization::LevelCutScene(level);
}

// Shows the count and the circling shot, applies the settings of the modes without a track, then
// leaves the rest to the startTheGame routine, which hands over the controls.
void MainScript::StartGame() {
    show(skipBtn, false);
    show(StartCount, true);
    if (!countDownTimer.empty()) show(countDownTimer[0], true);
    const int mode = DataStorage::Current_Mode();
    if (mode == Mode::Free || mode == Mode::Derby) {
        if (Camera) {
            Camera->settings.distance = 8;
            Camera->settings.heightDamping = 2;
        }
        FreeMode = true;
        if (CameraRef) CameraRef->farClipPlane = 380;
        VehicleController* vc = VehicleController::current();
        // Falls back on the player's own controller when no vehicle is current yet, so the speed
        // limit still gets applied.
        if (!vc) vc = playerController();
        if (vc) vc->maxspeed = 100;
    }
    // Without a countdown (free mode, the derby, the race) the clock and its +TIME would show, and
    // sell for a video, time that never runs.
    if (mode == Mode::Free || mode == Mode::Derby || mode == Mode::Pvp) {
        show(TimeUi, false);
        show(rewardVideoObjButton, false);
    }
    DataStorage::ResetAll();
    // In a race only the twenty race levels have a starting animation.
    show(runStartingAnimation(), true);
    stopRoutine("startTheGame");   // a second start must not run two hand-overs
    startRoutine(startTheGame(), "startTheGame");
}

// Waits out the countdown, then swaps the starting shot for the chase camera, the driving controls
// and the HUD. The steps after the second wait run without a further pause, so they take effect
// together.
Routine MainScript::startTheGame() {
    // The two waits add up to 9 seconds, the default of CountdownDisplay::controlsAt. Changing one
    // without the other moves "GO!" away from the moment the controls arrive. TimeSystem::check is
    // already set after the first 4.
    co_await WaitForSeconds(4);
    TimeSystem::check = true;
    co_await WaitForSeconds(5);

    // StartGameNow switched the chase camera off; it comes back here, just before the starting
    // animation is hidden.
    if (Camera) {
        Camera->gameObject().setActive(true);
        if (DataStorage::current_vehicle() == 4) Camera->applyTargetSettings();
    }
    if (Mcamera)
        if (auto* c = Mcamera->getComponent<engine::Camera>()) c->setEnabled(true);
    show(runStartingAnimation(), false);
    if (MainCanvas) MainCanvas->renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    show(UICam, false);
    CarControl(DataStorage::DrivingSelection());   // shows the scheme's steering controls (`mobileDrag` for the wheel)

    if (VehicleController* vc = playerController()) vc->startEngine();
    // The opponent is released at the same moment as the player: its engine starts and its body
    // loses all constraints, which would otherwise go on restricting its movement.
    if (DataStorage::MultiPlayerMode && Opponent) {
        if (auto* vc = Opponent->getComponent<VehicleController>()) vc->startEngine();
        if (auto* rb = Opponent->getComponent<Rigidbody>()) rb->setConstraints(RigidbodyConstraints::None);
    }
    show(CanvasObj.GamePlayScreen, true);
    // The HUD shows the player's cash from the start (coins taken are counted apart, not paid).
    if (CanvasObj.TotalCash) CanvasObj.TotalCash->text = std::to_string(DataStorage::Cash()) + "$";
    if (startingParticles) startingParticles->play();
    const int level = DataStorage::current_level();
    if (level == 9) show(bonusLevelText, true);

    // Set only after cameras, controls and HUD are in place, so code that tests it finds the run
    // ready to drive.
    isGameStarted = true;
    if (level >= 0 && level <= 2) generateProper();
    const int mode = DataStorage::Current_Mode();
    // Counted from 1, unlike the completion and failure events.
    if (mode != Mode::Pvp && mode != Mode::Free) OstavoInitialization::LevelStart(level);
}

// Makes the four start steps callable by name. The strings are those names, so they have to match
// whatever refers to them.
void MainScript::reflectRunStart(TypeInfo<MainScript>& t) {
    using M = MainScript;
    t.method("StartObjective", &M::StartObjective)
        .method("ContinueGame", &M::ContinueGame)
        .method("StartGameNow", &M::StartGameNow)
        .method("StartGame", &M::StartGame);
}

} // namespace game
