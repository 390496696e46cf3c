// Parts of the window app that need no window: frame statistics, the window's own options, PNG files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/frame_stats.hpp"
#include "app/window/window_app.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/texture.hpp"
#include "tests/window/window_test_support.hpp"

using app::FrameStats;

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
    app::WindowOptions w;
    std::vector<std::string> rest;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "skyramp-window");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    Parsed p;
    std::string err;
    p.ok = app::parseWindowOptions(argc, argv.data(), p.w, err);
    for (int i = 1; i < argc; ++i) p.rest.emplace_back(argv[size_t(i)]);
    return p;
}

} // namespace

TEST(WindowOptions, TakesItsOwnAndLeavesTheRest) {
    const Parsed a = parse({"--demo", "--seed", "3"});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.w.demoObjects, 40);
    EXPECT_EQ(a.rest, (std::vector<std::string>{"--seed", "3"}));

    const Parsed b = parse({"--demo", "500", "--demo-cubes", "--bench-frames=60", "--first-frame", "--headless"});
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.w.demoObjects, 500);
    EXPECT_TRUE(b.w.demoCubes);
    EXPECT_EQ(b.w.benchFrames, 60);
    EXPECT_TRUE(b.w.reportFirstFrame);
    EXPECT_EQ(b.rest, (std::vector<std::string>{"--headless"}));

    const Parsed c = parse({"--demo=12", "--scene", "Demo"});
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.w.demoObjects, 12);
    EXPECT_EQ(c.rest, (std::vector<std::string>{"--scene", "Demo"}));

    for (auto bad : {std::vector<std::string>{"--demo=x"}, {"--bench-frames", "0"}, {"--bench-frames"},
                     {"--demo=-3"}})
        EXPECT_FALSE(parse(bad).ok) << bad[0];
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
