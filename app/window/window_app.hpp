#pragma once
// The game in a window: the host (settings, engine, store, bootstrap) run in real time, drawn by the GLES
// renderer, heard through the SDL audio device, played with mouse, touch, keyboard and game controllers.
//
// Settings (docs/settings.md): window.fullscreen (false; F11 toggles), window.vsync (true),
// window.pauseOnFocusLoss (true: the game stops, behaviours hear onApplicationPause(true/false) and the
// sound ducks to window.backgroundVolume), window.showStats (false; F3 toggles the frame statistics),
// window.screenshotDir ("": <dataDir>/screenshots; F12 saves one). The window opens at screen.width ×
// screen.height. A resolution the game asks for (Device::setResolution) becomes a render scale of the
// window: the frame is drawn with that share of the pixels and stretched; full screen stays with
// window.fullscreen. The last windowed size and the full-screen choice are kept in <data>/window.json
// and read as the first settings file of the next run (so --settings and --set still win). Closing the window or SIGTERM ends the run through the host's clean quit.
// With --automation the commands drive the frames (each one is drawn and shown) and `screenshot`
// {"file": path} saves the current frame as a PNG.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/host/options.hpp"

namespace engine {
struct RgbaImage;
}

namespace app {

class GameHost;
class FrameStats;

class WindowApp {
public:
    explicit WindowApp(HostOptions options);
    // The same with `window` in place of options.window.
    WindowApp(HostOptions options, const WindowOptions& window);
    ~WindowApp();
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // The whole run: display check, start, loop (or automation), clean end. Returns the exit code.
    int run(const std::string& program = "skyramp");

    // ---- the parts of run(), for tests and benchmarks ----
    // Starts the host, opens the window, the renderer and the services, shows the first frame.
    bool open(std::string& err);
    // One real-time frame: input, the engine's step of `dt` seconds, drawing, presenting.
    void frame(float dt);
    // Draws the current state again (no step) and reads it back before presenting it.
    bool capture(engine::RgbaImage& out);
    bool saveScreenshot(const std::string& path, std::string& err);
    // Ends the run cleanly (quit handlers, store commit); later calls do nothing.
    void close();

    GameHost& host();
    const FrameStats& stats() const;
    bool paused() const { return paused_; }
    // The size the last frame was laid out and drawn at (the window's, unless the game scaled it).
    void renderSize(int& w, int& h) const;
    // Lost or regained focus, and minimised or restored, as the window reports it (tests call them
    // directly). Minimised always pauses; focus loss pauses when window.pauseOnFocusLoss is on.
    void setFocus(bool focused);
    void setMinimised(bool minimised);
    // The graphics level drawn with now ("low", "medium", "high"), and whether the first seconds of
    // gameplay are being timed to choose it (render.quality auto, nothing measured yet).
    const char* quality() const;
    bool measuringQuality() const;

private:
    struct Parts;
    void onEndOfFrame();
    void pumpEvents();
    void applySettings();
    void updatePause();
    // The last window size and full-screen choice, kept in <data>/window.json between runs.
    void loadRememberedWindow();
    void saveRememberedWindow();
    void present(bool stepped);
    int runRealtime();
    int runBenchmark();
    // For --bench-frames without a demo: the direct way in's level, played to the controls, the bot on.
    // False with `err` when there is no such level or the run did not get there.
    bool driveToTheControls(std::string& what, std::string& err);
    void addAutomationCommands();
    // The auto quality: the level measured earlier, or the first seconds of gameplay timed.
    void startQualityMeasure();
    void finishQualityMeasure();

    HostOptions options_;
    WindowOptions window_;
    std::unique_ptr<Parts> parts_;
    bool open_ = false;
    bool paused_ = false;
    bool focused_ = true;
    bool minimised_ = false;
    int windowedW_ = 0, windowedH_ = 0;   // the size outside full screen, as last seen
    bool quitAsked_ = false;
    bool firstFrameShown_ = false;
    bool screenshotAsked_ = false;
    int hook_ = 0;
};

int runWindowGame(const HostOptions& options, const std::string& program = "skyramp");

} // namespace app
