// Playback of a source's own clip: advancing, ending, looping, pitch, pause, seeking, clip changes and the
// object's lifecycle.
#include "engine/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/platform_record.hpp"

using namespace engine;
using audio_test::clip;
using audio_test::source;
using audio_test::steps;

namespace {

// True if a recent log line starts with the prefix and holds the part somewhere in it. Callers
// clear the log first, so an older message cannot satisfy the check.
bool logged(const std::string& prefix, const std::string& part) {
    for (const auto& line : Log::recent())
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
}

// Five steps of 0.1 s give 0.5 s of real time, multiplied by the pitch. The time scale plays no
// part, and a pitch of 9 counts as 3, giving 1.5 s.
TEST(AudioSourcePlayback, TimeMovesByUnscaledFrameTimeTimesPitchEvenWhenTheGameIsFrozen) {
    struct Case {
        float pitch, timeScale, expected;
    } cases[] = {
        {1.0f, 1.0f, 0.5f},
        {2.0f, 1.0f, 1.0f},
        {0.5f, 1.0f, 0.25f},
        {1.0f, 0.0f, 0.5f},   // a paused game keeps its music going
        {0.0f, 1.0f, 0.0f},
        {9.0f, 1.0f, 1.5f},   // clamped to 3
    };
    for (const Case& c : cases) {
        Engine eng;
        // At 10 s the clip is far longer than the 1.5 s the fastest case covers, so no case ends
        // early and isPlaying() holds even at pitch 0.
        AudioSource* s = source("Music", clip("song", 10.0f));
        s->pitch = c.pitch;
        Time::setTimeScale(c.timeScale);
        s->play();
        steps(eng, 5, 0.1f);
        EXPECT_NEAR(s->time(), c.expected, 1e-4) << "pitch " << c.pitch << ", time scale " << c.timeScale;
        EXPECT_TRUE(s->isPlaying());
    }
}

// At 1.2 s the single clip has ended and reads 0, while the looping one has wrapped to 0.2.
TEST(AudioSourcePlayback, ANonLoopingClipStopsAtItsEndAndALoopingOneWraps) {
    Engine eng;
    AudioSource* once = source("Once", clip("hit", 1.0f));
    AudioSource* looped = source("Looped", clip("engine", 1.0f));
    looped->loop = true;
    once->play();
    looped->play();
    steps(eng, 9, 0.1f);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.9f, 1e-4);
    steps(eng, 3, 0.1f);   // 1.2 s
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.2f, 1e-4);
    // 0.2 + 2.5 = 2.7 s, which is two full lengths plus 0.7. Taking off one length per frame would
    // leave 1.7, past the end of the clip.
    eng.step(2.5f);   // one long frame wraps more than once
    EXPECT_NEAR(looped->time(), 0.7f, 1e-3);
}

// With a negative pitch, play() starts at the clip's length. Four steps bring it down to 0.6, and
// seven more would reach -0.1, so it runs out at the front and stops.
TEST(AudioSourcePlayback, NegativePitchPlaysBackwardsFromTheEnd) {
    Engine eng;
    AudioSource* s = source("Rewind", clip("tape", 1.0f));
    s->pitch = -1;
    s->play();
    EXPECT_NEAR(s->time(), 1.0f, 1e-6);
    steps(eng, 4, 0.1f);
    EXPECT_NEAR(s->time(), 0.6f, 1e-4);
    steps(eng, 7, 0.1f);
    EXPECT_FALSE(s->isPlaying());
}

// Pause and unPause() keep the position: 0.3 s before the pause plus 0.2 s after it gives 0.5.
// Calling play() again goes back to 0 instead, and stop() clears both the position and the paused
// state.
TEST(AudioSourcePlayback, PauseHoldsThePositionAndPlayRestarts) {
    Engine eng;
    AudioSource* s = source("Music", clip("song", 5.0f));
    s->play();
    steps(eng, 3, 0.1f);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // A whole second passes here and must not count towards the position.
    steps(eng, 10, 0.1f);
    EXPECT_NEAR(s->time(), 0.3f, 1e-4);
    s->unPause();
    steps(eng, 2, 0.1f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5f, 1e-4);
    s->play();
    EXPECT_EQ(s->time(), 0.0f);
    EXPECT_TRUE(s->isPlaying());
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    EXPECT_EQ(s->time(), 0.0f);
}

