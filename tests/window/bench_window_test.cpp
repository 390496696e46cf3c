// The measured run (--bench-frames) end to end: a level played up to the controls with the bot at the
// wheel. It plays a level's opening under the sanitizers, so it sits with the whole-level runs and
// their longer limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/window/window_test_support.hpp"

using namespace window_test;

// The measurement plays the level of the direct way in up to the controls, with the bot driving, in a
// throwaway data folder: the car moves while measured and the player's folder gets nothing.
TEST(WindowBench, BenchFramesMeasuresABotDrivenRun) {
    TempDir home("bench-home");
    auto env = childEnv();
    env["HOME"] = home.path();
    env["XDG_DATA_HOME"] = home.file("xdg");
    std::vector<std::string> argv;
    if (haveXvfbRun()) argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    else env["SDL_VIDEODRIVER"] = "offscreen";
    // A small window in the flat style: this checks the measurement, not the picture, and stays quick
    // under the sanitizers.
    for (const std::string& a : {windowExe(), std::string("--bench-frames"), std::string("20"), std::string("--set"),
                                 std::string("debug.mode=2"), std::string("--set"), std::string("debug.level=20"),
                                 std::string("--set"), std::string("screen.width=640"), std::string("--set"),
                                 std::string("screen.height=360"), std::string("--set"), std::string("render.style=flat")})
        argv.push_back(a);
    const RunResult r = run(argv, env, 240);
    ASSERT_FALSE(r.timedOut) << r.err;
    if (r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t at = r.out.find("window-bench what=mode2-level20 ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string line = r.out.substr(at);
    auto figure = [&](const std::string& name) {
        const size_t f = line.find(" " + name + "=");
        return f == std::string::npos ? -1.0 : std::atof(line.c_str() + f + name.size() + 2);
    };
    EXPECT_EQ(figure("frames"), 20);
    EXPECT_GT(figure("fps"), 0);
    EXPECT_GT(figure("p99ms"), 0);
    EXPECT_GT(figure("triangles"), 0);
    EXPECT_GT(figure("peakRssMB"), 0);
    // The split of the resident set: own memory and mapped files, neither beyond the peak.
    EXPECT_GT(figure("ownMB"), 0) << line;
    EXPECT_GT(figure("filesMB"), 0) << line;
    EXPECT_LE(figure("ownMB") + figure("filesMB"), figure("peakRssMB") + 0.1) << line;
    EXPECT_GT(figure("drivenM"), 1.0) << line;   // the bot has the wheel
    EXPECT_FALSE(std::filesystem::exists(home.file("xdg/skyramp/prefs.db")));

    // Without a level to drive it says what to give.
    const RunResult none = run({windowExe(), "--bench-frames", "5", "--data-dir", home.file("d")},
                               [&] { auto e = childEnv(); e["SDL_VIDEODRIVER"] = "offscreen"; return e; }(), 120);
    if (none.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") == std::string::npos) {
        EXPECT_EQ(none.exitCode, 1) << none.err;
        EXPECT_NE(none.err.find("debug.mode"), std::string::npos) << none.err;
    }
}

