/*
 * Lets the player choose between super cars and stunt vehicles, then hands over to the mode
 * selection. Both choices store the hero flag and the super mode (0 super cars, 1 stunt) in
 * DataStorage before toModes swaps the canvases. Until the film has been seen, the super-car
 * choice goes through a timed routine instead; its natural end and the skip meet in closeCutScene,
 * which does the same swap and starts the music again.
 */
#include "game/menus/mode_selection/super_mode_bool.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/platform/device.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/common/show.hpp"
#include "game/menus/mode_selection/mode_selection.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

Ref<SuperModeBool> SuperModeBool::current_;

void SuperModeBool::awake() { current_ = this; }

void SuperModeBool::onDestroy() {
    // A newer instance may already have registered itself when an old one goes, so an object
    // clears only its own entry.
    if (current_.get() == this) current_.reset();
}

bool SuperModeBool::cutscenePlaying() {
    SuperModeBool* s = current_.get();
    return s && s->CutScene && s->CutScene->activeInHierarchy();
}

void SuperModeBool::update() {
    if (Device::backKeyDown() && cutscenePlaying()) SkipHeroCutSceneBtn();
}

void SuperModeBool::toModes() {
    show(SuperHeroSelectionCanvas, false);
    show(ModeSelectionCanvas, true);
    // The canvases are swapped even when no ModeSelection exists; only this call with the current
    // mode is skipped then.
    if (ModeSelection* ms = ModeSelection::Instance.get()) ms->CommonFunctionality(DataStorage::Current_Mode());
}

void SuperModeBool::SuperBtn() {
    menu::click();
    DataStorage::SuperHeroMode = true;
    DataStorage::CurrentSuperMode(0);
    if (DataStorage::getInt(kPlayedKey) != 0) {
        show(CutScene, false);
        show(DirectionalLight, false);
        show(Camera, true);
        toModes();
    } else {
        // Marked seen only when it ends (watched or skipped), so leaving before then plays it again.
        startRoutine(PlayCutScene(), "PlayCutScene");
        show(Camera, false);
        // The film plays over the whole screen: the driver-type panel would show through it.
        show(SuperHeroSelectionCanvas, false);
        show(CutScene, true);
    }
    OstavoInitialization::SuperCarMode();
}

void SuperModeBool::StuntBtn() {
    menu::click();
    DataStorage::SuperHeroMode = false;
    DataStorage::CurrentSuperMode(1);
    toModes();
    OstavoInitialization::StuntCarMode();
}

Routine SuperModeBool::PlayCutScene() {
    // Silent for the film; closeCutScene calls play and MusicHandling on both ways out.
    if (SoundManager* sm = SoundManager::Instance(); sm && sm->AudioObject) {
        sm->AudioObject->stop();
        sm->AudioObject->volume = 0;
    }
    co_await WaitForSeconds(kCutSceneSeconds);
    closeCutScene();
}

void SuperModeBool::closeCutScene() {
    DataStorage::setInt(kPlayedKey, 1);
    show(CutScene, false);
    show(DirectionalLight, false);
    show(Camera, true);
    toModes();
    if (SoundManager* sm = SoundManager::Instance()) {
        if (sm->AudioObject) sm->AudioObject->play();
        sm->MusicHandling(true);
    }
}

void SuperModeBool::SkipHeroCutSceneBtn() {
    // The wait must be stopped first, or the routine would run closeCutScene a second time when
    // the 54 seconds are up.
    stopRoutine("PlayCutScene");
    closeCutScene();
}

void SuperModeBool::reflect(TypeInfo<SuperModeBool>& t) {
    using S = SuperModeBool;
    t.field("CutScene", &S::CutScene)
        .field("SuperHeroSelectionCanvas", &S::SuperHeroSelectionCanvas)
        .field("ModeSelectionCanvas", &S::ModeSelectionCanvas)
        .field("DirectionalLight", &S::DirectionalLight)
        .field("Camera", &S::Camera)
        .method("SuperBtn", &S::SuperBtn)
        .method("StuntBtn", &S::StuntBtn)
        .method("SkipHeroCutSceneBtn", &S::SkipHeroCutSceneBtn);
}

} // namespace game
