// The sounds made in code: every name gives a usable clip, the same each time, loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/asset.hpp"
#include "engine/io/assets.hpp"

using namespace engine;

namespace {

bool loops(const std::string& name) {
    return name == "Audio/engine" || name == "Audio/fan" || name.rfind("Music/", 0) == 0;
}

float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::abs(v));
    return p;
}

} // namespace

TEST(SynthClips, EveryClipIsAudibleBoundedAndFinite) {
    for (const std::string& name : synth::clipNames()) {
        auto c = synth::clip(name);
        ASSERT_TRUE(c) << name;
        EXPECT_EQ(c->name(), name);
        EXPECT_EQ(c->channels(), 1);
        const float p = peak(c->samples());
        EXPECT_GT(p, 0.3f) << name;
        EXPECT_LE(p, 1.0f) << name;
        // Effects are short; music runs long enough not to repeat every few seconds.
        if (name.rfind("Music/", 0) == 0) EXPECT_GT(c->length(), 8.0f) << name;
        else EXPECT_LT(c->length(), 2.5f) << name;
        // One-shots start and end at silence: no click when they begin or stop.
        if (!loops(name)) {
            EXPECT_LT(std::abs(c->samples().front()), 0.01f) << name;
            EXPECT_LT(std::abs(c->samples().back()), 0.01f) << name;
        }
    }
}

TEST(SynthClips, MadeAgainTheyAreTheSame) {
    for (const char* name : {"Audio/woodBreak", "Audio/blast", "Music/complete"}) {
        auto a = synth::synthesize(name), b = synth::synthesize(name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->samples(), b->samples()) << name;
    }
}

TEST(SynthClips, LoopsJoinWithoutAJump) {
    for (const std::string& name : synth::clipNames()) {
        if (!loops(name)) continue;
        const auto& s = synth::clip(name)->samples();
        // The step across the seam is no bigger than the clip's own large steps.
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        const float p99 = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), p99 * 1.5f + 1e-3f) << name;
    }
}

TEST(SynthClips, CachedAndFoundByName) {
    EXPECT_EQ(synth::clip("Audio/click"), synth::clip("Audio/click"));
    EXPECT_EQ(synth::clip("Audio/nope"), nullptr);
    EXPECT_FALSE(synth::isClipName("click"));
    synth::registerSynthClips();
    std::string err;
    auto asset = Assets::resolve("Audio/checkpoint", AudioClip::kAssetType, err);
    ASSERT_TRUE(asset) << err;
    EXPECT_EQ(asset, synth::clip("Audio/checkpoint"));
    EXPECT_FALSE(Assets::resolve("Audio/unknown", AudioClip::kAssetType, err));
}

TEST(SynthClips, PrewarmMakesEveryClipOnce) {
    synth::prewarm();
    synth::prewarm();   // a second call starts nothing new
    synth::waitForPrewarm();
    for (const std::string& name : synth::clipNames()) EXPECT_EQ(synth::clip(name), synth::clip(name));
}
