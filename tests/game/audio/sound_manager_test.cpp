// Music by scene, mode and outcome; the two volume channels through sliders and per-source volume;
// the run-long singletons.
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/ui/slider.hpp"
#include "game/audio/sound_manager.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using game::SoundManager;

// Tests tell clips apart by name, since the samples are all silence.
class SoundTest : public GameplayTest {
protected:
    static std::shared_ptr<AudioClip> clip(const std::string& name) {
        return AudioClip::create(name, std::vector<float>(2000, 0.0f), 1000, 1);
    }
    // The run-long manager as the bootstrap scene makes it, before the run.
    SoundManager* makeManager() {
        GameObject* obj = GameObject::create("SoundManager");
        // The source must not start by itself, so that whatever is heard was started by the
        // manager. The clips are filled in after the component is added, so a frame has to run
        // before the start-up music is checked.
        obj->addComponent<AudioSource>()->playOnAwake = false;
        auto* sm = obj->addComponent<SoundManager>();
        sm->Music = clip("menu");
        sm->GamePlayMusic = clip("m0");
        sm->GamePlayMusic1 = clip("m1");
        sm->GamePlayMusic2 = clip("m2");
        sm->GamePlayMusic3 = clip("m3");
        sm->GamePlayMusic4 = clip("m4");
        sm->FreeModeMusic = clip("free");
        sm->LevelCompleteClip = clip("complete");
        sm->LevelFailClip = clip("fail");
        sm->ButtonClip = clip("button");
        return sm;
    }
    // A missing source, a stopped one and one without a clip all give an empty string, so silence
    // can be checked like any clip name.
    std::string playing(SoundManager* sm) {
        AudioSource* src = sm->MusicSource.get();
        if (!src || !src->isPlaying() || !src->clip()) return "";
        return src->clip()->name();
    }
};

// Changes the stored mode and outcome flags directly and runs one frame after each change, so the
// manager has to notice them by itself; no method of it is called.
TEST_F(SoundTest, RunMusicFollowsModeThenOutcomeWithinOneFrame) {
    SoundManager* sm = makeManager();
    frames(1);
    EXPECT_EQ(playing(sm), "menu") << "the start-up clip; other scenes keep what plays";
    startRun(2, 20, 0);
    ASSERT_EQ(SoundManager::Instance(), sm) << "the manager survives the scene load";
    frames(1);
    EXPECT_EQ(playing(sm), "m2");
    EXPECT_TRUE(sm->MusicSource->loop);

    // Indexed by mode. Modes 4 and 5 share one clip, and so do 6 and 7.
    const char* byMode[] = {"m0", "m1", "m2", "m3", "m4", "m4", "free", "free"};
    for (int m = 0; m < 8; ++m) {
        DataStorage::Current_Mode(m);
        frames(1);
        EXPECT_EQ(playing(sm), byMode[m]) << "mode " << m;
    }
    DataStorage::Current_Mode(3);
    // An odd pitch is left on the source to prove that changing to the outcome clip puts it back
    // to 1.
    sm->MusicSource->pitch = 1.4f;
    struct Outcome {
        bool complete, pvpComplete, failed;
        const char* clip;
    };
    // Mode 3 is set, so "m3" is what plays when no outcome applies. The rows run in sequence
    // without a reset: the fourth comes straight after "fail" and so also checks the way back to
    // the mode's music.
    const Outcome outcomes[] = {
        {true, false, false, "complete"},
        {false, true, false, "complete"},
        {false, false, true, "fail"},
        {true, false, true, "m3"},   // both at once: neither outcome rule holds
        {false, false, false, "m3"},
    };
    for (const Outcome& o : outcomes) {
        DataStorage::level_complete = o.complete;
        DataStorage::PvP_level_complete = o.pvpComplete;
        DataStorage::Level_Fail = o.failed;
        frames(1);
        EXPECT_EQ(playing(sm), o.clip) << o.complete << o.pvpComplete << o.failed;
        EXPECT_FLOAT_EQ(sm->MusicSource->pitch, 1);
    }

    // Level 1's finish sequence runs silent.
    DataStorage::current_level(1);
    DataStorage::level_complete = true;
    // The manager goes by the presence of an object with this name. Together with level 1 and the
    // complete flag it gives silence where "complete" would otherwise play.
    GameObject::create("animatedPlan");
    frames(2);
    EXPECT_EQ(playing(sm), "");
    // The object is still in the scene, so clearing the flag alone must bring the mode's music
    // back.
    DataStorage::level_complete = false;
    frames(1);
    EXPECT_EQ(playing(sm), "m3");
}

