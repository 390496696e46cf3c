// What the mixer hands a backend, the listener's master controls, and sources through reflection.
#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_test_support.hpp"
#include "engine/audio/audio_listener.hpp"
#include "engine/audio/register.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

using namespace engine;
using audio_test::clip;
using audio_test::source;
using audio_test::steps;

namespace {

// Keeps a copy of the voices of every update, as a real output would.
class RecordingBackend : public MixerBackend {
public:
    // The mixer takes ownership of the backend, so the frames live in a vector of the test's own,
    // which it can still read afterwards. The pointer is not owned, and the vector must exist for
    // as long as updates arrive.
    explicit RecordingBackend(std::vector<std::vector<Voice>>* frames) : frames_(frames) {}
    const char* name() const override { return "recording"; }
    // Copies the voices, because the mixer goes on changing its own list in later frames.
    void update(const Mixer& m) override { frames_->push_back(m.voices()); }

private:
    std::vector<std::vector<Voice>>* frames_;
};

// Length goes by frames, not samples: 44100 samples on 2 channels are 22050 frames, which last 1 s
// at 22050 Hz. Bad input yields a null clip and an error naming both the clip and the reason.
TEST(AudioClip, LengthCountsFramesAndBadPcmIsRefusedWithTheReason) {
    auto stereo = AudioClip::create("stereo", std::vector<float>(44100, 0.1f), 22050, 2);
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->frames(), 22050);
    EXPECT_FLOAT_EQ(stereo->length(), 1.0f);
    EXPECT_STREQ(stereo->assetType(), "AudioClip");

    struct Case {
        std::vector<float> samples;
        int rate, channels;
        const char* reason;
    } cases[] = {
        {{0, 0}, 0, 1, "sample rate 0 Hz"},
        {{0, 0}, 500000, 1, "sample rate 500000 Hz"},
        {{0, 0}, 44100, 3, "3 channels"},
        {{0, 0, 0}, 44100, 2, "3 samples do not make whole frames"},
        {{0, std::nanf(""), 0}, 44100, 1, "sample 1 is not a finite number"},
    };
    for (const Case& c : cases) {
        Log::clearRecent();
        EXPECT_EQ(AudioClip::create("bad", c.samples, c.rate, c.channels), nullptr) << c.reason;
        bool said = false;
        // Name, reason and error prefix must stand in one line; found in separate messages they
        // would not count.
        for (const auto& line : Log::recent())
            said |= line.rfind("E: ", 0) == 0 && line.find("\"bad\"") != std::string::npos &&
                    line.find(c.reason) != std::string::npos;
        EXPECT_TRUE(said) << c.reason;
    }
}

// Settings are read afresh each frame and positions advance before the backend is called. The
// three recorded frames end at 0.1, then 1.0 + 0.1 * 2 = 1.2 after the seek at double pitch, then
// 1.4 while muted.
TEST(Mixer, TheBackendSeesEachFramesVoicesAfterTheyAdvancedWithLiveSettings) {
    Engine eng;
    std::vector<std::vector<Voice>> frames;
    Mixer::current().setBackend(std::make_unique<RecordingBackend>(&frames));
    EXPECT_STREQ(Mixer::current().backendName(), "recording");
    AudioSource* s = source("Engine", clip("motor", 4.0f));
    s->gameObject().transform().setPosition(Vec3(3, 0, 4));
    s->loop = true;
    s->spatialBlend = 1;
    s->play();
    steps(eng, 1, 0.1f);
    s->volume = 1.7f;   // clamped when mixed
    s->pitch = 2;
    s->setTime(1.0f);
    steps(eng, 1, 0.1f);
    s->mute = true;   // silent, still moving
    steps(eng, 1, 0.1f);

    ASSERT_EQ(frames.size(), 3u);
    // Checked before the references below are taken, since indexing an empty frame would be
    // undefined.
    for (const auto& f : frames) ASSERT_EQ(f.size(), 1u);
    const Voice &a = frames[0][0], &b = frames[1][0], &c = frames[2][0];
    EXPECT_EQ(a.id, b.id);   // the same start throughout
    EXPECT_EQ(a.clip, s->clip());
    EXPECT_NEAR(a.position, 0.1, 1e-6);
    EXPECT_EQ(a.volume, 1.0f);
    EXPECT_TRUE(a.loop);
    EXPECT_EQ(a.spatialBlend, 1.0f);
    EXPECT_EQ(a.worldPosition, Vec3(3, 0, 4));
    EXPECT_EQ(a.seeks, 0u);
    EXPECT_NEAR(b.position, 1.2, 1e-6);
    EXPECT_EQ(b.pitch, 2.0f);
    // The count lets a backend tell a jump from normal progress, as the voice id stays the same
    // through a seek.
    EXPECT_EQ(b.seeks, 1u);   // the backend resyncs its read position
    EXPECT_EQ(c.volume, 0.0f);
    EXPECT_NEAR(c.position, 1.4, 1e-6);

    s->play();   // a restart is a new voice
    steps(eng, 1, 0.1f);
    EXPECT_NE(frames.back()[0].id, a.id);
}

