// The screens before a run in the game window on a virtual X display, reached as a player reaches
// them (a fresh install: splash, consent agreed, the app-open ad closed, the first-launch cash, the
// daily gift's dialog, the timed gift, the menu, settings, the exit panel after the back key), at a
// 16:9 window and at a wide phone's 2400 × 1080. Each screenshot must be a real picture of its screen.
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

// Takes the fields by value and adds the command name to that copy, so cmd("frames", {{"count",
// 30}}) becomes {"cmd":"frames","count":30}. The default is an empty object, so a command without
// fields still makes a valid line.
json cmd(const char* name, json fields = json::object()) {
    fields["cmd"] = name;
    return fields;
}
json tapPath(const std::string& p) { return cmd("tap", {{"path", p}}); }
json wait(double s) { return cmd("wait", {{"seconds", s}}); }

// These colour tests read the red, green and blue bytes at p and accept a range, since shading and
// blending vary the exact values. Most use fixed limits; green compares its channel with the other
// two, so (60, 140, 70) passes but a light grey does not.
bool gold(const uint8_t* p) { return p[0] > 220 && p[1] > 160 && p[1] < 215 && p[2] < 60; }
bool menuPanel(const uint8_t* p) { return p[0] < 30 && p[1] > 20 && p[1] < 45 && p[2] > 45 && p[2] < 75; }
bool blue(const uint8_t* p) { return p[0] < 60 && p[1] > 110 && p[1] < 160 && p[2] > 220; }
bool green(const uint8_t* p) { return p[1] > 120 && p[1] > p[0] + 50 && p[1] > p[2] + 40; }
bool red(const uint8_t* p) { return p[0] > 200 && p[1] < 70 && p[2] > 50 && p[2] < 100; }

// One screen to photograph. The steps in before start from wherever the previous shot left the
// game, so the order of the shots matters; name becomes the picture's file name, and each colour
// test carries the label its failure message prints.
struct Shot {
    const char* name;
    std::vector<json> before;   // the player's steps to this screen
    std::vector<std::pair<const char*, bool (*)(const uint8_t*)>> colours;
};

// A real picture of the screen: the window's size, many colours and contrast, and the screen's own
// colours in its middle (a share of at least 0.3 % of the pixels each).
void checkPicture(const std::string& file, int w, int h, const Shot& shot) {
    engine::RgbaImage img;
    std::string err;
    // A failed ASSERT returns from this function only, so the caller still goes on to check the
    // remaining pictures.
    ASSERT_TRUE(engine::readPng(file, img, err)) << err;
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    std::set<int> colours;
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const uint8_t* p = img.at(x, y);
            // Five bits per channel are packed into one number, so tiny differences in shade do
            // not count as new colours: (255, 190, 30) becomes 31, 23 and 3.
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            const double l = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100.0;
            sum += l, sum2 += l * l, ++n;
        }
    EXPECT_GT(colours.size(), 40u) << file << ": nearly uniform";
    const double mean = sum / n;
    // This is the standard deviation of the brightness, the root of the mean square less the
    // squared mean. Half the samples at 100 and half at 150 would give 25 and pass.
    EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 20.0) << file << ": hardly any contrast";
    for (const auto& [what, test] : shot.colours) {
        int count = 0, all = 0;
        // The outer eighth on each side is left out. At 1280 × 720 every second pixel of x 160 to
        // 1120 and y 90 to 630 is tested, 129600 in all.
        for (int y = h / 8; y < h * 7 / 8; y += 2)
            for (int x = w / 8; x < w * 7 / 8; x += 2) count += test(img.at(x, y)), ++all;
        // Multiplying before dividing matters in integers, as 3 / 1000 alone is 0. With 129600
        // samples more than 388 must match.
        EXPECT_GT(count, all * 3 / 1000) << file << ": too little " << what;
    }
}

class MenuWindow : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MenuWindow, EveryScreenBeforeARunIsAFinishedPicture) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    const auto [w, h] = GetParam();
    TempDir dir("menus");
    const std::vector<Shot> shots = {
        {"splash", {cmd("frames", {{"count", 30}})}, {{"gold title", gold}, {"green ground", green}}},
        {"consent", {cmd("until", {{"scene", "UserConsent"}, {"timeout", 30}}), cmd("frames", {{"count", 5}})},
         {{"panel", menuPanel}, {"blue title", blue}, {"green agree", green}}},
        {"firstlaunch",
         {tapPath("Canvas/Panel/Box/OkButton"), cmd("until", {{"scene", "MainMenu"}, {"timeout", 16}}),
          tapPath("AdPanels/AppOpen/CloseButton"), wait(0.5)},
         {{"panel", menuPanel}, {"gold", gold}, {"green collect", green}}},
        {"timed", {tapPath("Canvas/FirstLaunch/Box/CollectButton"), wait(2.5)}, {{"panel", menuPanel}, {"green claim", green}}},
        {"daily", {tapPath("Canvas/RewardPanel/Box/CloseButton"), wait(0.3)}, {{"panel", menuPanel}, {"gold", gold}, {"red box", red}}},
        {"menu", {tapPath("Canvas/DailyReward/Dialog/Box/CloseButton"), wait(2.5)},
         {{"gold title", gold}, {"blue buttons", blue}, {"green play", green}}},
        {"settings", {tapPath("Canvas/MainMenuPanal/BottomRow/SettingsButton"), wait(0.3)},
         {{"panel", menuPanel}, {"blue", blue}, {"gold sliders", gold}}},
        {"exit",
         {tapPath("Canvas/SettingsPanal/Box/CloseButton"), cmd("key", {{"key", "Escape"}, {"down", true}}), cmd("frames", {{"count", 2}}),
          cmd("key", {{"key", "Escape"}, {"down", false}}), wait(0.3)},
         {{"panel", menuPanel}, {"red title", red}, {"green stay", green}}},
    };
    std::string script;
    // Counts every command written, screenshots and quit included, because the game has to answer
    // each with one line.
    size_t lines = 0;
    for (const Shot& s : shots) {
        for (const json& c : s.before) script += c.dump() + "\n", ++lines;
        script += cmd("screenshot", {{"file", dir.file(std::string(s.name) + ".png")}}).dump() + "\n", ++lines;
    }
    script += cmd("quit").dump() + "\n", ++lines;
    writeFile(dir.file("script.jsonl"), script);

    // The virtual screen gets the same size as the game window, so that the whole window fits on
    // it.
    const std::string screen = "-screen 0 " + std::to_string(w) + "x" + std::to_string(h) + "x24";
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    const RunResult r = run({"xvfb-run", "-a", "-s", screen, windowExe(), "--data-dir", dir.file("data"), "--set",
                             "screen.width=" + std::to_string(w), "--set", "screen.height=" + std::to_string(h), "--automation",
                             dir.file("script.jsonl")},
                            env, 400);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    // Both the exit code and the message must match before the test is skipped; any other usage
    // error still fails at the exit code check.
    if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        GTEST_SKIP() << "no GL driver here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto answers = linesOf(r.out);
    ASSERT_EQ(answers.size(), lines) << r.out << r.err;
    // This is a plain text search, so it depends on the answers being printed without a space
    // after the colon.
    for (const std::string& a : answers) EXPECT_NE(a.find("\"ok\":true"), std::string::npos) << a;
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        checkPicture(dir.file(std::string(s.name) + ".png"), w, h, s);
    }
}

// Test names may hold only letters, digits and underscores, so the sizes are joined with an x, as
// in 1280x720.
INSTANTIATE_TEST_SUITE_P(Sizes, MenuWindow, ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

} // namespace