// One setter serves two uses: on a stopped source it stores where the next play() begins, on a
// playing one it moves the position at once. Values outside the clip are clamped to its ends, and
// NaN is refused with a warning.
TEST(AudioSourcePlayback, TimeSeeksWhilePlayingAndSetsTheStartWhileStopped) {
    Engine eng;
    AudioSource* s = source("Music", clip("song", 2.0f));
    s->setTime(1.5f);   // stopped: where the next play starts
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.5f, 1e-6);
    s->play();
    steps(eng, 1, 0.1f);
    EXPECT_NEAR(s->time(), 1.6f, 1e-4);
    s->setTime(0.25f);
    EXPECT_NEAR(s->time(), 0.25f, 1e-6);
    s->setTime(7.0f);   // beyond the end: clamped, and the clip ends on the next frame
    EXPECT_NEAR(s->time(), 2.0f, 1e-6);
    steps(eng, 1);
    EXPECT_FALSE(s->isPlaying());
    // Starts at 0, not at the 1.5 s set earlier, because the first play() used that up.
    s->play();   // a start position is used once
    EXPECT_EQ(s->time(), 0.0f);

    Log::clearRecent();
    // NaN compares false with everything, so a plain range clamp could let it through; it is
    // reported and the position stays as it was.
    s->setTime(std::nanf(""));
    EXPECT_TRUE(logged("W: ", "time must be a number"));
    EXPECT_EQ(s->time(), 0.0f);
    s->setTime(-3.0f);
    EXPECT_EQ(s->time(), 0.0f);
}

// Setting the clip that is already in place changes nothing, so a caller may do it each frame
// without restarting the music. A different clip stops playback and leaves it to the caller to
// call play().
TEST(AudioSourcePlayback, AnotherClipStopsTheOldOneAndTheSameClipKeepsPlaying) {
    Engine eng;
    auto menu = clip("menu", 10.0f), complete = clip("complete", 3.0f);
    AudioSource* music = source("SoundManager", menu);
    music->loop = true;
    music->play();
    steps(eng, 3, 0.1f);
    music->setClip(menu);   // the per-frame music choice writes the same clip again
    EXPECT_TRUE(music->isPlaying());
    EXPECT_NEAR(music->time(), 0.3f, 1e-4);
    music->setClip(complete);
    EXPECT_FALSE(music->isPlaying());   // so the same frame's "start it if it is not playing" switches
    music->play();
    // A single voice shows that the menu voice was dropped and does not sound under the new clip.
    EXPECT_EQ(Mixer::current().voices().size(), 1u);
    EXPECT_EQ(Mixer::current().voices()[0].clip, complete);
}

// Four ways to take a source out of action, the parent's among them, must silence both its looping
// clip and its one-shot.
TEST(AudioSourceLifecycle, HidingDisablingOrDestroyingStopsEverythingItPlays) {
    enum class How { Deactivate, DeactivateParent, Disable, Destroy };
    for (How how : {How::Deactivate, How::DeactivateParent, How::Disable, How::Destroy}) {
        Engine eng;
        auto* parent = GameObject::create("Vehicle");
        AudioSource* s = source("Nos", clip("boost", 5.0f), false, &parent->transform());
        s->loop = true;
        s->play();
        s->playOneShot(clip("spark", 1.0f));
        steps(eng, 2);
        // Both sounds have to be playing first, or the empty list checked below would prove
        // nothing.
        ASSERT_EQ(Mixer::current().voices().size(), 2u);
        switch (how) {
        case How::Deactivate: s->gameObject().setActive(false); break;
        case How::DeactivateParent: parent->setActive(false); break;
        case How::Disable: s->setEnabled(false); break;
        case How::Destroy: destroy(&s->gameObject()); break;
        }
        // A frame passes before the check, so the voices need not vanish within the call itself.
        steps(eng, 1);
        EXPECT_TRUE(Mixer::current().voices().empty()) << int(how);
        // The source is gone after Destroy, so its pointer must not be used in that case.
        if (how != How::Destroy) {
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(s->time(), 0.0f);
        }
    }
}

