#pragma once
// Sound output on an SDL audio device: the game's mixer hands its voices over once a frame and the
// device's thread mixes them (voice_mixer.hpp). No device (servers, CI, a driver that fails) is normal:
// open() says so in one log line and the game runs silent on the null backend.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/mixer.hpp"

namespace engine {

class VoiceMixer;

class SdlAudioOutput final : public MixerBackend {
public:
    // The default output device, or null (after one log line) when there is none.
    static std::unique_ptr<SdlAudioOutput> open();
    ~SdlAudioOutput() override;

    const char* name() const override { return "sdl"; }
    void update(const Mixer& mixer) override;

    // Both channels follow this level (1 normal, lower while the game is in the background).
    void setDuck(float level);
    float duck() const;
    void setMusicVolume(float v);
    void setEffectsVolume(float v);

    int deviceRate() const;
    // SDL's driver name ("pulseaudio", "alsa", "disk", "dummy").
    const std::string& driver() const { return driver_; }

    // The device thread's callback.
    void mixInto(float* out, int frames);

private:
    SdlAudioOutput() = default;
    uint32_t device_ = 0;
    std::string driver_;
    std::unique_ptr<VoiceMixer> voices_;
    bool ownsSubsystem_ = false;
};

// Puts an SDL output behind the running engine's mixer; false (silent) when there is no device.
bool installSdlAudio();
// The running engine's SDL output, or null.
SdlAudioOutput* sdlAudio();

} // namespace engine
