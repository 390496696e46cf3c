// The look inside a real run: the jungle level played to the controls as a player does, the bot at the
// wheel for a few seconds, then the car held still and the window photographed. The haze must turn the
// far scenery towards the sky's horizon colour while the road near the car keeps its own.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/host/options.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "tests/window/window_test_support.hpp"

using namespace window_test;
using json = nlohmann::json;

namespace {

// Mean distance to `c` over a rectangle of the picture.
double meanApart(const engine::RgbaImage& img, int x0, int y0, int x1, int y1, const int c[3]) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2, ++n) {
            const uint8_t* p = img.at(x, y);
            sum += std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
        }
    return n ? sum / n : 0;
}

} // namespace

TEST(WindowLook, ABotDrivenRunShowsTheHazeTurningFarSceneryTowardsTheSky) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    TempDir dir("look");
    const std::string shot = dir.file("run.png");
    const std::vector<json> script = {
        {{"cmd", "setpref"}, {"key", "Mode2CutScene"}, {"int", 1}},
        {{"cmd", "until"}, {"path", "Canvas/ObjectivePanel"}, {"timeout", 120}},
        {{"cmd", "tap"}, {"binding", "MainScript.StartGameNow"}},
        {{"cmd", "wait"}, {"seconds", 5.1}},
        {{"cmd", "tap"}, {"binding", "MainScript.skipBtnFun"}},
        {{"cmd", "until"}, {"path", "Canvas/GamePlayScreen"}, {"timeout", 60}},
        {{"cmd", "bot"}, {"on", true}},
        {{"cmd", "wait"}, {"seconds", 3}},
        {{"cmd", "bot"}, {"on", false}},
        {{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}, {"steer", 0}, {"handbrake", 1}},
        {{"cmd", "wait"}, {"seconds", 4}},
        {{"cmd", "get"}, {"component", "WorldLook"}, {"field", "skyHorizon"}},
        {{"cmd", "screenshot"}, {"file", shot}},
        {{"cmd", "quit"}},
    };
    std::string text;
    for (const json& l : script) text += l.dump() + "\n";
    const std::string file = dir.file("script.jsonl");
    writeFile(file, text);
    // The full look (the default) at the default quality.
    const std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", windowExe(),
                                           "--data-dir", dir.file("data"), "--automation", file,
                                           "--set", "debug.mode=2", "--set", "debug.level=20",
                                           "--set", "debug.vehicle=0"};
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    const RunResult r = run(argv, env, 400);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        GTEST_SKIP() << "no GL driver here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), script.size()) << r.out << r.err;
    std::vector<json> a;
    for (size_t i = 0; i < lines.size(); ++i) {
        a.push_back(json::parse(lines[i], nullptr, false));
        ASSERT_FALSE(a.back().is_discarded()) << lines[i];
        EXPECT_EQ(a.back()["ok"], true) << script[i].dump() << "\n  → " << lines[i];
    }
    engine::RgbaImage on;
    std::string err;
    ASSERT_TRUE(engine::readPng(shot, on, err)) << err;
    ASSERT_EQ(on.width, 1280);
    ASSERT_EQ(on.height, 720);

    // The haze: the ground far out right of the track, just under the horizon, is almost the sky's
    // horizon colour (in the flat style, without the haze, it is the ground's own green), while the
    // road beside the car, left of the speed dial and clear of the buttons, keeps its own colour.
    const json& h = a[11]["value"];
    ASSERT_TRUE(h.is_object() || h.is_array()) << a[11].dump();
    auto channel = [&](const char* k, int i) {
        const double v = h.is_object() ? h[k].get<double>() : h[size_t(i)].get<double>();
        return int(std::lround(v * 255));
    };
    const int sky[3] = {channel("r", 0), channel("g", 1), channel("b", 2)};
    const double far = meanApart(on, 930, 255, 1080, 300, sky);
    const double near = meanApart(on, 380, 545, 500, 585, sky);
    EXPECT_LT(far, 80) << "the far ground is not hazed towards the sky (" << far << ")";
    EXPECT_LT(far, near - 200) << "far " << far << ", near " << near;
}

