#include "app/window/window_app.hpp"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <glm/geometric.hpp>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/host/automation.hpp"
#include "app/host/host.hpp"
#include "app/host/startup_timeline.hpp"
#include "app/window/content_viewer.hpp"
#include "app/window/demo_scene.hpp"
#include "app/window/frame_stats.hpp"
#include "app/window/game_window.hpp"
#include "app/window/window_input.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/sdl/sdl_audio.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/desktop/crash_report.hpp"
#include "engine/platform/desktop/desktop_services.hpp"
#include "engine/platform/desktop/meminfo.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/quality_probe.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/bootstrap.hpp"
#include "game/common/scene_names.hpp"
#include "game/progress/data_storage.hpp"
#include "game/gameplay/cutscene_behaviours.hpp"

namespace app {

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

void defineWindowSettings() {
    static bool done = false;
    if (done) return;
    done = true;
    Settings& s = Settings::current();
    s.define("window.fullscreen", Value(false), "fill the screen (F11 toggles)");
    s.define("window.vsync", Value(true), "wait for the display's refresh before showing a frame");
    s.define("window.pauseOnFocusLoss", Value(true), "stop the game while the window is in the background");
    s.define("window.backgroundVolume", Value(0.0), "sound level while the window is in the background (0..1)");
    s.define("window.showStats", Value(false), "draw frame statistics over the game (F3 toggles)");
    s.define("window.screenshotDir", Value(std::string()), "where F12 saves screenshots (default <data>/screenshots)");
    s.define("render.measureQuality", Value(std::string("play")),
             "when an auto render.quality is measured: play (not in automated or measured runs), always, off");
    Device::defineSettings();
    desktop::DesktopServices::defineSettings();
}

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Loads Mesa's software driver on a worker, if it is where Debian-style systems keep it (beside the
// SDL library, in dri/). Where it is not, the window simply loads its driver itself.
// The player's car, as the bot command finds it: the first object tagged "Player" that drives.
GameObject* playerVehicle() {
    for (GameObject* g : GameObject::findGameObjectsWithTag("Player"))
        if (g->getComponent<VehicleController>()) return g;
    return nullptr;
}

void preloadGlDriver() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&SDL_Init), &info) || !info.dli_fname) return;
    const std::filesystem::path driver = std::filesystem::path(info.dli_fname).parent_path() / "dri" / "swrast_dri.so";
    std::error_code ec;
    if (!std::filesystem::exists(driver, ec)) return;
    std::thread([path = driver.string()] {
        // Kept loaded: the GL library takes it up when the window opens.
        dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        startup::mark("gl driver loaded");
    }).detach();
}

} // namespace

struct WindowApp::Parts {
    std::unique_ptr<GameHost> host;
    GameWindow window;
    GlesRenderer renderer;
    WindowInput input;
    FrameStats stats;
    desktop::DesktopServices services;
    std::unique_ptr<Automation> automation;
    std::unique_ptr<ContentViewer> viewer;   // --view
    Clock::time_point lastPresent{};
    bool presentedOnce = false;
    int settingsListener = 0;
    bool settingsDirty = true;
    int drawW = 0, drawH = 0, renderW = 0, renderH = 0;
    bool audioTried = false;
    bool offscreen = false;   // SDL's offscreen driver: presenting shows nothing and waits for nothing
    size_t resolutionsSeen = 0;
    Vec2 renderScale{1.0f};
    std::unique_ptr<QualityProbe> probe;   // timing the first seconds of gameplay, until it decides
};

namespace {
// The preference key of the measured quality: 0 not measured, else 1 + the level (low, medium, high).
constexpr const char* kMeasuredQualityKey = "MeasuredQuality";
} // namespace

WindowApp::WindowApp(HostOptions options)
    : options_(std::move(options)), window_(options_.window), parts_(std::make_unique<Parts>()) {
    defineWindowSettings();
}

WindowApp::WindowApp(HostOptions options, const WindowOptions& window) : WindowApp(std::move(options)) {
    options_.window = window;
    window_ = window;
}

WindowApp::~WindowApp() { close(); }

