#pragma once
// The part of the sound output that runs on the audio thread: it keeps a playhead per voice of the game's
// mixer and sums the voices into interleaved stereo floats at the device's rate. The game thread hands it
// a snapshot of the voices once a frame; the audio thread picks the newest snapshot up at its next buffer.
//
// A voice starts where the game says, then moves on by the device clock (resampled by clip rate and
// pitch; negative pitch plays backwards); it jumps only when the game seeks or when the game's position
// has drifted far from it. Volume and pan glide across a buffer, and a voice the game dropped fades out
// over a few milliseconds, so nothing clicks. Voices of clips named "Music/..." are the music channel, the
// rest the effects channel; each channel has its own volume, and both follow the duck level.
// No SDL here: tests drive it directly.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

struct VoiceCommand {
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;      // seconds into the clip, as the game has it
    float gain = 1;           // volume × listener volume (× distance for placed voices)
    float pan = 0;            // -1 left .. 1 right
    float pitch = 1;
    bool loop = false;
    bool paused = false;
    uint32_t seeks = 0;
};

class VoiceMixer {
public:
    explicit VoiceMixer(int deviceRate);

    // ---- game thread ----
    void submit(std::vector<VoiceCommand> voices);
    void setMusicVolume(float v) { musicVolume_.store(clampUnit(v)); }
    void setEffectsVolume(float v) { effectsVolume_.store(clampUnit(v)); }
    // Both channels are scaled by this (1 normal; lower while the window is in the background).
    void setDuck(float v) { duck_.store(clampUnit(v)); }
    float duck() const { return duck_.load(); }

    // ---- audio thread ----
    // Fills `frames` stereo frames (2 × frames floats) and returns how many voices sounded.
    int mix(float* out, int frames);

    int deviceRate() const { return rate_; }
    // A playhead further than this from the game's position is moved to it.
    static constexpr double kResyncSeconds = 0.2;
    static constexpr float kFadeSeconds = 0.005f;
    static constexpr int kMaxVoices = 48;

private:
    struct Playing {
        VoiceCommand cmd;
        double frame = 0;          // playhead in clip frames
        float gainL = 0, gainR = 0;
        bool fading = false;       // dropped by the game: ramps to silence, then goes
        bool fresh = true;         // the first buffer starts at its gain without a glide
    };
    static float clampUnit(float v) { return v >= 0 && v <= 1 ? v : (v > 1 ? 1.0f : 0.0f); }
    void takeSnapshot();
    void mixVoice(Playing& p, float* out, int frames, float channelGain);

    const int rate_;
    std::mutex mutex_;
    std::vector<VoiceCommand> pending_;
    bool hasPending_ = false;
    std::vector<Playing> playing_;   // audio thread only
    std::atomic<float> musicVolume_{1.0f}, effectsVolume_{1.0f}, duck_{1.0f};
    float duckNow_ = 1.0f;           // audio thread: the duck level reached so far
};

// Whether a clip plays on the music channel.
bool isMusicClip(const AudioClip& clip);

} // namespace engine
