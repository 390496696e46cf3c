#pragma once
// Music and sound effects: the run-long music player, the volume sliders, per-source volume and the
// interface click.
#include <memory>
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
class Slider;
} // namespace engine

namespace game {

using namespace engine;

enum class soundEnum { Music = 0, Audio = 1 };

class SoundManager : public Behaviour {
public:
    // The first manager found on first use; it survives scene loads, duplicates destroy themselves.
    static SoundManager* Instance();

    Ref<AudioSource> MusicSource, SoundSource;
    Ref<engine::Camera> myCamera;
    std::shared_ptr<AudioClip> Music, GamePlayMusic, GamePlayMusic1, GamePlayMusic2, GamePlayMusic3, GamePlayMusic4,
        FreeModeMusic, LevelCompleteClip, LevelFailClip, ButtonClip;
    Ref<Slider> music_slider, sound_slider;
    Ref<AudioSource> AudioObject;   // silenced and restarted around cutscenes

    void ButtonPress();
    void MusicHandling(bool value);
    void SoundHandling(bool value);
    void LevelComplete();
    void LevelFail();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void reflect(TypeInfo<SoundManager>& t);

    // The effects source of the scene that runs now: the gameplay camera's in the gameplay scene, else
    // the main camera's, else the one of the camera already assigned. Taken again on every scene change.
    void findEffectsSource();

private:
    static Ref<SoundManager> instance_;
    bool duplicate_ = false;
    std::string sceneSeen_;   // the scene the effects source was taken from
};

class SoundSlider : public Behaviour {
public:
    soundEnum Slidertype = soundEnum::Music;
    Ref<SoundManager> SM;
    void onEnable() override;
    void ControlVolume();
    static void reflect(TypeInfo<SoundSlider>& t);
};

class ApplySound : public Behaviour {
public:
    soundEnum SoundType = soundEnum::Audio;
    bool OnlyInGamePlay = true;
    void update() override;
    static void reflect(TypeInfo<ApplySound>& t);
};

class clickSoundManager : public Behaviour {
public:
    static Ref<clickSoundManager> instance;
    Ref<AudioSource> clickSound;   // empty: the audio source on the same object
    void awake() override;
    void playClickSound();
    static void reflect(TypeInfo<clickSoundManager>& t);
};

class NosSoundCustom : public Behaviour {
public:
    Ref<GameObject> NosSound;
    void EnableSound();
    void DisableSound();
    static void reflect(TypeInfo<NosSoundCustom>& t);
};

} // namespace game
