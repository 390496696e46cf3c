/*
 * Keeps one run-long music player in step with the active scene and the state of the run, and
 * carries the stored volumes to the audio sources. SoundManager works by polling: each frame it
 * picks a clip from the scene name, the finish flags and the mode, and it looks up the effects
 * source again when the scene name changes. SoundSlider writes a moved slider's value to
 * DataStorage and then to the live sources, while ApplySound reads DataStorage every frame. The
 * click and nitro behaviours at the end stand apart from the manager.
 */
#include "game/audio/sound_manager.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/slider.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/scene_names.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

namespace {

bool inGamePlay() { return SceneManager::activeSceneName() == Scenes::kGamePlay; }

// The player's kit controller in a run, or null outside one.
VehicleController* playerVehicle() {
    RunContext* ms = RunContext::current();
    return ms ? ms->playerController() : nullptr;
}

// The audio source on the gameplay camera (the main camera object of the controller), or null.
AudioSource* gameplayCameraSource() {
    RunContext* ms = RunContext::current();
    if (!ms || !ms->Mcamera) return nullptr;
    return ms->Mcamera->getComponent<AudioSource>();
}

} // namespace

Ref<SoundManager> SoundManager::instance_;

SoundManager* SoundManager::Instance() {
    // Searches only while no manager is known, so a slider enabled before the manager's awake()
    // still finds it. The result is null when the search finds none.
    if (!instance_) instance_ = GameObject::findObjectOfType<SoundManager>(true);
    return instance_.get();
}

void SoundManager::awake() {
    // A later scene's copy leaves the run-long one alone.
    if (SoundManager* first = Instance(); first && first != this) {
        // start() and update() check this flag, so a copy that still gets those calls after
        // destroy() leaves the sliders and the music alone.
        duplicate_ = true;
        destroy(&gameObject());
        return;
    }
    instance_ = this;
    // The manager may sit below other objects, so the root of its hierarchy is what gets kept.
    dontDestroyOnLoad(&transform().root()->gameObject());
}

void SoundManager::onDestroy() {
    // A duplicate is destroyed too, and it must not clear the reference to the manager that stays.
    if (instance_.get() == this) instance_ = nullptr;
}

void SoundManager::findEffectsSource() {
    // Noted before the search, so update() asks once per scene change even if no camera turns up.
    sceneSeen_ = SceneManager::activeSceneName();
    engine::Camera* cam = nullptr;
    if (sceneSeen_ == Scenes::kGamePlay) {
        if (RunContext* ms = RunContext::current(); ms && ms->Mcamera) cam = ms->Mcamera->getComponent<engine::Camera>();
    } else if (GameObject* main = GameObject::findWithTag("MainCamera")) {
        cam = main->getComponent<engine::Camera>();
    }
    // With no camera found, myCamera keeps what it held, and the effects source is taken from
    // that.
    if (cam) myCamera = cam;
    SoundSource = myCamera ? myCamera->getComponent<AudioSource>() : nullptr;
    if (SoundSource) SoundSource->volume = DataStorage::SoundVolume();
}

void SoundManager::start() {
    if (duplicate_) return;
    // Set without notifying, so showing the stored volume does not run the slider's change handler
    // and store it again.
    if (music_slider) music_slider->setValueWithoutNotify(DataStorage::MusicVolume());
    if (sound_slider) sound_slider->setValueWithoutNotify(DataStorage::SoundVolume());
    MusicSource = getComponent<AudioSource>();
    findEffectsSource();
    if (MusicSource) {
        MusicSource->loop = true;
        MusicSource->volume = DataStorage::MusicVolume();
        // Only sets the clip. Playback begins in update(), which may first swap it for the clip of
        // the scene.
        if (Music) MusicSource->setClip(Music);
    }
}

