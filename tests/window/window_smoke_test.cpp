// The game window end to end: the built program on a virtual X display and on SDL's offscreen driver,
// driven by automation, its screenshot checked; the clean end on SIGTERM; the message without a display;
// and pausing when the window loses focus.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/host/host.hpp"
#include "app/window/demo_scene.hpp"
#include "app/window/window_app.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/prefs/preference_store.hpp"
#include "tests/window/window_test_support.hpp"

using namespace engine;
using namespace window_test;

namespace {

int luminance(const uint8_t* p) { return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100; }

// What the demo's first seconds must look like (its layout is 1280 × 720 reference pixels and the
// window is that size).
void checkDemoPicture(const std::string& file) {
    RgbaImage img;
    std::string err;
    ASSERT_TRUE(readPng(file, img, err)) << err;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);

    std::set<int> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const uint8_t* p = img.at(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 100u) << "the picture is nearly uniform";

    using L = app::DemoLayout;
    auto count = [&](int x0, int y0, int w, int h, auto pred) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += pred(img.at(x, y));
        return n;
    };
    // The title: yellow letters with a dark outline, over the sky.
    const int yellow = count(L::titleX, L::titleY, L::titleW, L::titleH,
                             [](const uint8_t* p) { return p[0] > 200 && p[1] > 160 && p[2] < 120; });
    const int outline = count(L::titleX, L::titleY, L::titleW, L::titleH, [](const uint8_t* p) { return luminance(p) < 60; });
    EXPECT_GT(yellow, 3000);
    EXPECT_GT(outline, 1000);
    // The button: a dark label on a light panel.
    const int label = count(L::buttonX, L::buttonY, L::buttonW, L::buttonH, [](const uint8_t* p) { return luminance(p) < 50; });
    const int panel = count(L::buttonX, L::buttonY, L::buttonW, L::buttonH, [](const uint8_t* p) { return luminance(p) > 200; });
    EXPECT_GT(label, 1500);
    EXPECT_GT(panel, 10000);
    // In the middle of the view, the red crate on the track.
    const int crate = count(560, 280, 160, 120, [](const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; });
    EXPECT_GT(crate, 2000);
    // Below the horizon, the ground (green), above it the sky (blue).
    EXPECT_GT(img.at(100, 650)[1], img.at(100, 650)[2]);
    EXPECT_GT(img.at(640, 170)[2], img.at(640, 170)[0]);
}

void smoke(const std::vector<std::string>& launcher, std::map<std::string, std::string> env) {
    TempDir dir("smoke");
    const std::string shot = dir.file("shot.png"), script = dir.file("script.jsonl");
    writeFile(script, "{\"cmd\":\"frames\",\"count\":40}\n"
                      "{\"cmd\":\"window\"}\n"
                      "{\"cmd\":\"screenshot\",\"file\":\"" + shot + "\"}\n"
                      "{\"cmd\":\"screenshot\"}\n"
                      "{\"cmd\":\"quit\"}\n");
    std::vector<std::string> argv = launcher;
    // Offline, the game's extra-track notice (the pack is not built into this test's folders) stays
    // hidden, so the picture is the demo's.
    for (const char* a : {"--demo", "40", "--set", "device.online=false", "--automation"}) argv.emplace_back(a);
    argv.push_back(script);
    argv.push_back("--data-dir");
    argv.push_back(dir.path());
    const RunResult r = run(argv, env);
    ASSERT_FALSE(r.timedOut) << r.err;
    // A machine without any GL driver cannot show the window at all (the in-process tests skip too).
    if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
        GTEST_SKIP() << "no GL driver here: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One answer per command, in order.
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 5u) << r.out << r.err;
    EXPECT_NE(lines[0].find("\"ok\":true"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"gl\":\"OpenGL ES 3.0"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"width\":1280"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"ok\":false"), std::string::npos) << lines[3];   // no file given
    checkDemoPicture(shot);
}

} // namespace