GameHost& WindowApp::host() { return *parts_->host; }
const FrameStats& WindowApp::stats() const { return parts_->stats; }

void WindowApp::renderSize(int& w, int& h) const {
    w = parts_->renderW;
    h = parts_->renderH;
}

bool WindowApp::open(std::string& err) {
    Parts& p = *parts_;
    // Crash reports from the very start; the data folder is known from the command line.
    std::string crashErr;
    if (!desktop::CrashReporter::install(options_.dataDir, crashErr)) Log::warning("crash reports are off: " + crashErr);
    // Sounds are made on a worker while the rest starts.
    synth::registerSynthClips();
    synth::prewarm();
    // So is the software GL driver's code loaded: most of the window's start is the dynamic loader
    // binding that driver, and nothing else needs this thread meanwhile.
    preloadGlDriver();

    loadRememberedWindow();
    startup::mark("prewarm");
    p.host = std::make_unique<GameHost>(options_);
    // The window and the GL context open while the host's bootstrap is still to run: the bootstrap
    // waits for the music made on the worker, and the context's start overlaps that.
    const bool started = p.host->start(err, [&](std::string& e) {
        Settings& s = Settings::current();
        WindowConfig cfg;
        cfg.width = s.getInt("screen.width", 1280);
        cfg.height = s.getInt("screen.height", 720);
        // A size no screen has (a hand-edited file, a typo on the command line) opens the default window.
        if (cfg.width < 160 || cfg.width > 16384 || cfg.height < 120 || cfg.height > 16384) {
            Log::warning("window: " + std::to_string(cfg.width) + "x" + std::to_string(cfg.height) +
                         " is not a window size; opening at 1280x720");
            cfg.width = 1280;
            cfg.height = 720;
        }
        windowedW_ = cfg.width;
        windowedH_ = cfg.height;
        cfg.fullscreen = s.getBool("window.fullscreen");
        cfg.vsync = window_.benchFrames > 0 ? false : s.getBool("window.vsync", true);
        if (!p.window.open(cfg, e)) return false;
        startup::mark("window");
        if (!p.renderer.init(e)) return false;
        startup::mark("renderer");
        return true;
    });
    if (!started) return false;
    startup::mark("host");
    startQualityMeasure();
    Engine& eng = p.host->engine();
    p.services.start(options_.dataDir);
    Settings& s = Settings::current();
    Log::info("window: " + p.window.videoDriver() + ", " + p.renderer.describe());
    p.offscreen = p.window.videoDriver() == "offscreen";
    p.settingsListener = s.addListener([this](const std::string& key) {
        if (key.rfind("window.", 0) == 0) parts_->settingsDirty = true;
    });

    if (window_.demoObjects >= 0) {
        registerDemoScene(window_.demoObjects, window_.demoCubes);
        SceneManager::loadScene(kDemoScene);
        p.host->frame();   // the switch happens at the end of this frame
    }
    if (!options_.view.empty()) {
        p.viewer = std::make_unique<ContentViewer>();
        if (!p.viewer->prepare(options_.view, err)) return false;
        SceneManager::loadScene(kViewerScene);
        p.host->frame();
    }

    // The back key's per-frame flag is cleared by the device's own end-of-frame hook: make sure it
    // exists first, so input read in ours lasts into the next frame.
    (void)Device::backKeyDown();
    hook_ = eng.addHook(Phase::EndOfFrame, [this] { onEndOfFrame(); });
    open_ = true;
    applySettings();
    present(false);
    return true;
}

void WindowApp::close() {
    if (!parts_ || !parts_->host) return;
    Parts& p = *parts_;
    if (open_) {
        saveRememberedWindow();
        p.host->engine().removeHook(hook_);
        Settings::current().removeListener(p.settingsListener);
        open_ = false;
    }
    const bool wasRunning = !p.host->isShutDown();
    p.host->shutdown();
    if (Mixer* m = Mixer::find()) m->setBackend(nullptr);
    if (wasRunning) Log::info("window: closed; quit handlers ran and the store was saved");
}

void WindowApp::setFocus(bool focused) {
    focused_ = focused;
    updatePause();
}

