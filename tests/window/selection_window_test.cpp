// The world and level selection in the game window on a virtual X display, at a 16:9 window, a wide
// phone's 2400 × 1080 and a 4:3 tablet: the worlds with their pictures (one world locked), a row of
// levels with stars, the highlight, the video marker and locks, and the locked dialog. Each screenshot
// must be a real picture of its screen, and each world tile must show a picture rather than its
// plain colour.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <nlohmann/json.hpp>

#include "app/host/options.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "tests/window/window_test_support.hpp"

using namespace window_test;
using json = nlohmann::json;

namespace {

// Drives the game from outside and judges it by its saved pictures: small builders make JSON
// commands, each shot lists the commands that lead to its screen, and the test joins them into one
// script for a single run of the game under xvfb-run. The shots share that run, so each starts
// from the state the one before it left. Afterwards the test matches the answers to the commands
// by number, then loads each PNG and checks its size, variety, contrast and expected colours.
json cmd(const char* name, json fields = json::object()) {
    fields["cmd"] = name;
    return fields;
}
json setpref(const char* key, int v) { return cmd("setpref", {{"key", key}, {"int", v}}); }
json go(const char* scene) { return cmd("call", {{"class", "MainScript"}, {"method", "goToScene"}, {"args", {scene}}}); }
json wait(double s) { return cmd("wait", {{"seconds", s}}); }

// The upper bound on green keeps white and pale yellow out: (255, 200, 40) passes, (255, 255, 40)
// does not.
bool gold(const uint8_t* p) { return p[0] > 220 && p[1] > 160 && p[1] < 215 && p[2] < 60; }
// Green must lead the other channels by a margin, so grey and white fail however bright they are.
bool green(const uint8_t* p) { return p[1] > 120 && p[1] > p[0] + 50 && p[1] > p[2] + 40; }
// Blue must lie between 51 and 99, so a pure (255, 0, 0) does not count.
bool red(const uint8_t* p) { return p[0] > 200 && p[1] < 70 && p[2] > 50 && p[2] < 100; }

// One screenshot: the commands that lead to it, and the colours that must be found in it, each
// with a label for the failure message.
struct Shot {
    const char* name;
    std::vector<json> before;
    std::vector<std::pair<const char*, bool (*)(const uint8_t*)>> colours;
};

// Samples every fourth pixel both ways for variety and contrast, then counts the pixels each
// colour test accepts.
void checkPicture(const engine::RgbaImage& img, const std::string& file, const Shot& shot) {
    std::set<int> colours;
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const uint8_t* p = img.at(x, y);
            // Five bits per channel are kept, so tiny differences of shade don't pass for variety.
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            const double l = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100.0;
            sum += l, sum2 += l * l, ++n;
        }
    EXPECT_GT(colours.size(), 40u) << file << ": nearly uniform";
    const double mean = sum / n;
    // The standard deviation of brightness, from the running sums; a flat screen gives about 0.
    EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 20.0) << file << ": hardly any contrast";
    for (const auto& [what, test] : shot.colours) {
        int count = 0, all = 0;
        // Only the middle three quarters each way are searched, so colours at the screen's edge
        // don't count.
        for (int y = img.height / 8; y < img.height * 7 / 8; y += 2)
            for (int x = img.width / 8; x < img.width * 7 / 8; x += 2) count += test(img.at(x, y)), ++all;
        // More than 0.3 % of the samples must match: at 1280x720 that is over 388 of 129600.
        EXPECT_GT(count, all * 3 / 1000) << file << ": too little " << what;
    }
}

