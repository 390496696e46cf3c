// The audio thread's mixer (playheads, glides, channels) and the SDL output on its disk and missing
// drivers.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/audio/sdl/voice_mixer.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "tests/window/window_test_support.hpp"

using namespace engine;

namespace {

constexpr int kRate = 1000;   // the device rate of these tests: a frame is a millisecond

std::shared_ptr<const AudioClip> constant(const std::string& name, float value, float seconds, int rate = kRate) {
    return AudioClip::create(name, std::vector<float>(size_t(seconds * rate), value), rate, 1);
}

// A ramp whose sample i is i × scale, so the output tells where the playhead is.
std::shared_ptr<const AudioClip> ramp(const std::string& name, int frames, float scale = 1e-3f) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = float(i) * scale;
    return AudioClip::create(name, std::move(s), kRate, 1);
}

VoiceCommand voice(uint64_t id, std::shared_ptr<const AudioClip> clip, float gain = 1.0f) {
    VoiceCommand c;
    c.id = id;
    c.clip = std::move(clip);
    c.gain = gain;
    return c;
}

std::vector<float> mix(VoiceMixer& m, int frames) {
    std::vector<float> out(size_t(frames) * 2);
    m.mix(out.data(), frames);
    return out;
}

float left(const std::vector<float>& s, int frame) { return s[size_t(frame) * 2]; }
float right(const std::vector<float>& s, int frame) { return s[size_t(frame) * 2 + 1]; }

} // namespace

TEST(VoiceMixer, PlaysAVoiceAtItsGainOnBothSides) {
    VoiceMixer m(kRate);
    m.submit({voice(1, constant("tone", 0.5f, 1.0f), 0.8f)});
    const auto out = mix(m, 50);
    EXPECT_NEAR(left(out, 10), 0.4f, 1e-4f);
    EXPECT_NEAR(right(out, 49), 0.4f, 1e-4f);
}

TEST(VoiceMixer, PlayheadFollowsRateAndPitch) {
    struct Case {
        int clipRate;
        float pitch;
        float expectedStep;   // clip frames per device frame
    };
    for (const Case c : {Case{kRate, 1.0f, 1.0f}, Case{kRate, 2.0f, 2.0f}, Case{2 * kRate, 1.0f, 2.0f},
                         Case{kRate, 0.5f, 0.5f}}) {
        VoiceMixer m(kRate);
        std::vector<float> s(4000);
        for (size_t i = 0; i < s.size(); ++i) s[i] = float(i) / 1000.0f;
        auto v = voice(1, AudioClip::create("ramp", s, c.clipRate, 1));
        v.pitch = c.pitch;
        m.submit({v});
        const auto out = mix(m, 100);
        // Frame 60 sits at 60 × step of the ramp (linear interpolation keeps the ramp exact).
        EXPECT_NEAR(left(out, 60), 60.0f * c.expectedStep / 1000.0f, 1e-3f) << c.clipRate << " " << c.pitch;
    }
}

TEST(VoiceMixer, NegativePitchPlaysBackwards) {
    VoiceMixer m(kRate);
    auto v = voice(1, ramp("ramp", 1000));
    v.pitch = -1;
    v.position = 0.5;   // seconds: frame 500
    m.submit({v});
    const auto out = mix(m, 20);
    EXPECT_NEAR(left(out, 10), 0.490f, 1e-3f);
}

TEST(VoiceMixer, LoopsWrapAndOneShotsEnd) {
    VoiceMixer m(kRate);
    auto looped = voice(1, ramp("loop", 100));
    looped.loop = true;
    m.submit({looped, voice(2, constant("shot", 0.25f, 0.05f))});
    const auto out = mix(m, 250);
    // Frame 130: the loop is at 30 again; the one-shot of 50 frames is over.
    EXPECT_NEAR(left(out, 130), 0.030f, 1e-3f);
    EXPECT_NEAR(left(out, 20), 0.020f + 0.25f, 1e-3f);
}

TEST(VoiceMixer, DroppedVoicesFadeOutWithoutAClick) {
    VoiceMixer m(kRate);
    m.submit({voice(1, constant("tone", 0.8f, 10.0f))});
    mix(m, 50);
    m.submit({});
    const auto out = mix(m, 50);
    // No jump bigger than a fade step, down to silence.
    for (int i = 1; i < 50; ++i) EXPECT_LT(std::abs(left(out, i) - left(out, i - 1)), 0.1f);
    EXPECT_LT(std::abs(left(out, 0)), 0.8f);
    EXPECT_NEAR(left(out, 49), 0.0f, 1e-4f);
    EXPECT_EQ(m.mix(std::vector<float>(20).data(), 10), 0);   // gone once silent
}