void WindowApp::setMinimised(bool minimised) {
    minimised_ = minimised;
    updatePause();
}

void WindowApp::updatePause() {
    const bool pause = minimised_ || (!focused_ && Settings::current().getBool("window.pauseOnFocusLoss", true));
    if (pause == paused_) return;
    paused_ = pause;
    parts_->input.releaseAll();
    const float background = float(Settings::current().getNumber("window.backgroundVolume", 0.0));
    if (SdlAudioOutput* out = sdlAudio()) out->setDuck(paused_ ? background : 1.0f);
    Log::info(paused_ ? (minimised_ ? "window: minimised; the game waits" : "window: in the background; the game waits")
                      : "window: back in front");
    Engine::current().applicationPause(paused_);
    // The time away is not a frame.
    parts_->lastPresent = Clock::now();
}

namespace {
std::filesystem::path rememberedWindowFile(const std::string& dataDir) {
    return std::filesystem::path(dataDir) / "window.json";
}
} // namespace

void WindowApp::loadRememberedWindow() {
    const auto file = rememberedWindowFile(options_.dataDir);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    // Read like a settings file given first: the keys are declared, a wrong kind refuses the whole
    // file, and the command line's files and overrides come after it.
    std::string err;
    if (!Settings::current().loadFile(file.string(), err))
        Log::warning("window: the remembered window size is not used: " + err);
}

void WindowApp::saveRememberedWindow() {
    // Measured runs and demos are not the player's window.
    if (window_.benchFrames > 0 || window_.demoObjects >= 0 || options_.dataDir.empty()) return;
    Parts& p = *parts_;
    if (!p.window.fullscreen()) p.window.windowSize(windowedW_, windowedH_);
    char text[160];
    std::snprintf(text, sizeof text, "{\"screen.width\": %d, \"screen.height\": %d, \"window.fullscreen\": %s}\n",
                  windowedW_, windowedH_, p.window.fullscreen() ? "true" : "false");
    const auto file = rememberedWindowFile(options_.dataDir);
    const auto tmp = file.string() + ".tmp";
    // Written beside and renamed over, so a crash mid-write leaves the previous file.
    if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
        const bool ok = std::fputs(text, f) >= 0;
        if (std::fclose(f) == 0 && ok) {
            std::error_code ec;
            std::filesystem::rename(tmp, file, ec);
            if (!ec) return;
        }
    }
    Log::warning("window: could not keep the window size in " + file.string());
}

void WindowApp::applySettings() {
    Parts& p = *parts_;
    if (!p.settingsDirty) return;
    p.settingsDirty = false;
    Settings& s = Settings::current();
    p.window.setFullscreen(s.getBool("window.fullscreen"));
    if (window_.benchFrames == 0) p.window.setVsync(s.getBool("window.vsync", true));
}

void WindowApp::pumpEvents() {
    Parts& p = *parts_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quitAsked_ = true;
            Application::quit();
            continue;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setMinimised(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                setMinimised(false);
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !p.window.fullscreen()) {
                windowedW_ = e.window.data1;
                windowedH_ = e.window.data2;
            }
            continue;
        case SDL_KEYDOWN:
            if (!e.key.repeat) {
                std::string err;
                if (e.key.keysym.sym == SDLK_F11) {
                    Settings::current().set("window.fullscreen", Value(!p.window.fullscreen()), err);
                    continue;
                }
                if (e.key.keysym.sym == SDLK_F3) {
                    Settings::current().set("window.showStats", Value(!Settings::current().getBool("window.showStats")), err);
                    continue;
                }
                if (e.key.keysym.sym == SDLK_F12) {
                    screenshotAsked_ = true;
                    continue;
                }
            }
            break;
        default: break;
        }
        if (p.viewer && p.viewer->handle(e)) continue;
        p.input.handle(e);
    }
}

void WindowApp::onEndOfFrame() {
    if (!open_) return;
    present(true);
}

