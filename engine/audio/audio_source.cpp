/*
 * Turns calls on a source into voices in the mixer, which does the actual playing. The source
 * remembers only the id of its own clip's voice and where the next play() starts; position and
 * pause state are looked up by that id. One-shots are not remembered, so they are reached through
 * the source they belong to. Starting a sound creates the mixer if needed, while stopping, pausing
 * and queries only use one that exists.
 */
#include "engine/audio/audio_source.hpp"

#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
    // Setting the same clip again neither interrupts it nor loses a start time set while stopped.
    if (c == clip_) return;
    if (voice_) {
        if (Mixer* m = Mixer::find()) m->stop(voice_);
        voice_ = 0;
    }
    clip_ = std::move(c);
    startAt_ = 0;
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled() && !isDestroying()) return true;
    // Playing on hidden objects is common and harmless: a debug line, not a warning.
    Log::debug(std::string("AudioSource ") + gameObject().path() + ": " + what + " on an inactive source does nothing");
    return false;
}

void AudioSource::play() {
    if (!canPlay("play()")) return;
    if (!clip_) {
        Log::warning("AudioSource " + gameObject().path() + ": play() without a clip");
        return;
    }
    Mixer& m = Mixer::current();
    // Stops by id, not by source, so one-shots go on. If the old voice has already ended, the id
    // matches nothing and the call has no effect.
    if (voice_) m.stop(voice_);
    voice_ = m.start(*this, clip_, startAt_, false, 1.0f);
    // A start time serves one play() only; the next one begins at 0 again.
    startAt_ = 0;
}

void AudioSource::stop() {
    startAt_ = 0;
    voice_ = 0;
    // Removes by source, because the one-shots' ids were never kept.
    if (Mixer* m = Mixer::find()) m->stopAll(*this);
}

void AudioSource::pause() {
    if (Mixer* m = Mixer::find()) m->setPaused(*this, true);
}

void AudioSource::unPause() {
    if (Mixer* m = Mixer::find()) m->setPaused(*this, false);
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!canPlay("playOneShot()")) return;
    if (!c) {
        Log::warning("AudioSource " + gameObject().path() + ": playOneShot() without a clip");
        return;
    }
    // The returned id is dropped on purpose: storing it in voice_ would make isPlaying(), time()
    // and setClip() act on the one-shot instead of the source's own clip.
    Mixer::current().start(*this, std::move(c), 0, true, volumeScale);
}

// voice_ is not cleared when a clip runs out, but ids are not reused, so the lookup then finds
// nothing and the answer is false. A pause of the listener is not counted: the voice itself still
// reads as playing.
bool AudioSource::isPlaying() const {
    const Mixer* m = Mixer::find();
    const Voice* v = m && voice_ ? m->voice(voice_) : nullptr;
    return v && !v->paused;
}

bool AudioSource::isPaused() const {
    const Mixer* m = Mixer::find();
    const Voice* v = m && voice_ ? m->voice(voice_) : nullptr;
    return v && v->paused;
}

float AudioSource::time() const {
    const Mixer* m = Mixer::find();
    if (const Voice* v = m && voice_ ? m->voice(voice_) : nullptr) return float(v->position);
    // Also reached after a clip has run out; play() cleared startAt_, so the time reads 0 unless
    // it was set since.
    return float(startAt_);
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds)) {
        Log::warning("AudioSource " + gameObject().path() + ": time must be a number of seconds; ignored");
        return;
    }
    // seek() fails once the voice has ended, and the time is then kept for the next play().
    if (Mixer* m = Mixer::find(); m && voice_ && m->seek(voice_, seconds)) return;
    const double length = clip_ ? clip_->length() : 0.0;
    // With a 2 s clip, 5 becomes 2 and -1 becomes 0. Without a clip there is no upper bound to
    // apply yet.
    startAt_ = seconds < 0 ? 0.0 : (clip_ && seconds > length ? length : double(seconds));
}

int AudioSource::oneShotCount() const {
    const Mixer* m = Mixer::find();
    if (!m) return 0;
    int n = 0;
    for (const Voice& v : m->voices())
        if (v.oneShot && v.source.get() == this) ++n;
    return n;
}

void AudioSource::onEnable() {
    // Testing the clip here keeps a source without one from logging play()'s warning each time it
    // is enabled.
    if (playOnAwake && clip_) play();
}

// stop() also clears the start time, so a source enabled again starts from the beginning.
void AudioSource::onDisable() { stop(); }

void AudioSource::reflect(TypeInfo<AudioSource>& t) {
    // The clip and time go through their setters, so a change from outside stops or seeks the
    // voice as in code. The casts pick between the two playOneShot() overloads.
    t.property("clip", &AudioSource::clip, &AudioSource::setClip, true)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .property("isPlaying", &AudioSource::isPlaying)
        .property("isPaused", &AudioSource::isPaused)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause)
        .method("playOneShot", static_cast<void (AudioSource::*)(std::shared_ptr<AudioClip>)>(&AudioSource::playOneShot))
        .method("playOneShot",
                static_cast<void (AudioSource::*)(std::shared_ptr<AudioClip>, float)>(&AudioSource::playOneShot));
}

} // namespace engine
