/*
 * Connects the mixer to an SDL audio device. On the game thread, update() turns the voices into a
 * list of commands with final gain and pan and submits it to the VoiceMixer. On the device's
 * thread, SDL calls fill(), which has the VoiceMixer write the next buffer. The two threads meet
 * only in that VoiceMixer, so it must exist before the device runs and outlive it.
 */
#include "engine/audio/sdl/sdl_audio.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/sdl/voice_mixer.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr int kRate = 48000;
constexpr int kBufferFrames = 1024;   // about 21 ms: safe on a busy machine with software rendering

// SDL counts in bytes, and a stereo float frame takes 8 of them: 8192 bytes are 1024 frames.
void SDLCALL fill(void* user, Uint8* stream, int bytes) {
    static_cast<SdlAudioOutput*>(user)->mixInto(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

// Placed voices: quieter with distance, panned by where they are from the listener.
void place(VoiceCommand& c, const Voice& v, const Transform* ear) {
    // Flat voices, and all voices when there is no listener, keep their gain and pan.
    if (v.spatialBlend <= 0 || !ear) return;
    const Vec3 d = v.worldPosition - ear->position();
    const float dist = glm::length(d);
    // Full level up to a distance of 1, then falling off: at 11 it is 1 / (1 + 0.1 × 10) = 0.5.
    const float attenuation = 1.0f / (1.0f + 0.1f * std::max(dist - 1.0f, 0.0f));
    // A sound right at the listener has no direction, and dividing by its distance would give NaN;
    // it stays in the centre.
    const float side = dist > 1e-4f ? glm::dot(d / dist, ear->right()) : 0.0f;
    // The blend moves the gain between flat and placed: attenuation 0.5 at blend 0.5 gives a
    // factor of 0.75.
    c.gain *= 1.0f + (attenuation - 1.0f) * v.spatialBlend;
    c.pan = side * v.spatialBlend;
}

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open() {
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    // Audio that someone else has started is used but not owned, so the destructor leaves it
    // running.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::info(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
            return nullptr;
        }
        out->ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = fill;
    // SDL keeps this raw pointer, so the output must stay at its address while the device is open;
    // the unique_ptr can change hands without moving it.
    want.userdata = out.get();
    // SDL converts format and channels for us; the rate is the device's, and the voices mix at it.
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (out->device_ == 0) {
        Log::info(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
        return nullptr;   // the destructor quits the subsystem
    }
    // The device starts paused, so no callback runs before the voices exist.
    out->voices_ = std::make_unique<VoiceMixer>(have.freq);
    const char* drv = SDL_GetCurrentAudioDriver();
    out->driver_ = drv ? drv : "?";
    // Comes last, since the callback may run from here on and uses voices_.
    SDL_PauseAudioDevice(out->device_, 0);
    Log::info("audio: " + out->driver_ + " at " + std::to_string(have.freq) + " Hz");
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing the device ends the callbacks before voices_ is destroyed with the members. After a
    // failed open() device_ is 0 and there is nothing to close.
    if (device_) SDL_CloseAudioDevice(device_);
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Sends the complete list each frame, even an empty one: the VoiceMixer fades out whatever is no
// longer in it, which is how a stopped voice falls silent.
void SdlAudioOutput::update(const Mixer& mixer) {
    std::vector<VoiceCommand> cmds;
    cmds.reserve(mixer.voices().size());
    const AudioListener* listener = mixer.listener();
    const Transform* ear = listener ? &listener->transform() : nullptr;
    const float master = mixer.listenerVolume();
    const bool allPaused = mixer.listenerPaused();
    for (const Voice& v : mixer.voices()) {
        if (!v.clip) continue;
        VoiceCommand c;
        c.id = v.id;
        // Shares ownership of the clip, so its samples stay alive for the audio thread even if the
        // game drops the voice.
        c.clip = v.clip;
        c.position = v.position;
        c.gain = v.volume * master;
        c.pitch = v.pitch;
        c.loop = v.loop;
        // A paused listener pauses the commands only; the voices' own flags are untouched and
        // apply again afterwards.
        c.paused = v.paused || allPaused;
        c.seeks = v.seeks;
        place(c, v, ear);
        cmds.push_back(std::move(c));
    }
    voices_->submit(std::move(cmds));
}

void SdlAudioOutput::mixInto(float* out, int frames) { voices_->mix(out, frames); }

void SdlAudioOutput::setDuck(float level) { voices_->setDuck(level); }
float SdlAudioOutput::duck() const { return voices_->duck(); }
void SdlAudioOutput::setMusicVolume(float v) { voices_->setMusicVolume(v); }
void SdlAudioOutput::setEffectsVolume(float v) { voices_->setEffectsVolume(v); }
int SdlAudioOutput::deviceRate() const { return voices_->deviceRate(); }

bool installSdlAudio() {
    auto out = SdlAudioOutput::open();
    if (!out) return false;
    // Replaces and destroys any earlier backend. Without a device this is not reached and the
    // earlier one stays.
    Mixer::current().setBackend(std::move(out));
    return true;
}

SdlAudioOutput* sdlAudio() {
    Mixer* m = Mixer::find();
    // Null for another kind of backend or none. The pointer is owned by the mixer and ends with
    // the next setBackend().
    return m ? dynamic_cast<SdlAudioOutput*>(m->backend()) : nullptr;
}

} // namespace engine