void WindowApp::present(bool stepped) {
    Parts& p = *parts_;
    pumpEvents();
    applySettings();
    p.input.update();
    p.services.update(Time::realtimeSinceStartup());
    if (p.viewer) {
        const float since = p.presentedOnce ? std::chrono::duration<float>(Clock::now() - p.lastPresent).count() : 0.0f;
        p.viewer->update(since);
    }

    // Sizes: the window's framebuffer, and what the game asked to render at (a render scale).
    p.window.drawableSize(p.drawW, p.drawH);
    int ww = 0, wh = 0;
    p.window.windowSize(ww, wh);
    p.drawW = std::max(p.drawW, 1);
    p.drawH = std::max(p.drawH, 1);
    Device::reportScreenSize(p.drawW, p.drawH);
    // A resolution the game asks for is a render scale of the screen it asked on, so a window made
    // bigger afterwards keeps the same share of its pixels instead of a fixed, stretched size.
    const auto& asked = PlatformRecord::current().resolutions;
    if (asked.size() != p.resolutionsSeen) {
        p.resolutionsSeen = asked.size();
        p.renderScale = Vec2(std::clamp(float(asked.back().width) / float(p.drawW), 0.1f, 1.0f),
                             std::clamp(float(asked.back().height) / float(p.drawH), 0.1f, 1.0f));
    }
    p.renderW = std::max(1, int(std::lround(float(p.drawW) * p.renderScale.x)));
    p.renderH = std::max(1, int(std::lround(float(p.drawH) * p.renderScale.y)));
    p.host->engine().service<UiScreen>().setSize(p.renderW, p.renderH);
    p.input.setGeometry(ww, wh, p.renderW, p.renderH);

    if (Settings::current().getBool("window.showStats")) {
        const RenderCounters& c = p.renderer.counters();
        char line[160];
        std::snprintf(line, sizeof line, "draw calls %d (ui %d)  objects %d  culled %d  triangles %lld", c.drawCalls,
                      c.uiDrawCalls, c.objects, c.culled, (long long)c.triangles);
        char size[96];
        std::snprintf(size, sizeof size, "%dx%d of %dx%d  %s", p.renderW, p.renderH, p.drawW, p.drawH,
                      paused_ ? "paused" : "");
        p.renderer.setOverlay({p.stats.summary(), line, size, p.renderer.describe()});
    } else if (p.viewer) {
        p.renderer.setOverlay({p.viewer->helpLine()});
    } else {
        p.renderer.setOverlay({});
    }
    p.renderer.render(p.drawW, p.drawH, p.renderW, p.renderH);
    if (!firstFrameShown_) startup::mark("drawn");

    if (screenshotAsked_) {
        screenshotAsked_ = false;
        std::string dir = Settings::current().getString("window.screenshotDir");
        if (dir.empty()) dir = (std::filesystem::path(options_.dataDir) / "screenshots").string();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        char name[64];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(name, sizeof name, "skyramp-%Y%m%d-%H%M%S.png", &tm);
        RgbaImage img;
        std::string err;
        const std::string path = (std::filesystem::path(dir) / name).string();
        if (p.renderer.readPixels(img) && writePng(path, img, err)) Log::info("screenshot: " + path);
        else Log::warning("screenshot failed: " + err);
    }
    if (p.offscreen) p.renderer.finish();
    p.window.present();

    const auto now = Clock::now();
    if (p.presentedOnce && stepped) {
        const double seconds = std::chrono::duration<double>(now - p.lastPresent).count();
        p.stats.add(seconds);
        if (p.probe && SceneManager::activeSceneName() == game::Scenes::kGamePlay && p.probe->add(seconds))
            finishQualityMeasure();
    }
    p.lastPresent = now;
    p.presentedOnce = true;
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        if (window_.reportFirstFrame) {
            const long long shownNs = (long long)monotonicNs();
            startup::mark("shown");
            std::printf("first-frame-ns %lld\n%s\n", shownNs, startup::report().c_str());
            std::fflush(stdout);
        }
    }
    // Sound comes up after the first picture, so the window appears without waiting for the device.
    if (!p.audioTried) {
        p.audioTried = true;
        installSdlAudio();
    }
}

