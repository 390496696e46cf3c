#pragma once
// Small building blocks for making sounds in code: oscillators, envelopes, noise and filters. All of
// them are deterministic (the noise is a seeded generator), so a clip comes out the same every run.
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::synth {

inline constexpr float kTau = 6.28318530718f;

// xorshift32: white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(s_) / 2147483648.0f - 1.0f;
    }
    float uniform01() { return next() * 0.5f + 0.5f; }

private:
    uint32_t s_;
};

// A phase accumulator: frequency may change every sample.
class Phase {
public:
    // Advances by one sample at `hz` and returns the phase in [0, 1).
    float step(float hz, float rate) {
        const float p = p_;
        p_ += hz / rate;
        p_ -= std::floor(p_);
        return p;
    }

private:
    float p_ = 0;
};

inline float sine(float phase) { return std::sin(kTau * phase); }
inline float saw(float phase) { return 2.0f * phase - 1.0f; }
inline float square(float phase, float duty = 0.5f) { return phase < duty ? 1.0f : -1.0f; }
inline float triangle(float phase) { return 1.0f - 4.0f * std::abs(phase - 0.5f); }

// Attack-decay envelope: linear rise over `attack` seconds, then exponential fall with `decay` seconds
// to reach about 1/e.
inline float adEnvelope(float t, float attack, float decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Attack, hold at 1 until `release` starts, then linear fall over `releaseTime`.
inline float arEnvelope(float t, float attack, float releaseAt, float releaseTime) {
    if (t < 0) return 0;
    float a = attack > 0 ? std::fmin(t / attack, 1.0f) : 1.0f;
    if (t > releaseAt) a *= std::fmax(0.0f, 1.0f - (t - releaseAt) / releaseTime);
    return a;
}

inline float midiHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// One-pole low-pass (cutoff in Hz).
class LowPass {
public:
    float process(float x, float cutoff, float rate) {
        const float a = 1.0f - std::exp(-kTau * cutoff / rate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    float y_ = 0;
};

// State-variable filter: band-pass and high-pass around a centre with resonance `q` (≥ 0.5).
class Svf {
public:
    void process(float x, float hz, float q, float rate) {
        const float damp = 1.0f / std::fmax(q, 0.7f);
        // The Chamberlin filter only stays stable while f + damp stays below 2.
        const float f = std::fmin(2.0f * std::sin(3.14159265f * std::fmin(hz, rate * 0.2f) / rate), 1.9f - damp);
        low_ += f * band_;
        high_ = x - low_ - damp * band_;
        band_ += f * high_;
    }
    float low() const { return low_; }
    float band() const { return band_; }
    float high() const { return high_; }

private:
    float low_ = 0, band_ = 0, high_ = 0;
};

// Scales so the loudest sample reaches `peak`.
inline void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::fmax(m, std::fabs(v));
    if (m <= 0) return;
    const float k = peak / m;
    for (float& v : s) v *= k;
}

// Short fades at both ends so a one-shot starts and stops without a click.
inline void fadeEdges(std::vector<float>& s, int frames) {
    const int n = int(s.size());
    for (int i = 0; i < frames && i < n; ++i) {
        const float g = float(i) / float(frames);
        s[size_t(i)] *= g;
        s[size_t(n - 1 - i)] *= g;
    }
}

} // namespace engine::synth
