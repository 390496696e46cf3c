/*
 * Forwards the master volume and pause to the running engine's mixer, which holds them for all
 * listeners, and keeps each listener in the mixer's list from onEnable() to onDisable().
 */
#include "engine/audio/audio_listener.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/core/engine.hpp"

namespace engine {

float AudioListener::volume() { return Mixer::current().listenerVolume(); }
void AudioListener::setVolume(float v) { Mixer::current().setListenerVolume(v); }
bool AudioListener::pause() { return Mixer::current().listenerPaused(); }
void AudioListener::setPause(bool paused) { Mixer::current().setListenerPaused(paused); }

void AudioListener::onEnable() { Mixer::current().addListener(this); }

// With no engine or mixer there is no list to leave, so nothing happens.
void AudioListener::onDisable() {
    if (Mixer* m = Mixer::find()) m->removeListener(this);
}

void AudioListener::reflect(TypeInfo<AudioListener>& t) {
    t.staticProperty("volume", &AudioListener::volume, &AudioListener::setVolume)
        .staticProperty("pause", &AudioListener::pause, &AudioListener::setPause);
}

} // namespace engine