void WindowApp::startQualityMeasure() {
    Parts& p = *parts_;
    // A level measured in an earlier run is the auto quality's; the player's own choice still wins.
    const int stored = game::DataStorage::getInt(kMeasuredQualityKey);
    if (stored >= 1 && stored <= 3) {
        // One measured on a GPU this machine no longer draws with: a software rasteriser stays at medium.
        QualityProbe::Level l = QualityProbe::Level(stored - 1);
        if (p.renderer.softwareRasteriser() && l > QualityProbe::Medium) l = QualityProbe::Medium;
        p.renderer.setMeasuredQuality(qualityName(l));
        return;
    }
    if (stored != 0)
        Log::warning("render.quality: the measured quality " + std::to_string(stored) + " is not one; measuring again");
    const std::string when = Settings::current().getString("render.measureQuality", "play");
    if (when != "play" && when != "always" && when != "off")
        Log::warning("render.measureQuality: \"" + when + "\" is not play, always or off; using play");
    // Automated and measured runs keep the picture they asked for, unless told to measure.
    const bool scripted = window_.benchFrames > 0 || !options_.automation.empty() || window_.demoObjects >= 0 ||
                          !options_.view.empty();
    if (when == "off" || (when != "always" && scripted) || !p.renderer.qualityIsAuto()) return;
    QualityProbe::Level current = QualityProbe::Medium;
    qualityLevel(p.renderer.quality(), current);
    p.probe = std::make_unique<QualityProbe>(current, p.renderer.softwareRasteriser());
}

const char* WindowApp::quality() const { return parts_->renderer.quality(); }
bool WindowApp::measuringQuality() const { return parts_->probe != nullptr; }

void WindowApp::finishQualityMeasure() {
    Parts& p = *parts_;
    const QualityProbe& q = *p.probe;
    const char* level = qualityName(q.level());
    char line[200];
    std::snprintf(line, sizeof line, "render.quality: measured %.1f ms median, %.1f ms for nine frames in ten%s; drawing at %s",
                  q.percentile(0.5) * 1000, q.percentile(0.9) * 1000,
                  p.renderer.softwareRasteriser() ? " (software rasteriser)" : "", level);
    Log::info(line);
    game::DataStorage::setInt(kMeasuredQualityKey, int(q.level()) + 1);
    p.renderer.setMeasuredQuality(level);
    p.probe.reset();
}

void WindowApp::frame(float dt) {
    if (!open_) return;
    if (paused_) {
        // Nothing moves; the window still answers and shows the last state.
        present(false);
        return;
    }
    parts_->host->engine().step(dt);   // the end-of-frame hook draws and presents
}

bool WindowApp::capture(RgbaImage& out) {
    Parts& p = *parts_;
    if (!open_) return false;
    p.renderer.render(p.drawW, p.drawH, p.renderW, p.renderH);
    const bool ok = p.renderer.readPixels(out);
    p.window.present();
    return ok;
}

bool WindowApp::saveScreenshot(const std::string& path, std::string& err) {
    RgbaImage img;
    if (!capture(img)) {
        err = "nothing has been drawn yet";
        return false;
    }
    return writePng(path, img, err);
}

