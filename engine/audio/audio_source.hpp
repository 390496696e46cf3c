#pragma once
// A sound source on an object: its own clip (play, pause, stop, seek) and any number of one-shots.
//
// Settings are plain fields, read every frame while a sound plays: volume (0..1, clamped when mixed),
// pitch (-3..3, clamped; negative plays backwards from the end), loop, mute (keeps playing, silent),
// spatialBlend. Operations are for what must act at once: a new clip stops the old one; `time` seeks.
// Playback moves by the unscaled frame time × pitch; a non-looping clip stops at its end. A source that
// is disabled, deactivated or destroyed stops everything it plays; with playOnAwake it starts its clip
// each time it is enabled. Playing on an inactive source does nothing.
#include <memory>

#include "engine/core/component.hpp"

namespace engine {

class AudioClip;

class AudioSource : public Behaviour {
public:
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;   // 0 = flat, 1 = heard from the object's position

    std::shared_ptr<AudioClip> clip() const { return clip_; }
    // Another clip stops what the source's own clip was playing (one-shots go on).
    void setClip(std::shared_ptr<AudioClip> c);

    // Starts the clip from the beginning (or from a `time` set while stopped); a playing or paused clip
    // restarts.
    void play();
    // Stops the clip and the one-shots.
    void stop();
    // Holds the clip and the one-shots where they are; unPause goes on.
    void pause();
    void unPause();
    // Plays `c` once over whatever plays, at volume × volumeScale; stop() and pause() apply to it too.
    void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale);
    void playOneShot(std::shared_ptr<AudioClip> c) { playOneShot(std::move(c), 1.0f); }

    // The own clip plays (not paused); one-shots do not count.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the own clip. Set while playing or paused it seeks; set while stopped it is where the
    // next play() starts. Clamped to 0..length; a value that is not a number is refused with a warning.
    float time() const;
    void setTime(float seconds);
    int oneShotCount() const;

    static void reflect(TypeInfo<AudioSource>& t);

    void onEnable() override;
    void onDisable() override;

private:
    bool canPlay(const char* what) const;
    std::shared_ptr<AudioClip> clip_;
    uint64_t voice_ = 0;
    double startAt_ = 0;
};

} // namespace engine
