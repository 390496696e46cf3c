#include "engine/audio/audio_clip.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> samples, int sampleRate,
                                             int channels) {
    const std::string what = "AudioClip \"" + name + "\": ";
    if (sampleRate < 1000 || sampleRate > 384000) {
        Log::error(what + "sample rate " + std::to_string(sampleRate) + " Hz is outside 1000..384000");
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        Log::error(what + std::to_string(channels) + " channels; a clip has 1 or 2");
        return nullptr;
    }
    if (samples.size() % size_t(channels) != 0) {
        Log::error(what + std::to_string(samples.size()) + " samples do not make whole frames of " +
                   std::to_string(channels) + " channels");
        return nullptr;
    }
    for (size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i])) {
            Log::error(what + "sample " + std::to_string(i) + " is not a finite number");
            return nullptr;
        }
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), sampleRate, channels));
}

} // namespace engine