void WindowApp::addAutomationCommands() {
    parts_->automation->addCommand("screenshot", [this](const CommandArgs& a) -> Automation::Answer {
        const std::string file = a.string("file");
        if (file.empty()) throw AutomationError("\"file\" must not be empty");
        RgbaImage img;
        if (!capture(img)) throw AutomationError("nothing has been drawn yet");
        std::string err;
        if (!writePng(file, img, err)) throw AutomationError(err);
        return {{"file", Value(file)}, {"width", Value(img.width)}, {"height", Value(img.height)}};
    });
    parts_->automation->addCommand("window", [this](const CommandArgs&) -> Automation::Answer {
        Parts& p = *parts_;
        const RenderCounters& c = p.renderer.counters();
        return {{"driver", Value(p.window.videoDriver())},
                {"gl", Value(p.renderer.describe())},
                {"es", Value(p.renderer.isEs())},
                {"size", Value(Value::List{Value(p.drawW), Value(p.drawH)})},
                {"renderSize", Value(Value::List{Value(p.renderW), Value(p.renderH)})},
                {"fullscreen", Value(p.window.fullscreen())},
                {"paused", Value(paused_)},
                {"drawCalls", Value(c.drawCalls)},
                {"objects", Value(c.objects)},
                {"audio", Value(std::string(Mixer::current().backendName()))}};
    });
    // The content viewer's keys, for scripts: {"cmd": "viewer", "action": "bot" | "camera" | ""}.
    parts_->automation->addCommand("viewer", [this](const CommandArgs& a) -> Automation::Answer {
        ContentViewer* v = parts_->viewer.get();
        if (!v) throw AutomationError("the content viewer runs only with --view");
        const std::string action = a.string("action", "");
        if (action == "bot") {
            if (const std::string why = v->toggleBot(); !why.empty()) throw AutomationError(why);
        } else if (action == "camera") {
            v->toggleCamera();
        } else if (!action.empty()) {
            throw AutomationError("\"action\" is bot, camera or nothing, not \"" + action + "\"");
        }
        return {{"path", Value(v->path())}, {"bot", Value(v->botRunning())}, {"following", Value(v->following())}};
    });
    // {"cmd": "focus", "focused": bool} and/or {"minimised": bool}: what the window manager would report.
    parts_->automation->addCommand("focus", [this](const CommandArgs& a) -> Automation::Answer {
        if (!a.has("focused") && !a.has("minimised")) throw AutomationError("give \"focused\" or \"minimised\"");
        if (a.has("focused")) setFocus(a.boolean("focused"));
        if (a.has("minimised")) setMinimised(a.boolean("minimised"));
        return {{"paused", Value(paused_)}};
    });
}

