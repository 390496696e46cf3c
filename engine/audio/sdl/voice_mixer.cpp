#include "engine/audio/sdl/voice_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"

namespace engine {

bool isMusicClip(const AudioClip& clip) {
    const std::string& n = clip.name().empty() ? clip.path : clip.name();
    return n.rfind("Music/", 0) == 0;
}

VoiceMixer::VoiceMixer(int deviceRate) : rate_(deviceRate > 0 ? deviceRate : 48000) {}

void VoiceMixer::submit(std::vector<VoiceCommand> voices) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(voices);
    hasPending_ = true;
}

void VoiceMixer::takeSnapshot() {
    std::vector<VoiceCommand> snap;
    {
        // Never wait on the game thread here; the next buffer takes it.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || !hasPending_) return;
        snap.swap(pending_);
        hasPending_ = false;
    }
    for (Playing& p : playing_) p.fading = true;
    for (VoiceCommand& c : snap) {
        if (!c.clip || c.clip->frames() == 0) continue;
        const double clipRate = c.clip->sampleRate();
        auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.cmd.id == c.id; });
        if (it == playing_.end()) {
            Playing p;
            p.frame = c.position * clipRate;
            p.cmd = std::move(c);
            playing_.push_back(std::move(p));
            continue;
        }
        Playing& p = *it;
        p.fading = false;
        const double gameFrame = c.position * clipRate;
        const double frames = double(c.clip->frames());
        double drift = std::abs(p.frame - gameFrame);
        if (c.loop) drift = std::min(drift, frames - drift);   // across the loop point
        if (c.seeks != p.cmd.seeks || drift > kResyncSeconds * clipRate) p.frame = gameFrame;
        p.cmd = std::move(c);
    }
    // Too many voices: the quietest effects go first (music stays).
    if (playing_.size() > size_t(kMaxVoices)) {
        std::stable_sort(playing_.begin(), playing_.end(), [](const Playing& a, const Playing& b) {
            const bool am = isMusicClip(*a.cmd.clip), bm = isMusicClip(*b.cmd.clip);
            if (am != bm) return am;
            return a.cmd.gain > b.cmd.gain;
        });
        playing_.resize(size_t(kMaxVoices));
    }
}

int VoiceMixer::mix(float* out, int frames) {
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    takeSnapshot();
    const float duckTarget = duck_.load();
    const float music = musicVolume_.load(), effects = effectsVolume_.load();
    int sounding = 0;
    // The duck glides over one buffer too.
    const float duckStart = duckNow_;
    duckNow_ = duckTarget;
    for (Playing& p : playing_) {
        const float channel = isMusicClip(*p.cmd.clip) ? music : effects;
        // Apply the duck as part of the channel gain; its glide is folded into the voice's own glide.
        mixVoice(p, out, frames, channel * (duckStart + duckTarget) * 0.5f);
        if (!p.fading || p.gainL > 0 || p.gainR > 0) ++sounding;
    }
    std::erase_if(playing_, [](const Playing& p) { return p.fading && p.gainL == 0 && p.gainR == 0; });
    // Many loud voices at once must not wrap around.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return sounding;
}

void VoiceMixer::mixVoice(Playing& p, float* out, int frames, float channelGain) {
    const AudioClip& clip = *p.cmd.clip;
    const int16_t* pcm = clip.pcm().data();
    auto s = [pcm](int64_t i) { return AudioClip::toFloat(pcm[i]); };
    const int ch = clip.channels();
    const int64_t n = clip.frames();
    // Equal-power pan, at full level in the centre.
    const float pan = std::clamp(p.cmd.pan, -1.0f, 1.0f);
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    float targetL = std::min(1.0f, std::cos(angle) * 1.41421356f);
    float targetR = std::min(1.0f, std::sin(angle) * 1.41421356f);
    const float g = p.fading || p.cmd.paused ? 0.0f : std::max(p.cmd.gain, 0.0f) * channelGain;
    targetL *= g;
    targetR *= g;
    if (p.fresh) {
        p.gainL = targetL, p.gainR = targetR;
        p.fresh = false;
    }
    // Fades (and ducks) take at least kFadeSeconds, spread over this buffer or the next ones.
    const int rampFrames = std::max(frames, int(kFadeSeconds * float(rate_)));
    const float stepL = (targetL - p.gainL) / float(rampFrames), stepR = (targetR - p.gainR) / float(rampFrames);
    const double step = double(clip.sampleRate()) / double(rate_) * double(p.cmd.pitch);
    float gl = p.gainL, gr = p.gainR;
    double pos = p.frame;
    const bool moving = !p.cmd.paused;
    for (int i = 0; i < frames; ++i) {
        gl += stepL;
        gr += stepR;
        if (pos < 0 || pos >= double(n)) {
            if (!p.cmd.loop) break;
            pos = std::fmod(pos, double(n));
            if (pos < 0) pos += double(n);
        }
        const auto i0 = int64_t(pos);
        int64_t i1 = i0 + 1;
        if (i1 >= n) i1 = p.cmd.loop ? 0 : n - 1;
        const float t = float(pos - double(i0));
        float l, r;
        if (ch == 1) {
            l = r = s(i0) + (s(i1) - s(i0)) * t;
        } else {
            l = s(i0 * 2) + (s(i1 * 2) - s(i0 * 2)) * t;
            r = s(i0 * 2 + 1) + (s(i1 * 2 + 1) - s(i0 * 2 + 1)) * t;
        }
        out[i * 2] += l * gl;
        out[i * 2 + 1] += r * gr;
        if (moving) pos += step;
    }
    // The glide continues where this buffer left it; exact zero ends a fade.
    p.gainL = std::abs(targetL - gl) < std::abs(stepL) * 1.5f ? targetL : gl;
    p.gainR = std::abs(targetR - gr) < std::abs(stepR) * 1.5f ? targetR : gr;
    if (g == 0.0f && std::abs(p.gainL) < 1e-4f && std::abs(p.gainR) < 1e-4f) p.gainL = p.gainR = 0.0f;
    p.frame = pos;
    // A one-shot that reached its end is done even if the game has not said so yet.
    if (!p.cmd.loop && (pos >= double(n) || pos < 0)) {
        p.fading = true;
        p.gainL = p.gainR = 0.0f;
    }
}

} // namespace engine