void SoundManager::update() {
    if (duplicate_) return;
    // The manager outlives scenes: each scene brings its own camera and so its own effects source.
    if (SceneManager::activeSceneName() != sceneSeen_) findEffectsSource();
    if (!MusicSource) return;

    const std::string& scene = sceneSeen_;
    std::shared_ptr<AudioClip> want;
    if (scene == Scenes::kGamePlay) {
        MusicSource->pitch = 1;
        // Exactly one outcome must be set to get its clip. With both complete and failed set, the
        // music of the mode goes on as if neither were.
        const bool complete = DataStorage::level_complete || DataStorage::PvP_level_complete;
        const bool failed = DataStorage::Level_Fail;
        if (complete && !failed) want = LevelCompleteClip;
        else if (failed && !complete) want = LevelFailClip;
        else {
            // Modes 4 and 5 share a clip, as do 6 and 7. Any other number, such as 8, leaves want
            // empty, so the current clip stays.
            switch (DataStorage::Current_Mode()) {
            case 0: want = GamePlayMusic; break;
            case 1: want = GamePlayMusic1; break;
            case 2: want = GamePlayMusic2; break;
            case 3: want = GamePlayMusic3; break;
            case 4:
            case 5: want = GamePlayMusic4; break;
            case 6:
            case 7: want = FreeModeMusic; break;
            default: break;
            }
        }
    } else if (scene == Scenes::kMainMenu || scene == Scenes::kModeSelection || scene == Scenes::kLevelSelection || scene == Scenes::kEnvSelection ||
               scene == Scenes::kSelection) {
        want = Music;
    }
    // A clip the scene did not provide keeps the music that plays.
    if (want && MusicSource->clip() != want) MusicSource->setClip(want);

    // The level-1 finish sequence runs silent.
    if (DataStorage::current_level() == 1 && LevelCompleteClip && MusicSource->clip() == LevelCompleteClip) {
        if (GameObject* plan = GameObject::find("animatedPlan"); plan && plan->activeInHierarchy()) {
            if (MusicSource->isPlaying()) MusicSource->stop();
            // Without this return the play() below would start the music again in the same frame.
            // Once the object is inactive, the next update gets there and playback resumes.
            return;
        }
    }
    // No clip yet: the music is still being made and joins when it is done.
    if (MusicSource->clip() && !MusicSource->isPlaying()) MusicSource->play();
}

void SoundManager::ButtonPress() {
    if (ButtonClip && SoundSource) SoundSource->playOneShot(ButtonClip);
}

void SoundManager::MusicHandling(bool value) {
    // Muting touches only the source. The stored volume stays as it was, so a later call with true
    // brings it back.
    if (MusicSource) MusicSource->volume = value ? DataStorage::MusicVolume() : 0.0f;
}

void SoundManager::SoundHandling(bool value) {
    // Reaches only the engine sound of the player's vehicle, not SoundSource, and does nothing
    // outside a run.
    if (VehicleController* v = playerVehicle()) v->engineVolume = value ? DataStorage::SoundVolume() : 0.0f;
}

void SoundManager::LevelComplete() {
    // Silences the engine only; the finish music comes from update(), which reads the flags in
    // DataStorage. SoundHandling(true) or a moved sound slider raises the engine volume again.
    if (VehicleController* v = playerVehicle()) v->engineVolume = 0;
}

void SoundManager::LevelFail() {
    if (VehicleController* v = playerVehicle()) v->engineVolume = 0;
}

void SoundManager::reflect(TypeInfo<SoundManager>& t) {
    using S = SoundManager;
    t.staticProperty("Instance", &S::Instance);
    t.field("MusicSource", &S::MusicSource)
        .field("SoundSource", &S::SoundSource)
        .field("myCamera", &S::myCamera)
        .field("Music", &S::Music)
        .field("GamePlayMusic", &S::GamePlayMusic)
        .field("GamePlayMusic1", &S::GamePlayMusic1)
        .field("GamePlayMusic2", &S::GamePlayMusic2)
        .field("GamePlayMusic3", &S::GamePlayMusic3)
        .field("GamePlayMusic4", &S::GamePlayMusic4)
        .field("FreeModeMusic", &S::FreeModeMusic)
        .field("LevelCompleteClip", &S::LevelCompleteClip)
        .field("LevelFailClip", &S::LevelFailClip)
        .field("ButtonClip", &S::ButtonClip)
        .field("music_slider", &S::music_slider)
        .field("sound_slider", &S::sound_slider)
        .field("AudioObject", &S::AudioObject)
        .method("ButtonPress", &S::ButtonPress)
        .method("MusicHandling", &S::MusicHandling)
        .method("SoundHandling", &S::SoundHandling)
        .method("LevelComplete", &S::LevelComplete)
        .method("LevelFail", &S::LevelFail)
        .method("findEffectsSource", &S::findEffectsSource);
}

// ---- sliders ----