TEST(VoiceMixer, SeeksAndLargeDriftMoveThePlayheadSmallDriftDoesNot) {
    VoiceMixer m(kRate);
    auto v = voice(1, ramp("ramp", 5000, 1e-4f));
    m.submit({v});
    mix(m, 100);   // the playhead is at 100
    v.position = 0.12;   // the game says 120: close enough, the device clock wins
    m.submit({v});
    EXPECT_NEAR(left(mix(m, 1), 0), 0.0100f, 1e-4f);
    v.seeks = 1;          // a seek lands where it says
    v.position = 2.0;
    m.submit({v});
    EXPECT_NEAR(left(mix(m, 1), 0), 0.2000f, 1e-4f);
    v.position = 4.0;     // far off without a seek (the game hitched): resynchronised
    m.submit({v});
    EXPECT_NEAR(left(mix(m, 1), 0), 0.4000f, 1e-4f);
}

TEST(VoiceMixer, PausedVoicesHoldTheirPlaceInSilence) {
    VoiceMixer m(kRate);
    auto v = voice(1, ramp("ramp", 2000));
    m.submit({v});
    mix(m, 100);
    v.paused = true;
    v.position = 0.1;
    m.submit({v});
    const auto held = mix(m, 100);
    EXPECT_NEAR(left(held, 99), 0.0f, 1e-4f);
    v.paused = false;
    m.submit({v});
    const auto resumed = mix(m, 100);
    // It goes on from where it stopped (after the short glide back in).
    EXPECT_NEAR(left(resumed, 99) , 0.199f, 0.01f);
}

TEST(VoiceMixer, ChannelsDuckAndPan) {
    VoiceMixer m(kRate);
    auto music = voice(1, constant("Music/menu", 0.5f, 10.0f));
    auto effect = voice(2, constant("Audio/coin", 0.5f, 10.0f));
    effect.pan = -1;   // hard left
    m.submit({music, effect});
    m.setMusicVolume(0.0f);
    mix(m, 100);
    auto out = mix(m, 100);
    EXPECT_NEAR(left(out, 99), 0.5f, 1e-3f);    // the effect only
    EXPECT_NEAR(right(out, 99), 0.0f, 1e-3f);   // panned away from the right
    m.setMusicVolume(1.0f);
    m.setEffectsVolume(0.0f);
    mix(m, 100);
    out = mix(m, 100);
    EXPECT_NEAR(right(out, 99), 0.5f, 1e-3f);   // the music only, centred
    m.setDuck(0.2f);
    mix(m, 100);
    out = mix(m, 100);
    EXPECT_NEAR(right(out, 99), 0.1f, 1e-3f);
}

TEST(VoiceMixer, LoudSumsAreClipped) {
    VoiceMixer m(kRate);
    std::vector<VoiceCommand> many;
    for (uint64_t i = 1; i <= 8; ++i) many.push_back(voice(i, constant("tone", 0.9f, 1.0f)));
    m.submit(many);
    const auto out = mix(m, 50);
    for (float s : out) EXPECT_LE(std::abs(s), 1.0f);
}

// ---- the SDL output ----------------------------------------------------------------------------

TEST(SdlAudio, DiskDriverRecordsAPlayingClip) {
    window_test::TempDir dir("audio");
    const std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        Engine engine;
        ASSERT_TRUE(installSdlAudio());
        auto* go = GameObject::create("Speaker");
        auto* src = go->addComponent<AudioSource>();
        src->playOnAwake = false;
        src->setClip(synth::clip("Audio/coin"));
        src->play();
        // The disk driver writes in real time: let a few buffers go by.
        for (int i = 0; i < 30; ++i) {
            engine.step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        Mixer::current().setBackend(nullptr);   // closes the device, flushing the file
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    const std::string raw = window_test::readFile(file);
    ASSERT_GT(raw.size(), 4096u);
    const auto* f = reinterpret_cast<const float*>(raw.data());
    float peak = 0;
    for (size_t i = 0; i < raw.size() / sizeof(float); ++i) peak = std::max(peak, std::abs(f[i]));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
}

TEST(SdlAudio, DiskDriverRecordsSilenceWhenNothingPlays) {
    window_test::TempDir dir("audio");
    const std::string file = dir.file("out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        Engine engine;
        ASSERT_TRUE(installSdlAudio());
        for (int i = 0; i < 10; ++i) {
            engine.step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        Mixer::current().setBackend(nullptr);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    const std::string raw = window_test::readFile(file);
    ASSERT_GT(raw.size(), 0u);
    const auto* f = reinterpret_cast<const float*>(raw.data());
    for (size_t i = 0; i < raw.size() / sizeof(float); ++i) ASSERT_EQ(f[i], 0.0f);
}

TEST(SdlAudio, NoDeviceMeansSilentWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    std::vector<std::string> lines;
    auto previous = Log::setSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    EXPECT_FALSE(installSdlAudio());
    Log::setSink(previous);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("runs silent"), std::string::npos) << lines[0];
    EXPECT_STREQ(Mixer::current().backendName(), "null");
}