// Paused gameplay silences the effects sources that belong to the run; the stored volume stays.
TEST_F(SoundTest, PauseSilencesGameplayOnlySourcesWithoutTouchingStoredVolume) {
    makeManager();
    startRun(2, 20, 0);
    // Stops the test here if the run has no manager, because the next line dereferences it.
    ASSERT_NE(ms(), nullptr);
    VehicleController* car = controlsPlayer(*ms())->getComponent<VehicleController>();
    // With an argument these calls store the volume, and without one they read it back.
    DataStorage::SoundVolume(0.7f);
    DataStorage::MusicVolume(0.4f);
    auto source = [](const char* name, game::soundEnum type, bool onlyInGamePlay) {
        GameObject* g = GameObject::create(name);
        auto* src = g->addComponent<AudioSource>();
        auto* apply = g->addComponent<game::ApplySound>();
        apply->SoundType = type;
        apply->OnlyInGamePlay = onlyInGamePlay;
        return src;
    };
    // The three sources separate the two conditions: an effect tied to the run, an effect that is
    // not, and music that has the flag set as well. Pausing must silence the first alone, so the
    // flag has no effect on music.
    AudioSource* run = source("Run", game::soundEnum::Audio, true);
    AudioSource* always = source("Always", game::soundEnum::Audio, false);
    AudioSource* music = source("Music", game::soundEnum::Music, true);
    frames(1);
    EXPECT_FLOAT_EQ(run->volume, 0.7f);
    EXPECT_FLOAT_EQ(always->volume, 0.7f);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);

    ms()->PauseButton();
    frames(1);
    EXPECT_FLOAT_EQ(run->volume, 0);
    EXPECT_FLOAT_EQ(always->volume, 0.7f);
    EXPECT_FLOAT_EQ(music->volume, 0.4f);
    EXPECT_FLOAT_EQ(car->engineVolume, 0) << "the engine is muted through the sound switch";
    EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.7f);

    ms()->ActualResume();
    frames(1);
    EXPECT_FLOAT_EQ(run->volume, 0.7f);
    EXPECT_FLOAT_EQ(car->engineVolume, 0.7f);

    // Each flag is cleared at the end of its pass, so the second one is tested alone. Finishing or
    // failing a level has to silence the run's effects just as pausing does.
    for (bool* flag : {&DataStorage::level_complete, &DataStorage::Level_Fail}) {
        *flag = true;
        frames(1);
        EXPECT_FLOAT_EQ(run->volume, 0);
        EXPECT_FLOAT_EQ(always->volume, 0.7f);
        *flag = false;
    }
    // Checked with no frame in between, so the mute has to happen inside the call.
    SoundManager::Instance()->LevelFail();
    EXPECT_FLOAT_EQ(car->engineVolume, 0);
}

// The sliders show the stored volumes; moving the effects slider in a run reaches the engine at once.
TEST_F(SoundTest, SlidersStoreAndApplyVolumesAtOnce) {
    SoundManager* sm = makeManager();
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    VehicleController* car = controlsPlayer(*ms())->getComponent<VehicleController>();
    auto* camSource = ms()->Mcamera->getComponent<AudioSource>();
    // The camera may come without a source; one is added so that there is something for the
    // effects volume to reach.
    if (!camSource) camSource = ms()->Mcamera->addComponent<AudioSource>();
    DataStorage::SoundVolume(0.6f);
    DataStorage::MusicVolume(0.3f);
    frames(1);

    auto slider = [](const char* name, game::soundEnum type) {
        GameObject* g = GameObject::create(name);
        RectTransform::of(*g);
        // The object is kept inactive while it is put together, so the slider type and the change
        // handler are in place before the components wake.
        g->setActive(false);
        auto* s = g->addComponent<Slider>();
        auto* ss = g->addComponent<game::SoundSlider>();
        ss->Slidertype = type;
        // The handler is found by class and method name as text, so renaming either one breaks the
        // link without a compile error.
        s->onValueChanged.calls.push_back({g, "SoundSlider", "ControlVolume", Value()});
        g->setActive(true);
        return s;
    };
    Slider* effects = slider("Effects", game::soundEnum::Audio);
    Slider* musicSlider = slider("MusicSlider", game::soundEnum::Music);
    // No frame has run since the sliders were activated, so the stored volumes must be picked up
    // during activation.
    EXPECT_FLOAT_EQ(effects->value(), 0.6f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.3f);
    // Each slider also registers itself with the manager in the slot for its type.
    EXPECT_EQ(sm->sound_slider.get(), effects);
    EXPECT_EQ(sm->music_slider.get(), musicSlider);
    EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.6f) << "showing the stored value stores nothing";

    // The change runs through the handler to the stored volume, the car engine and the camera
    // source within this call; no frame follows before the checks.
    effects->setValue(0.25f);
    EXPECT_FLOAT_EQ(DataStorage::SoundVolume(), 0.25f);
    EXPECT_FLOAT_EQ(car->engineVolume, 0.25f);
    EXPECT_FLOAT_EQ(camSource->volume, 0.25f);
    musicSlider->setValue(0.9f);
    EXPECT_FLOAT_EQ(DataStorage::MusicVolume(), 0.9f);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.9f);

    // Switching music off sets the source to 0 but keeps the stored 0.9, which is where switching
    // it on again gets its value.
    sm->MusicHandling(false);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0);
    sm->MusicHandling(true);
    EXPECT_FLOAT_EQ(sm->MusicSource->volume, 0.9f);
}

// One manager and one click sound for the whole run; copies brought by later scenes go away.
TEST_F(SoundTest, LaterCopiesDestroyThemselves) {
    SoundManager* first = makeManager();
    GameObject* clickObj = GameObject::create("Click");
    clickObj->addComponent<AudioSource>()->playOnAwake = false;
    clickObj->getComponent<AudioSource>()->setClip(clip("click"));
    auto* click = clickObj->addComponent<game::clickSoundManager>();
    // Lets the originals establish themselves as the instances before any copy exists.
    frames(1);
    startRun(2, 20, 0);
    // A Ref tests false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> copy = GameObject::create("SoundManager2");
    copy->addComponent<AudioSource>();
    copy->addComponent<SoundManager>();
    Ref<GameObject> clickCopy = GameObject::create("Click2");
    clickCopy->addComponent<game::clickSoundManager>();
    frames(1);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(clickCopy);
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(game::clickSoundManager::instance.get(), click);
    click->playClickSound();
    // The source doesn't play on awake, so playing now shows that the surviving click sound still
    // works after the copy is gone.
    EXPECT_TRUE(clickObj->getComponent<AudioSource>()->isPlaying());
}

} // namespace gptest