void SoundSlider::onEnable() {
    // A manager already assigned is kept. The slider then hands itself over on every enable,
    // because the manager outlives scenes and needs the slider now in use.
    if (!SM) SM = SoundManager::Instance();
    auto* slider = getComponent<Slider>();
    if (Slidertype == soundEnum::Audio) {
        if (SM) SM->sound_slider = slider;
        if (slider) slider->setValueWithoutNotify(DataStorage::SoundVolume());
    } else {
        if (SM) SM->music_slider = slider;
        if (slider) slider->setValueWithoutNotify(DataStorage::MusicVolume());
    }
}

void SoundSlider::ControlVolume() {
    auto* slider = getComponent<Slider>();
    if (!slider) return;
    const float v = slider->value();
    if (!SM) SM = SoundManager::Instance();
    if (Slidertype == soundEnum::Audio) {
        // Stored first, then applied to what is playing. A slider moved to 0.4 during a run stores
        // 0.4 and sets both the gameplay camera's source and the vehicle's engine volume to 0.4;
        // in other scenes the manager's SoundSource takes it.
        DataStorage::SoundVolume(v);
        if (inGamePlay()) {
            if (AudioSource* cam = gameplayCameraSource()) cam->volume = v;
            if (VehicleController* car = playerVehicle()) car->engineVolume = v;
        } else if (SM && SM->SoundSource) {
            SM->SoundSource->volume = v;
        }
    } else {
        DataStorage::MusicVolume(v);
        if (SM && SM->MusicSource) SM->MusicSource->volume = v;
    }
}

void SoundSlider::reflect(TypeInfo<SoundSlider>& t) {
    t.field("Slidertype", &SoundSlider::Slidertype)
        .field("SM", &SoundSlider::SM)
        .method("ControlVolume", &SoundSlider::ControlVolume);
}

// ---- per-source volume ----

void ApplySound::update() {
    // Reading the stored volume every frame means no slider has to know this source, but it also
    // overwrites a volume set on the source elsewhere.
    auto* src = getComponent<AudioSource>();
    if (!src) return;
    if (SoundType == soundEnum::Music) {
        src->volume = DataStorage::MusicVolume();
        return;
    }
    const bool silenced = DataStorage::level_complete || DataStorage::Level_Fail || DataStorage::IsPause;
    // With a stored volume of 0.7 and the game paused, a source marked OnlyInGamePlay gets 0 and
    // an unmarked one keeps 0.7. The volume returns by itself once the flags clear.
    src->volume = (OnlyInGamePlay && silenced) ? 0.0f : DataStorage::SoundVolume();
}

void ApplySound::reflect(TypeInfo<ApplySound>& t) {
    t.field("SoundType", &ApplySound::SoundType).field("OnlyInGamePlay", &ApplySound::OnlyInGamePlay);
}

// ---- interface click ----

Ref<clickSoundManager> clickSoundManager::instance;

void clickSoundManager::awake() {
    // The first one to awake stays; a later copy removes itself before it can replace the
    // reference.
    if (instance && instance.get() != this) {
        destroy(&gameObject());
        return;
    }
    instance = this;
    dontDestroyOnLoad(&transform().root()->gameObject());
    // A source assigned beforehand wins; the one on this object is only the fallback.
    if (!clickSound) clickSound = getComponent<AudioSource>();
}

void clickSoundManager::playClickSound() {
    if (clickSound) clickSound->play();
}

void clickSoundManager::reflect(TypeInfo<clickSoundManager>& t) {
    t.staticField("instance", &clickSoundManager::instance);
    t.field("clickSound", &clickSoundManager::clickSound).method("playClickSound", &clickSoundManager::playClickSound);
}

// ---- nitro sound ----

void NosSoundCustom::EnableSound() {
    // The sound is switched through the object's active state, not by calls on an audio source.
    // With no object assigned, both methods do nothing.
    if (NosSound) NosSound->setActive(true);
}

void NosSoundCustom::DisableSound() {
    if (NosSound) NosSound->setActive(false);
}

void NosSoundCustom::reflect(TypeInfo<NosSoundCustom>& t) {
    t.field("NosSound", &NosSoundCustom::NosSound)
        .method("EnableSound", &NosSoundCustom::EnableSound)
        .method("DisableSound", &NosSoundCustom::DisableSound);
}

} // namespace game
