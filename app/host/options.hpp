#pragma once
// The command line shared by the game's executables.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct HostOptions {
    bool help = false;
    bool headless = false;
    std::string dataDir;                   // resolved: --data-dir, else the XDG data folder
    uint32_t seed = 1;
    float frameTime = 1.0f / 60.0f;        // seconds per frame (fixed in headless runs)
    std::vector<std::string> settingsFiles;
    std::vector<std::string> overrides;    // "key=value", in command-line order
    std::string scene;                     // start here after the bootstrap instead of the first scene
    std::string automation;                // "" none, "-" standard input, else a file
    std::string view;                      // a prefab to look at in the window's content viewer
};

// Exit code for a command line or settings that are refused.
inline constexpr int kUsageExitCode = 2;

// Fills `out`; on a refused command line returns false with `err` naming the option and value.
bool parseOptions(int argc, const char* const* argv, HostOptions& out, std::string& err);

// `$XDG_DATA_HOME/skyramp`, else `~/.local/share/skyramp`, else a folder under the temp directory.
std::string defaultDataDir();

std::string usageText(const std::string& program);

} // namespace app