TEST(WindowSmoke, DemoUnderXvfb) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth); the X11 smoke test needs it";
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "x11";
    smoke({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", windowExe()}, env);
}

TEST(WindowSmoke, DemoOnTheOffscreenDriver) {
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["DISPLAY"] = "";
    smoke({windowExe()}, env);
}

TEST(WindowSmoke, WithoutADisplayItSaysWhatToRun) {
    TempDir dir("nodisplay");
    auto env = childEnv();
    env["DISPLAY"] = "";
    env["WAYLAND_DISPLAY"] = "";
    env["SDL_VIDEODRIVER"] = "";
    const RunResult r = run({windowExe(), "--data-dir", dir.path()}, env, 30);
    EXPECT_EQ(r.exitCode, app::kUsageExitCode);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run -a"), std::string::npos) << r.err;
}

// The headless game needs no display: SDL's video is never asked for.
TEST(WindowSmoke, TheHeadlessGameNeedsNoDisplay) {
    TempDir dir("headless");
    window_test::writeFile(dir.file("quit.jsonl"), "{\"cmd\":\"scene\"}\n{\"cmd\":\"quit\"}\n");
    auto env = childEnv();
    env["DISPLAY"] = "";
    env["WAYLAND_DISPLAY"] = "";
    env["SDL_VIDEODRIVER"] = "no-such-driver";
    const RunResult r = run({windowExe(), "--headless", "--automation", dir.file("quit.jsonl"), "--data-dir", dir.path()}, env, 60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto lines = window_test::linesOf(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(lines[0].find("\"ok\":true"), std::string::npos) << lines[0];
}

TEST(WindowSmoke, SigtermEndsTheRunCleanly) {
    TempDir dir("sigterm");
    auto env = childEnv();
    env["SDL_VIDEODRIVER"] = "offscreen";
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const std::string exe = windowExe();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        execl(exe.c_str(), exe.c_str(), "--demo", "5", "--first-frame", "--data-dir", dir.path().c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Wait for the first frame, then ask it to stop.
    std::string printed;
    char buf[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (printed.find("first-frame-ns") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            printed.append(buf, size_t(n));
        }
    }
    ASSERT_NE(printed.find("first-frame-ns"), std::string::npos);
    kill(pid, SIGTERM);
    std::string errText;
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) errText.append(buf, size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    close(err[0]);
    ASSERT_TRUE(WIFEXITED(status)) << errText;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errText;
    EXPECT_NE(errText.find("quit handlers ran and the store was saved"), std::string::npos) << errText;
}

namespace {

// Remembers what it was told about the application pausing.
class PauseProbe final : public Behaviour {
public:
    std::vector<bool> calls;
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

// The window without a display, on ES 3.0 as a phone has it, and no sound device.
void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace

TEST(WindowApp, LosingFocusPausesTheGameAndDucksTheSound) {
    useOffscreenDrivers();
    TempDir dir("focus");
    app::HostOptions options;
    options.dataDir = dir.path();
    app::WindowOptions w;
    w.demoObjects = 0;
    app::WindowApp window(options, w);
    std::string err;
    if (!window.open(err)) GTEST_SKIP() << "no GL context here: " << err;
    auto* probe = GameObject::create("Probe")->addComponent<PauseProbe>();
    window.frame(1.0f / 60);
    SdlAudioOutput* out = sdlAudio();
    ASSERT_NE(out, nullptr);
    EXPECT_FLOAT_EQ(out->duck(), 1.0f);

    window.setFocus(false);
    EXPECT_TRUE(window.paused());
    EXPECT_EQ(probe->calls, std::vector<bool>{true});
    EXPECT_FLOAT_EQ(out->duck(), 0.0f);   // window.backgroundVolume
    const int64_t frames = Time::frameCount();
    window.frame(1.0f / 60);
    window.frame(1.0f / 60);
    EXPECT_EQ(Time::frameCount(), frames);   // nothing moves while away

    window.setFocus(true);
    EXPECT_FALSE(window.paused());
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(out->duck(), 1.0f);
    window.frame(1.0f / 60);
    EXPECT_EQ(Time::frameCount(), frames + 1);
    window.close();
}

TEST(WindowApp, MinimisingPausesUntilRestoredWhateverTheFocus) {
    useOffscreenDrivers();
    TempDir dir("minimise");
    app::HostOptions options;
    options.dataDir = dir.path();
    options.overrides = {"window.pauseOnFocusLoss=false"};
    app::WindowApp window(options);
    std::string err;
    if (!window.open(err)) GTEST_SKIP() << "no GL context here: " << err;
    auto* probe = GameObject::create("Probe")->addComponent<PauseProbe>();
    window.frame(1.0f / 60);
    SdlAudioOutput* out = sdlAudio();
    ASSERT_NE(out, nullptr);

    window.setFocus(false);   // focus loss alone does not pause here
    EXPECT_FALSE(window.paused());
    window.setMinimised(true);
    EXPECT_TRUE(window.paused());
    EXPECT_FLOAT_EQ(out->duck(), 0.0f);
    const int64_t frames = Time::frameCount();
    window.frame(1.0f / 60);
    EXPECT_EQ(Time::frameCount(), frames);
    window.setMinimised(false);
    EXPECT_FALSE(window.paused());
    EXPECT_FLOAT_EQ(out->duck(), 1.0f);
    EXPECT_EQ(probe->calls, (std::vector<bool>{true, false}));
    window.close();
    engine::Settings::current().resetToDefaults();
}

// The last windowed size and the full-screen choice come back in the next run; a file that does not
// read as settings is ignored with a warning, and the window opens as usual.
TEST(WindowApp, TheLastWindowSizeAndFullScreenAreKept) {
    useOffscreenDrivers();
    TempDir dir("remember");
    app::HostOptions options;
    options.dataDir = dir.path();
    const std::string file = dir.file("window.json");
    window_test::writeFile(file, R"({"screen.width": 900, "screen.height": 500, "window.fullscreen": false})");
    {
        app::WindowApp window(options);
        std::string err;
        if (!window.open(err)) GTEST_SKIP() << "no GL context here: " << err;
        int w = 0, h = 0;
        window.renderSize(w, h);
        EXPECT_EQ(w, 900);
        EXPECT_EQ(h, 500);
        ASSERT_TRUE(engine::Settings::current().set("window.fullscreen", engine::Value(true), err)) << err;
        window.frame(1.0f / 60);
        window.close();
    }
    const std::string kept = window_test::readFile(file);
    EXPECT_NE(kept.find("\"screen.width\": 900"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\"screen.height\": 500"), std::string::npos) << kept;
    EXPECT_NE(kept.find("\"window.fullscreen\": true"), std::string::npos) << kept;
    engine::Settings::current().resetToDefaults();

    // The command line wins over the remembered size.
    options.overrides = {"screen.width=1000"};
    {
        app::WindowApp window(options);
        std::string err;
        ASSERT_TRUE(window.open(err)) << err;
        EXPECT_TRUE(engine::Settings::current().getBool("window.fullscreen"));
        EXPECT_EQ(engine::Settings::current().getInt("screen.width"), 1000);
        EXPECT_EQ(engine::Settings::current().getInt("screen.height"), 500);
        window.close();
    }
    engine::Settings::current().resetToDefaults();

    options.overrides.clear();
    window_test::writeFile(file, R"({"screen.width": "wide"})");
    {
        app::WindowApp window(options);
        std::string err;
        ASSERT_TRUE(window.open(err)) << err;
        int w = 0, h = 0;
        window.renderSize(w, h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        window.close();
    }
    engine::Settings::current().resetToDefaults();
}

TEST(WindowApp, AResolutionTheGameAsksForScalesTheFrame) {
    useOffscreenDrivers();
    TempDir dir("scale");
    app::HostOptions options;
    options.dataDir = dir.path();
    app::WindowOptions w;
    w.demoObjects = 0;
    app::WindowApp window(options, w);
    std::string err;
    if (!window.open(err)) GTEST_SKIP() << "no GL context here: " << err;
    int rw = 0, rh = 0;
    window.renderSize(rw, rh);
    EXPECT_EQ(rw, 1280);
    EXPECT_EQ(rh, 720);
    ASSERT_TRUE(Device::setResolution(640, 360, true));
    window.frame(1.0f / 60);
    window.renderSize(rw, rh);
    EXPECT_EQ(rw, 640);
    EXPECT_EQ(rh, 360);
    // What is shown keeps the window's size.
    RgbaImage img;
    ASSERT_TRUE(window.capture(img));
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    window.close();
}

// The auto quality starts at the level measured in an earlier run (kept in the preference store), a
// software rasteriser at no more than medium; a level the player set wins; nothing stored, or
// nonsense, starts at medium and measures.
TEST(WindowApp, TheMeasuredQualityIsKeptAndThePlayersOwnChoiceWins) {
    useOffscreenDrivers();
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);   // the cap at medium is the software rasteriser's
    struct Case {
        int stored;                  // MeasuredQuality before the run
        const char* setting;         // render.quality on the command line, or null
        const char* expected;
        bool measures;
    };
    const Case cases[] = {
        {0, nullptr, "medium", true}, {1, nullptr, "low", false}, {3, nullptr, "medium", false},
        {1, "high", "high", false},   {0, "low", "low", false},   {9, nullptr, "medium", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", setting " + (c.setting ? c.setting : "none"));
        TempDir dir("quality");
        app::HostOptions options;
        options.dataDir = dir.path();
        {
            std::string err;
            auto store = engine::PreferenceStore::openExclusive(dir.file("prefs.db"), err);
            ASSERT_TRUE(store) << err;
            store->setInt("MeasuredQuality", c.stored);
            ASSERT_TRUE(store->commit());
        }
        if (c.setting) options.overrides = {std::string("render.quality=") + c.setting};
        app::WindowApp window(options);
        std::string err;
        if (!window.open(err)) GTEST_SKIP() << "no GL context here: " << err;
        EXPECT_STREQ(window.quality(), c.expected);
        EXPECT_EQ(window.measuringQuality(), c.measures);
        window.close();
        engine::Settings::current().resetToDefaults();
    }
}
