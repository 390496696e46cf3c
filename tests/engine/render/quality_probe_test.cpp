// The measured quality's decision, from series of frame times (no clock involved).
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/render/quality_probe.hpp"

using namespace engine;

namespace {

// `seconds` of frames at the pattern's times, repeated (a pattern such as {16 ms, 16 ms, 40 ms}).
std::vector<double> series(std::vector<double> patternMs, double seconds) {
    // Times go in as milliseconds and come out as seconds. The last frame may carry the total past
    // `seconds` by up to its own length. The pattern needs at least one entry, and a positive sum,
    // or the loop would not end.
    std::vector<double> out;
    double total = 0;
    for (size_t i = 0; total < seconds; ++i) {
        out.push_back(patternMs[i % patternMs.size()] / 1000.0);
        total += out.back();
    }
    return out;
}

// Feeds the frames until the probe decides; the number fed, or -1 when it never did.
int feed(QualityProbe& p, const std::vector<double>& frames) {
    // Feeding stops at the decision, so the result is the index of the deciding frame plus one.
    for (size_t i = 0; i < frames.size(); ++i)
        if (p.add(frames[i])) return int(i) + 1;
    return -1;
}

// The skipped start, the watched time and half a second to spare, so that rounding or the length
// of a frame cannot leave the probe short of a decision.
constexpr double kEnough = QualityProbe::kSkipSeconds + QualityProbe::kWatchSeconds + 0.5;

} // namespace

TEST(QualityProbe, StepsDownWhereItCannotHoldASmoothRateAndUpOnlyOnARealGpu) {
    using L = QualityProbe::Level;
    struct Case {
        const char* what;
        std::vector<double> patternMs;
        L from;
        bool software;
        L expected;
    };
    // Both hitch patterns have a median of 16 ms. What separates them is the share of 45 ms
    // frames: one in four steps down, one in twenty (5%) does not. 22 ms is 45.5 fps, just on the
    // smooth side, and 12 ms is 83 fps, smooth but without the room to go up. In software medium
    // is the ceiling, even when high was asked for.
    const Case cases[] = {
        {"steady 60 fps keeps medium", {16.7}, L::Medium, true, L::Medium},
        {"steady 30 fps steps down", {33.3}, L::Medium, true, L::Low},
        {"median 45 fps exactly is still smooth", {22.0}, L::Medium, false, L::Medium},
        {"a hitch in every four frames steps down", {16.0, 16.0, 16.0, 45.0}, L::Medium, true, L::Low},
        {"one hitch in twenty is tolerated", {16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0,
                                               16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 16.0, 45.0},
         L::Medium, true, L::Medium},
        {"slow at low stays low", {50.0}, L::Low, true, L::Low},
        {"slow at high steps one level, to medium", {40.0}, L::High, false, L::Medium},
        {"plenty of room on a GPU steps up", {5.0}, L::Medium, false, L::High},
        {"plenty of room in software stays at medium", {5.0}, L::Medium, true, L::Medium},
        {"high asked in software is brought back to medium", {5.0}, L::High, true, L::Medium},
        {"fast but not 100 fps keeps medium", {12.0}, L::Medium, false, L::Medium},
        {"room at low in software steps up to medium", {5.0}, L::Low, true, L::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QualityProbe p(c.from, c.software);
        EXPECT_GT(feed(p, series(c.patternMs, kEnough)), 0) << "decided within the watch";
        EXPECT_TRUE(p.decided());
        EXPECT_EQ(p.level(), c.expected);
    }
}

TEST(QualityProbe, IgnoresTheFirstSecondStallsAndNonsense) {
    // Slow frames in the skipped first second, then smooth ones: the loading does not count.
    QualityProbe loading(QualityProbe::Medium, true);
    std::vector<double> frames = series({100.0}, QualityProbe::kSkipSeconds);
    // Long enough by itself for a whole decision, so the slow frames before it take nothing from
    // the watched time.
    const std::vector<double> smooth = series({16.7}, kEnough);
    frames.insert(frames.end(), smooth.begin(), smooth.end());
    feed(loading, frames);
    EXPECT_EQ(loading.level(), QualityProbe::Medium);

    // Stalls (the window in the background, a load) and values that are no time are not frames.
    QualityProbe stalls(QualityProbe::Medium, true);
    // If any of these counted as a frame or as time, a thousand rounds would bring a decision. NaN
    // compares false with everything, so it gets through a check that only asks whether a value is
    // too small or too large.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(stalls.add(2.0));
        EXPECT_FALSE(stalls.add(-0.01));
        EXPECT_FALSE(stalls.add(0.0));
        EXPECT_FALSE(stalls.add(std::numeric_limits<double>::quiet_NaN()));
        EXPECT_FALSE(stalls.add(std::numeric_limits<double>::infinity()));
    }
    EXPECT_FALSE(stalls.decided());
    EXPECT_EQ(stalls.level(), QualityProbe::Medium) << "undecided: the current level";

    // Once decided, later frames change nothing.
    QualityProbe done(QualityProbe::Medium, true);
    feed(done, series({33.3}, kEnough));
    ASSERT_TRUE(done.decided());
    // These frames have room to spare: fed to a fresh probe at low in software, they would raise
    // it to medium. The level must stay where the first decision put it.
    for (double f : series({5.0}, kEnough)) done.add(f);
    EXPECT_EQ(done.level(), QualityProbe::Low);
}

TEST(QualityProbe, AVeryFastMachineDecidesWhenItsFrameListIsFull) {
    QualityProbe p(QualityProbe::Medium, false);
    const int fed = feed(p, series({0.5}, kEnough));
    EXPECT_GT(fed, 0);
    // Frames of 0.5 ms come 2000 to the second. After the skip, with one frame allowed for
    // rounding, at most 2048 are kept, about 1.02 s of watching, and the full list forces the
    // decision.
    EXPECT_LE(fed, int(QualityProbe::kSkipSeconds * 2000) + 1 + 2048) << "no more than the list holds after the skip";
    EXPECT_EQ(p.level(), QualityProbe::High);
}

TEST(QualityProbe, NamesAndLevels) {
    // Starting at high means that each name in the loop differs from the level held before it, so
    // a call that wrote nothing would be noticed.
    QualityProbe::Level l = QualityProbe::High;
    for (const char* name : {"low", "medium", "high"}) {
        ASSERT_TRUE(qualityLevel(name, l)) << name;
        EXPECT_STREQ(qualityName(l), name);
    }
    // Names are matched exactly, capitals included. An empty, unknown or null name returns false.
    for (const char* bad : {"", "auto", "Medium", "ultra"}) EXPECT_FALSE(qualityLevel(bad, l)) << bad;
    EXPECT_FALSE(qualityLevel(nullptr, l));
}
