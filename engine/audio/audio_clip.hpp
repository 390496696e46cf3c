#pragma once
// A sound as PCM samples. Clips are immutable once made, so the audio thread of a backend can read them
// while the game runs.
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

    // `samples` are interleaved floats in [-1, 1]. Returns null, with an error naming the clip and the
    // problem, for a sample rate outside 1000..384000 Hz, channels other than 1 or 2, a sample count that
    // is not a whole number of frames, or a sample that is not finite.
    static std::shared_ptr<AudioClip> create(std::string name, std::vector<float> samples, int sampleRate,
                                             int channels = 1);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Samples per channel.
    int64_t frames() const { return int64_t(samples_.size()) / channels_; }
    // Seconds.
    float length() const { return float(double(frames()) / sampleRate_); }

private:
    AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
        : name_(std::move(name)), samples_(std::move(samples)), sampleRate_(sampleRate), channels_(channels) {}
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_;
    int channels_;
};

} // namespace engine