// The listener's pause stops all progress without touching the source's own state: the position
// stays at 0.2 through five steps, then goes on to 0.3.
TEST(Mixer, ListenerPauseFreezesEveryVoiceAndVolumeIsClamped) {
    Engine eng;
    AudioSource* s = source("Music", clip("song", 4.0f));
    s->play();
    steps(eng, 2, 0.1f);
    AudioListener::setPause(true);
    steps(eng, 5, 0.1f);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    EXPECT_TRUE(s->isPlaying());   // held by the listener, not by the source
    AudioListener::setPause(false);
    steps(eng, 1, 0.1f);
    EXPECT_NEAR(s->time(), 0.3f, 1e-4);

    // The first entry spells out std::pair so that the element type can be deduced; the plain
    // braces then convert to it.
    for (auto [given, expected] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
        AudioListener::setVolume(given);
        EXPECT_EQ(AudioListener::volume(), expected) << given;
    }
}

// First means enabled the longest, not created first. When the first camera is hidden the second
// takes over, and it keeps the role when the first returns; the first gets it back once the second
// is destroyed.
TEST(Mixer, TheListenerIsTheFirstEnabledOne) {
    Engine eng;
    EXPECT_EQ(Mixer::current().listener(), nullptr);
    auto* a = GameObject::create("MainCamera")->addComponent<AudioListener>();
    auto* b = GameObject::create("UICamera")->addComponent<AudioListener>();
    EXPECT_EQ(Mixer::current().listener(), a);
    a->gameObject().setActive(false);
    EXPECT_EQ(Mixer::current().listener(), b);
    a->gameObject().setActive(true);
    EXPECT_EQ(Mixer::current().listener(), b);
    destroy(&b->gameObject());
    steps(eng, 1);
    EXPECT_EQ(Mixer::current().listener(), a);
}

// Drives a source by field and method names alone, then checks the effect on the real object.
// Failed calls put their reason in err, which the assertions print.
TEST(AudioReflection, SourcesAreReadWrittenAndCopiedLikeGameFields) {
    Engine eng;
    registerAudioTypes();
    registerAudioTypes();   // idempotent
    const ClassInfo* cls = Reflection::find("AudioSource");
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(Reflection::find("AudioListener"), nullptr);

    auto song = clip("song", 4.0f);
    AudioSource* s = source("Music", song);
    // The cast goes through Object first because void* drops the type, and a base part may lie at
    // another address than the whole object.
    void* self = static_cast<void*>(static_cast<Object*>(s));
    std::string err;
    ASSERT_TRUE(setFieldPath(*cls, self, "volume", Value(0.25), err)) << err;
    ASSERT_TRUE(setFieldPath(*cls, self, "loop", Value(true), err)) << err;
    EXPECT_EQ(s->volume, 0.25f);
    EXPECT_TRUE(s->loop);
    Value ret;
    ASSERT_TRUE(callMethod(*s, "play", {}, ret, err)) << err;
    steps(eng, 3, 0.1f);
    Value v;
    ASSERT_TRUE(getFieldPath(*cls, self, "isPlaying", v, err)) << err;
    EXPECT_TRUE(v.asBool());
    ASSERT_TRUE(getFieldPath(*cls, self, "time", v, err)) << err;
    EXPECT_NEAR(v.asFloat(), 0.3, 1e-4);
    // isPlaying can be read by name but reflects playback state, so writing it must fail; starting
    // goes through the play method.
    EXPECT_FALSE(setFieldPath(*cls, self, "isPlaying", Value(false), err));   // read-only
    ASSERT_TRUE(callMethod(*s, "playOneShot", {Value(std::shared_ptr<Asset>(clip("pop", 1.0f))), Value(0.5)}, ret, err))
        << err;
    EXPECT_EQ(s->oneShotCount(), 1);

    // A copy gets the clip and the settings; with playOnAwake it starts on its own, from the start.
    s->playOnAwake = true;
    GameObject* copy = instantiate(s->gameObject());
    auto* cs = copy->getComponent<AudioSource>();
    ASSERT_NE(cs, nullptr);
    // The copy refers to the same clip object, not to a duplicate of its samples.
    EXPECT_EQ(cs->clip(), song);
    EXPECT_EQ(cs->volume, 0.25f);
    EXPECT_TRUE(cs->loop);
    EXPECT_TRUE(cs->isPlaying());
    // The original is already at 0.3 s, so a 0 here shows that the playback position is not copied
    // along with the settings.
    EXPECT_EQ(cs->time(), 0.0f);
}

} // namespace