TEST(WindowLook, TheCarCastsTheSunsShadowOnTheRoadInARealRun) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    TempDir dir("shadow");
    const std::string on = dir.file("on.png"), off = dir.file("off.png");
    // The car held still after a few seconds of the bot's driving, its soft contact patch switched
    // off (so only the sun's shadow map darkens the road), photographed at the default quality and
    // again at the low one, which draws no shadow map.
    const std::vector<json> script = {
        {{"cmd", "setpref"}, {"key", "Mode2CutScene"}, {"int", 1}},
        {{"cmd", "until"}, {"path", "Canvas/ObjectivePanel"}, {"timeout", 120}},
        {{"cmd", "tap"}, {"binding", "MainScript.StartGameNow"}},
        {{"cmd", "wait"}, {"seconds", 5.1}},
        {{"cmd", "tap"}, {"binding", "MainScript.skipBtnFun"}},
        {{"cmd", "until"}, {"path", "Canvas/GamePlayScreen"}, {"timeout", 60}},
        {{"cmd", "bot"}, {"on", true}},
        {{"cmd", "wait"}, {"seconds", 3}},
        {{"cmd", "bot"}, {"on", false}},
        {{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}, {"steer", 0}, {"handbrake", 1}},
        {{"cmd", "set"}, {"path", "World/VehiclesParent/Vehicle 0/ContactShadow"}, {"component", "ContactShadow"},
         {"field", "enabled"}, {"value", false}},
        {{"cmd", "wait"}, {"seconds", 4}},
        {{"cmd", "screenshot"}, {"file", on}},
        {{"cmd", "setting"}, {"key", "render.quality"}, {"value", "low"}},
        {{"cmd", "wait"}, {"seconds", 0.5}},
        {{"cmd", "screenshot"}, {"file", off}},
        {{"cmd", "quit"}},
    };
    std::string text;
    for (const json& l : script) text += l.dump() + "\n";
    const std::string file = dir.file("script.jsonl");
    writeFile(file, text);
    const std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", windowExe(),
                                           "--data-dir", dir.file("data"), "--automation", file,
                                           "--set", "debug.mode=2", "--set", "debug.level=20",
                                           "--set", "debug.vehicle=0"};
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    const RunResult r = run(argv, env, 400);
    ASSERT_FALSE(r.timedOut) << r.out << r.err;
    if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        GTEST_SKIP() << "no GL driver here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), script.size()) << r.out << r.err;
    for (size_t i = 0; i < lines.size(); ++i) {
        const json a = json::parse(lines[i], nullptr, false);
        ASSERT_FALSE(a.is_discarded()) << lines[i];
        EXPECT_EQ(a["ok"], true) << script[i].dump() << "\n  → " << lines[i];
    }
    engine::RgbaImage shadowed, plain;
    std::string err;
    ASSERT_TRUE(engine::readPng(on, shadowed, err)) << err;
    ASSERT_TRUE(engine::readPng(off, plain, err)) << err;
    ASSERT_EQ(shadowed.width, plain.width);
    ASSERT_EQ(shadowed.height, plain.height);

    // Round the car (the middle of the lower half, clear of the side buttons): pixels that the map
    // darkens well below the same ground lit in the picture without it. Only a shadow does that;
    // the car itself and the road beside it look the same in both.
    auto light = [](const engine::RgbaImage& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        return p[0] + p[1] + p[2];
    };
    int darker = 0, kept = 0;
    for (int y = 330; y < 640; y += 2)
        for (int x = 380; x < 900; x += 2) {
            const int s = light(shadowed, x, y), l = light(plain, x, y);
            if (s < l * 8 / 10 && l - s > 30) {
                ++darker;
                kept += s > l * 2 / 10;   // the ambient light stays in the shadow
            }
        }
    EXPECT_GT(darker, 150) << "no shadow round the car";
    EXPECT_GT(kept, darker * 9 / 10) << "the shadow is black";
    // The road left of the car, in the sun in both: no speckles of a surface shadowing itself.
    double apartSum = 0;
    int n = 0;
    for (int y = 545; y < 585; y += 2)
        for (int x = 380; x < 500; x += 2, ++n) apartSum += std::abs(light(shadowed, x, y) - light(plain, x, y));
    EXPECT_LT(apartSum / n, 10.0) << "the lit road changed with the shadow map";
}
