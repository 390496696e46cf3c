// Mode and level introductions: when they play, how long, what they switch on and off, and what
// their end starts. Their content is in cutscene_behaviours.cpp.
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/cutscene_behaviours.hpp"
#include "game/gameplay/main_script_topics.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/ostavo_initialization.hpp"
#include "game/track/spline_tweener.hpp"

namespace game {

namespace {

// The music that the introduction silenced plays again at the player's volume.
void resumeMusic() {
    SoundManager* sm = SoundManager::Instance();
    if (!sm) return;
    if (sm->AudioObject) sm->AudioObject->play();
    sm->MusicHandling(true);
}

} // namespace

static Ref<GameObject>* modeCutSceneField(MainScript& ms, int mode) {
    switch (mode) {
    case 0: return &ms.Mode0CutScene;
    case 1: return &ms.Mode1CutScene;
    case 2: return &ms.Mode2CutScene;
    case 3: return &ms.Mode3CutScene;
    case 4: return &ms.Mode4CutScene;
    default: return nullptr;
    }
}

void MainScript::startModeCutScene(int mode) {
    Ref<GameObject>* intro = modeCutSceneField(*this, mode);
    if (!intro) return;
    show(CanvasObj.GamePlayScreen, false);
    show(*intro, true);
    if (Camera) Camera->gameObject().setActive(false);
    if (SoundManager* sm = SoundManager::Instance(); sm && sm->AudioObject) {
        sm->AudioObject->stop();
        sm->AudioObject->volume = 0;
    }
    OstavoInitialization::ModeCutScene(mode);
}

Routine MainScript::EndModeCutScene() {
    const int mode = DataStorage::Current_Mode();
    if (!Mode::isTrack(mode)) {
        AfterEndModeCutScene();
        co_return;
    }
    const std::string key = modeCutSceneKey(mode);
    // The scene start plays the introduction exactly when the key is 0; any other value counts as
    // seen here too, so the run never waits behind an introduction that is not on screen.
    if (DataStorage::getInt(key) == 0) {
        // The first mode's introduction counts as seen at once: a player who leaves during it is not
        // shown it again. The others count only once they have played to the end.
        if (mode == Mode::Ramp) DataStorage::setInt(key, 1);
        co_await WaitForSeconds(modeIntroSeconds(mode));
        if (mode != Mode::Ramp) DataStorage::setInt(key, 1);
    }
    show(*modeCutSceneField(*this, mode), false);
    resumeMusic();
    AfterEndModeCutScene();
}

void MainScript::SkipModeCutScene() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!ads) return;
    Ref<MainScript> self(this);
    // The reward may come after this scene is gone: the handle then reads null.
    ads->ShowRewardedVideo([self] {
        if (self) self->SkipModeCutSceneByVideoAd();
    });
}

void MainScript::SkipModeCutSceneByVideoAd() {
    // A reward that arrives after the introduction already ended (or when none is waiting) must not
    // load the level a second time.
    if (!isRoutineRunning(routineHandle)) return;
    const int mode = DataStorage::Current_Mode();
    if (Ref<GameObject>* intro = modeCutSceneField(*this, mode)) {
        DataStorage::setInt(modeCutSceneKey(mode), 1);
        show(*intro, false);
    }
    resumeMusic();
    stopRoutine(routineHandle);
    routineHandle = {};
    AfterEndModeCutScene();
}

Routine MainScript::CutsceneQuill() {
    const int level = DataStorage::current_level();
    const float length = levelIntroSeconds(level);
    if (length < 0) co_return;
    co_await WaitForSeconds(length);
    if (level == 2) show(CutScenelvl3, false);
    else show(CutsceneObj, false);
    if (DataStorage::Current_Mode() == Mode::Ramp && level >= 0 && size_t(level) < startingAnim.size())
        show(startingAnim[size_t(level)], true);
    skipBtnFun();   // stops this routine by name; it still runs to its end here
    show(skipBtn, false);
}

void MainScript::skipBtnFun() {
    if (!SplineTweener::destroyObjAcrion.empty()) SplineTweener::destroyObjAcrion.invoke();
    if (DataStorage::current_level() == 1 && Player && !Player->activeSelf()) Player->setActive(true);
    show(CutsceneObj, false);
    show(CutScenelvl3, false);
    show(skipBtn, false);
    stopRoutine("CutsceneQuill");
    StartGame();
    show(fadeLayer, true);
}

void MainScript::startEndModeCutScene() { routineHandle = startRoutine(EndModeCutScene(), "EndModeCutScene"); }

void MainScript::startCutsceneQuill() { startRoutine(CutsceneQuill(), "CutsceneQuill"); }

void MainScript::reflectCutscenes(TypeInfo<MainScript>& t) {
    using M = MainScript;
    t.method("startModeCutScene", &M::startModeCutScene)
        .method("EndModeCutScene", &M::startEndModeCutScene)
        .method("SkipModeCutScene", &M::SkipModeCutScene)
        .method("SkipModeCutSceneByVideoAd", &M::SkipModeCutSceneByVideoAd)
        .method("CutsceneQuill", &M::startCutsceneQuill)
        .method("skipBtnFun", &M::skipBtnFun);
}

} // namespace game