// Being enabled is what triggers the start, so switching the object off and on begins again at 0
// instead of resuming at 0.6 s.
TEST(AudioSourceLifecycle, PlayOnAwakeStartsFromTheBeginningEachTimeItIsEnabled) {
    Engine eng;
    AudioSource* nos = source("NosSound", clip("boost", 5.0f), true);
    AudioSource* quiet = source("Quiet", clip("boost", 5.0f), false);
    EXPECT_TRUE(nos->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    steps(eng, 6, 0.1f);
    nos->gameObject().setActive(false);
    nos->gameObject().setActive(true);
    EXPECT_TRUE(nos->isPlaying());
    EXPECT_EQ(nos->time(), 0.0f);
    // Two starts, both from the first source: one when it was created and one when it was switched
    // back on.
    EXPECT_EQ(PlatformRecord::current().soundCount, 2);
}

// Both cases leave the source silent, but a missing clip also logs a warning with the object's
// name, which helps to find the object in a scene.
TEST(AudioSourceLifecycle, PlayingOnAHiddenSourceOrWithoutAClipDoesNothing) {
    Engine eng;
    AudioSource* hidden = source("Hidden", clip("beep", 1.0f));
    hidden->gameObject().setActive(false);
    hidden->play();
    hidden->playOneShot(clip("beep", 1.0f));
    EXPECT_FALSE(hidden->isPlaying());
    EXPECT_EQ(hidden->oneShotCount(), 0);

    AudioSource* empty = source("Empty", nullptr);
    Log::clearRecent();
    empty->play();
    empty->playOneShot(nullptr, 1.0f);
    EXPECT_TRUE(logged("W: ", "Empty: play() without a clip"));
    EXPECT_TRUE(logged("W: ", "Empty: playOneShot() without a clip"));
    EXPECT_FALSE(empty->isPlaying());
    steps(eng, 1);
    // No start was recorded for either source, so the ignored calls left no trace there.
    EXPECT_EQ(PlatformRecord::current().soundCount, 0);
}

// One-shots are voices of their own beside the main clip. They take the source's volume times
// their scale, here 0.5 * 0.7 = 0.35, but not its loop flag. Pausing holds them with the source
// and stop() removes them.
TEST(AudioSourceOneShots, OneShotsLayerOverTheClipNeverLoopAndFollowStopAndPause) {
    Engine eng;
    AudioSource* s = source("Gate", clip("music", 10.0f));
    s->loop = true;
    s->volume = 0.5f;
    s->play();
    s->playOneShot(clip("whoosh", 0.5f), 0.7f);
    s->playOneShot(clip("whoosh", 0.5f), 0.7f);
    EXPECT_EQ(s->oneShotCount(), 2);
    steps(eng, 1, 0.1f);
    for (const Voice& v : Mixer::current().voices()) {
        if (!v.oneShot) continue;
        EXPECT_FALSE(v.loop);
        EXPECT_NEAR(v.volume, 0.35f, 1e-6);   // the source's volume × the scale
        EXPECT_NEAR(v.position, 0.1, 1e-6);
    }
    s->pause();
    // A full second is twice the one-shot's length, so both would be over if the pause did not
    // hold them.
    steps(eng, 10, 0.1f);
    EXPECT_EQ(s->oneShotCount(), 2);
    s->unPause();
    steps(eng, 5, 0.1f);   // 0.6 s played: past the 0.5 s clip
    EXPECT_EQ(s->oneShotCount(), 0);
    EXPECT_TRUE(s->isPlaying());
    s->playOneShot(clip("whoosh", 0.5f));
    s->stop();
    EXPECT_EQ(s->oneShotCount(), 0);
}

// 30 steps of 0.1 s put the first sound at 3.0 s. Ten more at half speed add 0.5 s, so the next is
// at 3.5 s although it starts in frame 40. The source is recorded by its path from the root,
// Track/Gate.
TEST(AudioSourceOneShots, EveryStartIsRecordedWithClipSourcePathAndGameTime) {
    Engine eng;
    auto* track = GameObject::create("Track");
    AudioSource* gate = source("Gate", clip("music", 10.0f), false, &track->transform());
    steps(eng, 30, 0.1f);
    gate->playOneShot(clip("whoosh", 0.5f), 0.7f);
    Time::setTimeScale(0.5f);
    steps(eng, 10, 0.1f);
    gate->play();
    auto unnamed = clip("", 1.0f);
    unnamed->path = "Audio/Coin";
    gate->playOneShot(unnamed);

    const auto& rec = PlatformRecord::current();
    ASSERT_EQ(rec.sounds.size(), 3u);
    EXPECT_EQ(rec.sounds[0].clip, "whoosh");
    EXPECT_EQ(rec.sounds[0].source, "Track/Gate");
    EXPECT_NEAR(rec.sounds[0].time, 3.0, 1e-4);
    EXPECT_EQ(rec.sounds[1].clip, "music");
    EXPECT_NEAR(rec.sounds[1].time, 3.5, 1e-4);   // game time, scaled
    EXPECT_EQ(rec.sounds[1].frame, 40);
    EXPECT_EQ(rec.sounds[2].clip, "Audio/Coin");   // a clip without a name is known by its path
}

} // namespace