// A tile's picture area (its upper part, in reference pixels from the screen's centre) holds a
// picture: many colours, not the one colour the tile has until its picture is taken.
void checkWorldPictures(const engine::RgbaImage& img, const std::string& file) {
    const float scale = float(img.height) / 720.0f;
    for (int w = 0; w < 4; ++w) {
        // Tile centres lie 236 apart around the middle: -354, -118, 118 and 354. At 1280x720 the
        // first is at x = 286.
        const float cx = float(img.width) / 2 + (-354.0f + 236.0f * float(w)) * scale;
        // Leaving out the lowest 54 of the 270 moves the centre up by half of that, 27.
        const float cy = float(img.height) / 2 + (12.0f - 27.0f) * scale;   // the upper 80 % of a 270-high tile
        std::set<int> colours;
        for (float dy = -60; dy <= 60; dy += 4)
            for (float dx = -60; dx <= 60; dx += 4) {
                const uint8_t* p = img.at(int(cx + dx * scale), int(cy + dy * scale));
                colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        EXPECT_GT(colours.size(), 12u) << file << ": world " << w << " shows no picture";
    }
}

class SelectionWindow : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SelectionWindow, TheWorldsAndALevelRowAreFinishedPictures) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    const auto [w, h] = GetParam();
    TempDir dir("selection");
    // The order matters: "locked" has no goToScene and scrolls the level screen that "levels"
    // opened.
    const std::vector<Shot> shots = {
        // Seven levels done: worlds 1 and 2 open, world 2 preselected; world 3 tapped shows its lock.
        {"worlds",
         {setpref("TotalLvlUnlocked", 7), go("EnvSelection"), cmd("until", {{"scene", "EnvSelection"}, {"timeout", 30}}), wait(2.5),
          cmd("tap", {{"path", "Canvas/Worlds/World3"}}), wait(0.5)},
         {{"gold", gold}, {"green play", green}, {"red lock bar", red}}},
        {"levels",
         {setpref("CurrentMode", 2), setpref("HowMuchLevelsUnlocked_Jungle", 24), go("LevelSelection"),
          cmd("until", {{"scene", "LevelSelection"}, {"timeout", 30}}), wait(1.5)},
         {{"gold stars and highlight", gold}, {"green cards", green}}},
        {"locked",
         {cmd("wheel", {{"x", 480}, {"y", 365}, {"dy", -3}}), wait(0.3), cmd("tap", {{"path", "Canvas/Levels/View2/Scroll/Viewport/Content/Level26"}}),
          wait(0.5)},
         {{"gold", gold}, {"red title", red}}},
    };
    std::string script = cmd("until", {{"scene", "MainMenu"}, {"timeout", 30}}).dump() + "\n";
    // Counts the commands, starting with the wait for the main menu, because each must get one
    // answer line.
    size_t lines = 1;
    for (const Shot& s : shots) {
        for (const json& c : s.before) script += c.dump() + "\n", ++lines;
        script += cmd("screenshot", {{"file", dir.file(std::string(s.name) + ".png")}}).dump() + "\n", ++lines;
    }
    script += cmd("quit").dump() + "\n", ++lines;
    writeFile(dir.file("script.jsonl"), script);

    const std::string screen = "-screen 0 " + std::to_string(w) + "x" + std::to_string(h) + "x24";
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    const RunResult r = run({"xvfb-run", "-a", "-s", screen, windowExe(), "--data-dir", dir.file("data"), "--scene", "MainMenu", "--set",
                             "screen.width=" + std::to_string(w), "--set", "screen.height=" + std::to_string(h), "--automation",
                             dir.file("script.jsonl")},
                            env, 400);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    // Both the exit code and the message must match, so a run refused for another reason fails
    // rather than skips.
    if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        GTEST_SKIP() << "no GL driver here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto answers = linesOf(r.out);
    // A run that stopped early would leave too few answers, which checking only those present
    // would miss.
    ASSERT_EQ(answers.size(), lines) << r.out << r.err;
    for (const std::string& a : answers) EXPECT_NE(a.find("\"ok\":true"), std::string::npos) << a;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        const std::string file = dir.file(std::string(s.name) + ".png");
        engine::RgbaImage img;
        std::string err;
        ASSERT_TRUE(engine::readPng(file, img, err)) << err;
        // The size must be exact before the pixel checks, as these work out their sample positions
        // from it.
        ASSERT_EQ(img.width, w);
        ASSERT_EQ(img.height, h);
        checkPicture(img, file, s);
        if (std::string(s.name) == "worlds") checkWorldPictures(img, file);
    }
}

// The name generator puts the size in the test's name, such as 1280x720, so a failure tells which
// screen it was.
INSTANTIATE_TEST_SUITE_P(Sizes, SelectionWindow,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

} // namespace