int WindowApp::runRealtime() {
    Parts& p = *parts_;
    auto last = Clock::now();
    while (!p.host->shouldStop() && !quitAsked_) {
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (paused_) {
            frame(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            last = Clock::now();
            continue;
        }
        frame(dt);
    }
    return 0;
}

bool WindowApp::driveToTheControls(std::string& what, std::string& err) {
    Parts& p = *parts_;
    game::DirectEntry entry;
    if (!game::readDirectEntry(entry, err)) {
        err = "--bench-frames drives a level: give it with --set debug.mode=M --set debug.level=L, or measure "
              "the demo scene with --demo" + (err.empty() ? std::string() : " (" + err + ")");
        return false;
    }
    what = "mode" + std::to_string(entry.mode) + "-level" + std::to_string(entry.level);
    // What a player does from the objective panel: start, skip the level's introduction once its button
    // takes taps, wait out the countdown; then the bot takes the wheel. Modes without an introduction
    // have no skip button, so that tap may be refused.
    struct Step {
        const char* line;
        bool required;
    };
    static const Step steps[] = {
        // A pack track first waits (in wall-clock time) for the pack to open; frames then run quickly.
        {R"({"cmd":"until","path":"Canvas/ObjectivePanel","timeout":600})", true},
        {R"({"cmd":"tap","binding":"MainScript.StartGameNow"})", true},
        {R"({"cmd":"wait","seconds":5.1})", true},
        {R"({"cmd":"tap","binding":"MainScript.skipBtnFun"})", false},
        {R"({"cmd":"wait","seconds":9.2})", true},
        {R"({"cmd":"bot","on":true})", true},
    };
    Automation drive(*p.host);
    for (const Step& step : steps) {
        const std::string answer = drive.handleLine(step.line);
        if (answer.find("\"ok\":true") == std::string::npos && step.required) {
            err = "--bench-frames: the run did not reach the controls: " + std::string(step.line) + " answered " + answer;
            return false;
        }
        if (p.host->shouldStop()) {
            err = "--bench-frames: the game ended before the controls were handed over";
            return false;
        }
    }
    return true;
}

int WindowApp::runBenchmark() {
    Parts& p = *parts_;
    std::string what = window_.demoObjects >= 0 ? "demo" : !options_.view.empty() ? "view:" + options_.view : "";
    if (what.empty()) {
        std::string err;
        if (!driveToTheControls(what, err)) {
            std::fprintf(stderr, "skyramp: %s\n", err.c_str());
            return 1;
        }
    }
    // Every frame advances the game by the same 1/60 s, so two runs (the full look and the flat style)
    // see the same frames of the same drive whatever their speed, and their figures compare.
    constexpr float kStep = 1.0f / 60.0f;
    const int warmup = 60;
    for (int i = 0; i < warmup && !p.host->shouldStop(); ++i) frame(kStep);
    p.stats.clear();
    // How far the car went while measured: a driven run shows it moving, a stalled one does not.
    GameObject* car = playerVehicle();
    const Vec3 from = car ? car->transform().position() : Vec3(0);
    const auto start = Clock::now();
    int frames = 0;
    for (; frames < window_.benchFrames && !p.host->shouldStop(); ++frames) frame(kStep);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    car = playerVehicle();
    const double driven = car ? double(glm::length(car->transform().position() - from)) : 0.0;
    const RenderCounters& c = p.renderer.counters();
    // Where the resident set is at the end: the process's own memory against the shared libraries'.
    desktop::ResidentSplit split;
    desktop::readResidentSplit("/proc/self/smaps_rollup", split);
    std::printf("window-bench what=%s driver=%s frames=%d seconds=%.3f fps=%.1f p50ms=%.3f p99ms=%.3f drawcalls=%d "
                "objects=%d triangles=%lld peakRssMB=%.1f drivenM=%.1f ownMB=%.1f filesMB=%.1f pssMB=%.1f\n",
                what.c_str(), p.window.videoDriver().c_str(), frames, seconds, seconds > 0 ? frames / seconds : 0.0,
                p.stats.p50Ms(), p.stats.p99Ms(), c.drawCalls, c.objects, (long long)c.triangles,
                double(desktop::peakResidentKB()) / 1024.0, driven, double(split.anonymous) / 1024.0,
                double(split.files()) / 1024.0, double(split.proportional) / 1024.0);
    std::fflush(stdout);
    return 0;
}

int WindowApp::run(const std::string& program) {
    std::string message;
    if (!displayAvailable(program, message)) {
        std::fputs(message.c_str(), stderr);
        return kUsageExitCode;
    }
    if (!options_.automation.empty() && options_.automation != "-" &&
        !std::filesystem::exists(options_.automation)) {
        std::fprintf(stderr, "%s: --automation: cannot read %s\n", program.c_str(), options_.automation.c_str());
        return kUsageExitCode;
    }
    // A measured run plays with a throwaway store unless told where, so it neither reads nor changes
    // the player's progress; either way the mode introductions count as seen (they are films).
    std::string scratch;
    struct RemoveScratch {
        const std::string& dir;
        ~RemoveScratch() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } removeScratch{scratch};
    if (window_.benchFrames > 0) {
        if (!options_.dataDirGiven) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "skyramp-bench-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) {
                std::fprintf(stderr, "%s: --bench-frames: cannot make a data folder under %s\n", program.c_str(),
                             std::filesystem::temp_directory_path().c_str());
                return kUsageExitCode;
            }
            scratch = tmpl;
            options_.dataDir = scratch;
        }
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        if (auto store = PreferenceStore::open(std::filesystem::path(options_.dataDir) / "prefs.db")) {
            for (int mode = 0; mode <= 4; ++mode) store->setInt(game::modeCutSceneKey(mode), 1);
            store->commit();
        }
    }
    GameHost::installSignalHandlers();
    std::string err;
    if (!open(err)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), err.c_str());
        close();
        return kUsageExitCode;
    }
    int code = 0;
    if (window_.quitAfterFirstFrame) {
        code = 0;
    } else if (window_.benchFrames > 0) {
        code = runBenchmark();
    } else if (!options_.automation.empty()) {
        parts_->automation = std::make_unique<Automation>(*parts_->host);
        addAutomationCommands();
        code = runAutomation(*parts_->host, *parts_->automation, options_.automation);
    } else {
        code = runRealtime();
    }
    close();
    return code;
}

int runWindowGame(const HostOptions& options, const std::string& program) {
    WindowApp app(options);
    return app.run(program);
}

} // namespace app
