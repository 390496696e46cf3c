// Parts of the window app that need no window: frame statistics, the command line, PNG files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/frame_stats.hpp"
#include "app/window/window_app.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/texture.hpp"
#include "tests/window/window_test_support.hpp"

using app::FrameStats;

// The window tests here open GL contexts in this process. Walking the software driver's dynamic
// thread-local blocks can crash the leak checker's tracer at exit, so thread-local storage is left
// unscanned, as in the render tests (the suppressions in window_test_support.cpp cover the rest).
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

TEST(FrameStats, PercentilesOfKnownFrames) {
    FrameStats s(100);
    EXPECT_EQ(s.fps(), 0.0);
    EXPECT_EQ(s.p50Ms(), 0.0);
    // 98 frames of 10 ms and two slow ones of 50 ms.
    for (int i = 0; i < 98; ++i) s.add(0.010);
    s.add(0.050);
    s.add(0.050);
    EXPECT_NEAR(s.p50Ms(), 10.0, 1e-9);
    EXPECT_NEAR(s.p99Ms(), 50.0, 1e-9);
    // The newest second: two 50 ms frames and 90 of 10 ms.
    EXPECT_NEAR(s.fps(), 92.0, 0.5);
}

TEST(FrameStats, KeepsOnlyTheNewestFrames) {
    FrameStats s(10);
    for (int i = 0; i < 10; ++i) s.add(0.1);
    for (int i = 0; i < 10; ++i) s.add(0.004);   // the slow frames roll out
    EXPECT_EQ(s.count(), 10u);
    EXPECT_NEAR(s.p99Ms(), 4.0, 1e-9);
    EXPECT_NEAR(s.fps(), 250.0, 1e-6);
    s.add(-1.0);   // nonsense is ignored
    EXPECT_EQ(s.count(), 10u);
}

namespace {

struct Parsed {
    bool ok;
    app::HostOptions o;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "skyramp");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    Parsed p;
    p.ok = app::parseOptions(int(argv.size()), argv.data(), p.o, p.err);
    return p;
}

} // namespace

// One command line for the host's and the window's options alike.
TEST(Options, HostAndWindowOptionsTogether) {
    const Parsed a = parse({"--demo", "--seed", "3"});
    ASSERT_TRUE(a.ok) << a.err;
    EXPECT_EQ(a.o.window.demoObjects, 40);
    EXPECT_EQ(a.o.seed, 3u);
    EXPECT_FALSE(a.o.dataDirGiven);

    const Parsed b = parse({"--demo", "500", "--demo-cubes", "--bench-frames=60", "--first-frame", "--set",
                            "debug.mode=2", "--data-dir", "/tmp/x"});
    ASSERT_TRUE(b.ok) << b.err;
    EXPECT_EQ(b.o.window.demoObjects, 500);
    EXPECT_TRUE(b.o.window.demoCubes);
    EXPECT_EQ(b.o.window.benchFrames, 60);
    EXPECT_TRUE(b.o.window.reportFirstFrame);
    EXPECT_EQ(b.o.overrides, std::vector<std::string>{"debug.mode=2"});
    EXPECT_TRUE(b.o.dataDirGiven);
    EXPECT_EQ(b.o.dataDir, "/tmp/x");

    const Parsed c = parse({"--demo=12", "--scene", "Demo", "--quit-after-first-frame", "--version"});
    ASSERT_TRUE(c.ok) << c.err;
    EXPECT_EQ(c.o.window.demoObjects, 12);
    EXPECT_EQ(c.o.scene, "Demo");
    EXPECT_TRUE(c.o.window.quitAfterFirstFrame);
    EXPECT_TRUE(c.o.version);

    const Parsed d = parse({"--headless", "--automation", "-"});
    ASSERT_TRUE(d.ok) << d.err;
    EXPECT_TRUE(d.o.headless);
}

TEST(Options, RefusedCommandLinesNameTheOption) {
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--demo=x"}, "--demo"},
        {{"--demo=-3"}, "--demo"},
        {{"--bench-frames", "0"}, "--bench-frames"},
        {{"--bench-frames", "ten"}, "--bench-frames"},
        {{"--bench-frames"}, "--bench-frames"},
        {{"--first-frame=1"}, "--first-frame"},
        {{"--version=2"}, "--version"},
        {{"--headless", "--bench-frames", "10"}, "--headless"},
        {{"--headless", "--first-frame"}, "--headless"},
        {{"--headless", "--demo"}, "--headless"},
        {{"--headless", "--view", "Vehicles/3"}, "--headless"},
        {{"--bench-frames", "10", "--automation", "-"}, "--automation"},
        {{"--window"}, "--window"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_NE(p.err.find(c.named), std::string::npos) << p.err;
    }
}

TEST(Options, TheHelpListsEveryOption) {
    const std::string help = app::usageText("skyramp");
    for (const char* name : {"--headless", "--view", "--automation", "--bench-frames", "--first-frame",
                             "--quit-after-first-frame", "--demo", "--demo-cubes", "--data-dir", "--seed", "--dt",
                             "--settings", "--set", "--scene", "--help", "--version"})
        EXPECT_TRUE(help.find("\n  " + std::string(name) + " ") != std::string::npos ||
                    help.find("\n  " + std::string(name) + "\n") != std::string::npos)
            << name;
}

// ---- pictures ------------------------------------------------------------------------------------

TEST(Png, PicturesGoTopFirstAndTexturesBottomFirst) {
    window_test::TempDir dir("png");
    engine::RgbaImage img;
    img.width = 3;
    img.height = 2;
    // Top row red, bottom row blue.
    img.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::string err;
    ASSERT_TRUE(engine::writePng(dir.file("a.png"), img, err)) << err;
    engine::RgbaImage back;
    ASSERT_TRUE(engine::readPng(dir.file("a.png"), back, err)) << err;
    EXPECT_EQ(back.pixels, img.pixels);
    auto tex = engine::loadPngTexture(dir.file("a.png"), err);
    ASSERT_TRUE(tex) << err;
    EXPECT_EQ(tex->getPixel(0, 0), engine::Color(0, 0, 1, 1));   // row 0: the bottom
    EXPECT_EQ(tex->getPixel(2, 1), engine::Color(1, 0, 0, 1));
}

TEST(Png, BadFilesAndPicturesAreRefused) {
    window_test::TempDir dir("png");
    window_test::writeFile(dir.file("bad.png"), "not a png");
    engine::RgbaImage img;
    std::string err;
    EXPECT_FALSE(engine::readPng(dir.file("bad.png"), img, err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(engine::loadPngTexture(dir.file("missing.png"), err));
    img.width = 2;
    img.height = 2;
    img.pixels.assign(3, 0);   // too few bytes for its size
    EXPECT_FALSE(engine::writePng(dir.file("x.png"), img, err));
    EXPECT_FALSE(engine::writePng(dir.path() + "/no/such/dir/x.png", engine::RgbaImage{1, 1, {0, 0, 0, 255}}, err));
}
