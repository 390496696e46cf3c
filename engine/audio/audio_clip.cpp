/*
 * Checks float samples, stores them as 16-bit PCM and converts them back on request; each failed
 * check logs an error and returns null, so create never hands out a partly filled clip.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::create(std::string name, const std::vector<float>& samples, int sampleRate,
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
    // Five samples in 2 channels are refused; an empty list passes and makes a clip without
    // frames.
    if (samples.size() % size_t(channels) != 0) {
        Log::error(what + std::to_string(samples.size()) + " samples do not make whole frames of " +
                   std::to_string(channels) + " channels");
        return nullptr;
    }
    // Has to precede the conversion, because clamp lets NaN through and lround has no defined
    // result for it.
    for (size_t i = 0; i < samples.size(); ++i)
        if (!std::isfinite(samples[i])) {
            Log::error(what + "sample " + std::to_string(i) + " is not a finite number");
            return nullptr;
        }
    std::vector<int16_t> pcm(samples.size());
    // 0.5 becomes 16384, 1.5 is clipped to 32767 and -1 becomes -32767, so -32768 is never stored.
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(pcm), sampleRate, channels));
}

// Returns the stored values, with the clipping and rounding from create included.
std::vector<float> AudioClip::samples() const {
    std::vector<float> out(pcm_.size());
    for (size_t i = 0; i < pcm_.size(); ++i) out[i] = toFloat(pcm_[i]);
    return out;
}

} // namespace engine
