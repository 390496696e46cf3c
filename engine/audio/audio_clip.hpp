#pragma once
// A sound as PCM samples. Clips are immutable once made, so the audio thread of a backend can read them
// while the game runs. They are kept as 16-bit samples: half the memory of floats (the game's music is
// most of its sound memory), and as much as a player hears.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"

namespace engine {

class AudioClip final : public Asset {
public:
    static constexpr const char* kAssetType = "AudioClip";
    const char* assetType() const override { return kAssetType; }

    // `samples` are interleaved floats in [-1, 1] (beyond it they are clipped). Returns null, with an
    // error naming the clip and the problem, for a sample rate outside 1000..384000 Hz, channels other
    // than 1 or 2, a sample count that is not a whole number of frames, or a sample that is not finite.
    static std::shared_ptr<AudioClip> create(std::string name, const std::vector<float>& samples, int sampleRate,
                                             int channels = 1);

    // One sample as a float in [-1, 1].
    static float toFloat(int16_t s) { return float(s) * (1.0f / 32767.0f); }

    const std::string& name() const { return name_; }
    // Interleaved 16-bit samples (toFloat() reads one).
    const std::vector<int16_t>& pcm() const { return pcm_; }
    // The samples as floats: a copy, for tests and tools.
    std::vector<float> samples() const;
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Samples per channel.
    int64_t frames() const { return int64_t(pcm_.size()) / channels_; }
    // Seconds.
    float length() const { return float(double(frames()) / sampleRate_); }

private:
    AudioClip(std::string name, std::vector<int16_t> pcm, int sampleRate, int channels)
        : name_(std::move(name)), pcm_(std::move(pcm)), sampleRate_(sampleRate), channels_(channels) {}
    std::string name_;
    std::vector<int16_t> pcm_;
    int sampleRate_;
    int channels_;
};

} // namespace engine
