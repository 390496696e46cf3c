#pragma once
// The game's command line: the host's options and the window's, parsed in one place.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* kVersion = "0.1.0";

// What only the window does: demo scenes and measurements.
struct WindowOptions {
    int demoObjects = -1;            // ≥ 0: play the built-in demo scene with that many extra objects
    bool demoCubes = false;          // the demo's extra objects are all boxes
    int benchFrames = 0;             // > 0: measure that many frames unthrottled, print the figures, quit
    bool reportFirstFrame = false;   // print "first-frame-ns <CLOCK_MONOTONIC ns>" when the first frame is shown
    bool quitAfterFirstFrame = false;
};

struct HostOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;                   // resolved: --data-dir, else the XDG data folder
    bool dataDirGiven = false;             // --data-dir was on the command line
    uint32_t seed = 1;
    float frameTime = 1.0f / 60.0f;        // seconds per frame (fixed in headless runs)
    std::vector<std::string> settingsFiles;
    std::vector<std::string> overrides;    // "key=value", in command-line order
    std::string scene;                     // start here after the bootstrap instead of the first scene
    std::string automation;                // "" none, "-" standard input, else a file
    std::string view;                      // a prefab to look at in the window's content viewer
    WindowOptions window;
};

// Exit code for a command line or settings that are refused.
inline constexpr int kUsageExitCode = 2;

// Fills `out`; on a refused command line returns false with `err` naming the option and value.
bool parseOptions(int argc, const char* const* argv, HostOptions& out, std::string& err);

// `$XDG_DATA_HOME/skyramp`, else `~/.local/share/skyramp`, else a folder under the temp directory.
std::string defaultDataDir();

// Where the scenes, prefabs, pack and key are read from by default: the installed share folder
// beside the executable (<prefix>/share/skyramp/gamedata for <prefix>/bin/skyramp) when it is there,
// else `built`, the build tree's generated content.
std::string defaultContentRoot(const std::string& built);

std::string usageText(const std::string& program);

} // namespace app
