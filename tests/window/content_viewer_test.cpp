// `--view PATH`: the content viewer opens a level read from the track pack, draws it, drives the bot on
// demand, and refuses a path that names no content.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "app/host/options.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "tests/window/window_test_support.hpp"

using namespace window_test;
using json = nlohmann::json;

namespace {

// The viewer on `path` under Xvfb, driven by the automation `script`: the run and its answers' lines;
// `skip` says why this machine cannot run it (the test then skips).
struct ViewerRun {
    RunResult run;
    std::vector<std::string> lines;
    std::string skip;
};
ViewerRun viewerRun(TempDir& dir, const std::string& path, const std::string& script) {
    const std::string file = dir.file("script.jsonl");
    writeFile(file, script);
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    ViewerRun v;
    v.run = run({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", windowExe(), "--view", path, "--automation", file,
                 "--data-dir", dir.path()},
                env, 240);
    EXPECT_FALSE(v.run.timedOut) << v.run.err;
    if (v.run.exitCode == app::kUsageExitCode && v.run.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        v.skip = "no GL driver here: " + v.run.err;
    else
        EXPECT_EQ(v.run.exitCode, 0) << v.run.err;
    v.lines = linesOf(v.run.out);
    return v;
}

} // namespace

TEST(ContentViewer, ShowsAPackLevelAndDrivesTheBot) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    TempDir dir("viewer");
    const std::string shot = dir.file("view.png");
    const ViewerRun v = viewerRun(dir, "Levels/Jungle/20",
                                                     "{\"cmd\":\"frames\",\"count\":20}\n"
                                                     "{\"cmd\":\"screenshot\",\"file\":\"" + shot + "\"}\n"
                                                     "{\"cmd\":\"viewer\",\"action\":\"bot\"}\n"
                                                     "{\"cmd\":\"frames\",\"count\":60}\n"
                                                     "{\"cmd\":\"viewer\"}\n"
                                                     "{\"cmd\":\"quit\"}\n");
    if (!v.skip.empty()) GTEST_SKIP() << v.skip;
    const std::vector<std::string>& lines = v.lines;
    ASSERT_EQ(lines.size(), 6u) << v.run.out << v.run.err;
    EXPECT_NE(lines[1].find("\"width\":1280"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"bot\":true"), std::string::npos) << lines[2];
    EXPECT_NE(lines[4].find("\"following\":true"), std::string::npos) << lines[4];

    engine::RgbaImage img;
    std::string err;
    ASSERT_TRUE(engine::readPng(shot, img, err)) << err;
    ASSERT_EQ(img.width, 1280);
    // Not blank: many distinct colours, and the middle band (the level, below the help line) is not one colour.
    std::set<uint32_t> colours;
    int skyish = 0, samples = 0;
    for (int y = 100; y < img.height; y += 7)
        for (int x = 0; x < img.width; x += 7) {
            const uint8_t* p = img.at(x, y);
            colours.insert(uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3));
            ++samples;
            if (p[2] > p[1] && p[2] > p[0]) ++skyish;
        }
    EXPECT_GT(colours.size(), 50u);
    // The camera looks down the track from behind the start: most of the frame is level, not sky.
    EXPECT_LT(skyish, samples * 3 / 4);
}

TEST(ContentViewer, AVehicleShownAloneStandsOnAFloor) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
    TempDir dir("viewer-vehicle");
    // Three seconds: long enough for a car with nothing under it to fall far out of the picture.
    const ViewerRun v =
        viewerRun(dir, "Vehicles/3",
                  "{\"cmd\":\"frames\",\"count\":2}\n"
                  "{\"cmd\":\"get\",\"path\":\"Content/Vehicle 3\"}\n"
                  "{\"cmd\":\"frames\",\"count\":180}\n"
                  "{\"cmd\":\"get\",\"path\":\"Content/Vehicle 3\"}\n"
                  "{\"cmd\":\"get\",\"component\":\"VehicleController\",\"field\":\"isGrounded\"}\n"
                  "{\"cmd\":\"quit\"}\n");
    if (!v.skip.empty()) GTEST_SKIP() << v.skip;
    const std::vector<std::string>& lines = v.lines;
    ASSERT_EQ(lines.size(), 6u) << v.run.out << v.run.err;
    const json first = json::parse(lines[1], nullptr, false), later = json::parse(lines[3], nullptr, false);
    ASSERT_TRUE(first.contains("position") && later.contains("position")) << lines[1] << "\n" << lines[3];
    EXPECT_NEAR(later["position"][1].get<double>(), first["position"][1].get<double>(), 0.5) << "it fell";
    EXPECT_NE(lines[4].find("\"value\":true"), std::string::npos) << "on its wheels: " << lines[4];
}

TEST(ContentViewer, AnUnknownPathIsRefused) {
    TempDir dir("viewer-unknown");
    auto env = childEnv();
    const bool xvfb = haveXvfbRun();
    std::vector<std::string> argv;
    if (xvfb) argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    else env["SDL_VIDEODRIVER"] = "offscreen";
    for (const std::string& a : {windowExe(), std::string("--view"), std::string("NoSuchPath"), std::string("--data-dir"), dir.path()})
        argv.push_back(a);
    const RunResult r = run(argv, env, 120);
    ASSERT_FALSE(r.timedOut) << r.err;
    if (r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.exitCode, app::kUsageExitCode) << r.err;
    EXPECT_NE(r.err.find("no content \"NoSuchPath\""), std::string::npos) << r.err;

    const RunResult h = run({windowExe(), "--headless", "--view", "Levels/Jungle/20"}, childEnv(), 30);
    EXPECT_EQ(h.exitCode, app::kUsageExitCode) << h.err;
    EXPECT_NE(h.err.find("--view"), std::string::npos) << h.err;
}
