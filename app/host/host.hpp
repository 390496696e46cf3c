#pragma once
// The game host: everything a run of the game needs apart from the window — settings, the data
// folder, the engine, the preference store, the registration of every module's and the game's types
// and scenes, the bootstrap, and a clean end (quit handlers and a store commit, also on SIGTERM).
// The headless runner and the window app share it.
#include <functional>
#include <memory>
#include <string>

#include "app/host/options.hpp"
#include "app/host/records.hpp"

namespace engine {
class Engine;
class PreferenceStore;
} // namespace engine

namespace app {

class GameHost {
public:
    explicit GameHost(HostOptions options);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Builds the run and plays the bootstrap until it has handed over to the first scene. Returns
    // false with `err` when a setting, the data folder or the start scene is refused; the caller then
    // exits with kUsageExitCode.
    bool start(std::string& err);
    // The same, calling `beforeFirstScene` once the settings, the store and the scenes are known and
    // before the bootstrap's frames: the window opens there, so its start overlaps the work the
    // bootstrap waits for (the sounds made on a worker). Its false (with `err`) ends the start.
    bool start(std::string& err, const std::function<bool(std::string&)>& beforeFirstScene);

    // One frame of frameTime() seconds.
    void frame();
    // The game asked to quit, a termination signal arrived, or shutdown() ran.
    bool shouldStop() const;
    // Runs the quit handlers and commits the store; later calls do nothing.
    void shutdown();
    bool isShutDown() const { return shutDown_; }

    // Frames until shouldStop() (a run without automation); then shutdown(). Returns the exit code.
    int runUntilStopped();

    const HostOptions& options() const { return options_; }
    float frameTime() const { return options_.frameTime; }
    engine::Engine& engine() { return *engine_; }
    engine::PreferenceStore* prefs() { return prefs_.get(); }
    RunRecords& records() { return records_; }
    // Where scene files and prefabs are read from.
    const std::string& contentRoot() const { return contentRoot_; }

    // SIGTERM and SIGINT set a flag that shouldStop() reads, so the loop ends cleanly between frames.
    static void installSignalHandlers();
    static bool terminationRequested();

private:
    bool applySettings(std::string& err);
    void registerScenes();

    HostOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    RunRecords records_;
    std::string contentRoot_;
    int commitHook_ = 0;
    bool shutDown_ = false;
};

} // namespace app
