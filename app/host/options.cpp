/*
 * Turns the command line into a HostOptions value and works out the default folders for data and
 * content. parseOptions walks the words once, left to right, and hands numbers to the small
 * parsers before it. Combinations are judged after the walk, so it does not matter which of two
 * clashing options comes first. The first problem found ends the parse with false and a message in
 * err; printing and exiting are left to the caller. Settings files and overrides are only
 * collected in order, not opened.
 */
#include "app/host/options.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace app {

namespace {

// For an unsigned target from_chars accepts no sign or leading space, and it stops at the first
// character it cannot use, so comparing ptr with the end refuses "12x". Reading into 64 bits lets
// 4294967296 parse and then fail the range test instead of wrapping to 0.
bool parseSeed(std::string_view text, uint32_t& out) {
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v > UINT32_MAX) return false;
    out = uint32_t(v);
    return true;
}

bool parseFrameTime(std::string_view text, float& out) {
    const std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // An empty text leaves end equal to the end of the string, so emptiness needs its own test.
    // strtod also reads "inf" and "nan", which isfinite turns away. "0.02" passes; "0.02s" leaves
    // end on the s and is refused.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    // Above a second per frame the engine clamps the game's step anyway; zero would never advance.
    if (v <= 0 || v > 1.0) return false;
    out = float(v);
    return true;
}

bool parseCount(std::string_view text, int& out) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The target is signed, so "-5" parses and falls to the sign test, while a number too large
    // for int is reported in ec. Zero passes; --bench-frames rules it out itself.
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < 0) return false;
    out = v;
    return true;
}

} // namespace

std::string defaultDataDir() {
    namespace fs = std::filesystem;
    // A relative XDG_DATA_HOME counts as unset, like an empty one, since the folder would move
    // with the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "skyramp").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "skyramp").string();
    return (fs::temp_directory_path() / "skyramp").string();
}

std::string defaultContentRoot(const std::string& built) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The link names the running executable: /opt/game/bin/skyramp goes up to /opt/game and gives
    // /opt/game/share/skyramp/gamedata. The error-code overloads keep a missing link or folder
    // from throwing, and both cases end in `built`.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "skyramp" / "gamedata";
        // Asking for the scenes subfolder keeps an empty gamedata folder from hiding the built
        // content.
        if (fs::is_directory(installed / "scenes", ec)) return installed.string();
    }
    return built;
}

bool parseOptions(int argc, const char* const* argv, HostOptions& out, std::string& err) {
    // Starting from the defaults means nothing from an earlier call survives. After a refusal
    // `out` holds whatever was read up to then, with its dataDir still unresolved.
    out = HostOptions{};
    std::string dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options that take a value accept it as the next word or after "=".
        std::string_view name = arg, inlineValue;
        bool hasInline = false;
        if (arg.starts_with("--")) {
            // Only the first "=" splits, so "--set=debug.mode=2" gives the name --set and the
            // value debug.mode=2.
            if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        // Fetches the option's value and moves i past the next word when it takes one. That word
        // is taken as it stands: "--scene --headless" asks for a scene called --headless.
        // "--scene=" yields an empty value and no error, so a branch has to test for emptiness
        // itself.
        auto value = [&](std::string_view& v) {
            if (hasInline) {
                v = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                err = std::string(name) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // Refuses "--headless=1", whose value would otherwise be dropped silently.
        auto noValue = [&] {
            if (!hasInline) return true;
            err = std::string(name) + " takes no value";
            return false;
        };

        std::string_view v;
        if (name == "--help" || name == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (name == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (name == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (name == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                err = "--data-dir needs a folder";
                return false;
            }
            dataDir = std::string(v);
            // Kept apart from the path because dataDir gets a default at the end, after which the
            // two cases look alike.
            out.dataDirGiven = true;
        } else if (name == "--seed") {
            if (!value(v)) return false;
            if (!parseSeed(v, out.seed)) {
                err = "--seed: \"" + std::string(v) + "\" is not a whole number from 0 to 4294967295";
                return false;
            }
        } else if (name == "--dt") {
            if (!value(v)) return false;
            if (!parseFrameTime(v, out.frameTime)) {
                err = "--dt: \"" + std::string(v) + "\" is not a frame time in seconds above 0 and at most 1";
                return false;
            }
        } else if (name == "--settings") {
            if (!value(v)) return false;
            out.settingsFiles.emplace_back(v);
        } else if (name == "--set") {
            if (!value(v)) return false;
            // The first "=" ends the key, and an empty key is refused. An empty value, as in
            // "key=", passes.
            const size_t eq = v.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                err = "--set: expected key=value, got \"" + std::string(v) + "\"";
                return false;
            }
            out.overrides.emplace_back(v);
        } else if (name == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) {
                err = "--scene needs a scene name";
                return false;
            }
            out.scene = std::string(v);
        } else if (name == "--automation") {
            if (!value(v)) return false;
            if (v.empty()) {
                err = "--automation needs a file, or - for standard input";
                return false;
            }
            out.automation = std::string(v);
        } else if (name == "--view") {
            if (!value(v)) return false;
            if (v.empty()) {
                err = "--view needs a content path (for example Levels/Jungle/20 or Vehicles/3)";
                return false;
            }
            out.view = std::string(v);
        } else if (name == "--demo") {
            // The count is optional: "--demo" alone, "--demo=500" or "--demo 500".
            if (hasInline) v = inlineValue;
            else if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') v = argv[++i];
            else v = "40";
            // The next word was taken only if it begins with a digit, so "--demo --demo-cubes"
            // leaves the second option for the next turn, while "--demo 5x" is refused here.
            if (!parseCount(v, out.window.demoObjects)) {
                err = "--demo: \"" + std::string(v) + "\" is not a count of objects";
                return false;
            }
        } else if (name == "--demo-cubes") {
            if (!noValue()) return false;
            out.window.demoCubes = true;
        } else if (name == "--bench-frames") {
            if (!value(v)) return false;
            if (!parseCount(v, out.window.benchFrames) || out.window.benchFrames == 0) {
                err = "--bench-frames: \"" + std::string(v) + "\" is not a number of frames above 0";
                return false;
            }
        } else if (name == "--first-frame") {
            if (!noValue()) return false;
            out.window.reportFirstFrame = true;
        } else if (name == "--quit-after-first-frame") {
            if (!noValue()) return false;
            out.window.quitAfterFirstFrame = true;
        } else {
            err = "unknown option \"" + std::string(arg) + "\" (see --help)";
            return false;
        }
    }
    if (out.headless) {
        const WindowOptions& w = out.window;
        // Only the first clash in this order is reported. demoObjects starts at -1, so "--demo 0"
        // still counts as given.
        const char* windowOnly = !out.view.empty()       ? "--view opens the content in the window"
                                 : w.benchFrames > 0      ? "--bench-frames measures the window's frames"
                                 : w.demoObjects >= 0     ? "--demo plays in the window"
                                 : w.demoCubes            ? "--demo-cubes plays in the window"
                                 : w.reportFirstFrame     ? "--first-frame reports the window's first frame"
                                 : w.quitAfterFirstFrame  ? "--quit-after-first-frame waits for the window's first frame"
                                                          : nullptr;
        if (windowOnly) {
            err = std::string(windowOnly) + "; it cannot be used with --headless";
            return false;
        }
    }
    if (out.window.benchFrames > 0 && !out.automation.empty()) {
        err = "--bench-frames drives the run itself; it cannot be used with --automation";
        return false;
    }
    out.dataDir = dataDir.empty() ? defaultDataDir() : dataDir;
    return true;
}

// The defaults quoted in the raw string (seed 1, 0.0166667, 40 objects) and the exit code 2 are
// typed by hand, so they must be changed together with HostOptions, the --demo branch and
// kUsageExitCode.
std::string usageText(const std::string& program) {
    return "usage: " + program + R"( [options]

  --headless              run without window or sound device, at a fixed frame time, as fast as
                          the CPU allows
  --automation FILE|-     read automation commands (one JSON object per line) from FILE or from
                          standard input, and answer one JSON object per line on standard output
  --data-dir DIR          where the preference store and other data live
                          (default: $XDG_DATA_HOME/skyramp or ~/.local/share/skyramp)
  --seed N                seed of the game's random generator (default 1)
  --dt S                  seconds per frame (default 0.0166667)
  --settings FILE         read settings from a JSON file (may be repeated; later files win)
  --set key=value         override one setting after the files (may be repeated)
  --scene NAME            start in scene NAME after the bootstrap
  --view PATH             look at one prefab in the window (a level such as Levels/Jungle/20, read
                          from the pack when not installed, or Vehicles/3) with a free camera
  --bench-frames N        drive the level of the direct way in (--set debug.mode=M --set
                          debug.level=L) with the bot, the introductions skipped, measure N frames
                          unthrottled, print fps, p50/p99 frame time, draw calls, triangles and peak
                          memory, and quit; with --demo it measures the demo scene instead. Without
                          --data-dir the run uses a throwaway data folder
  --first-frame           print the monotonic time (ns) at which the first frame was shown
  --quit-after-first-frame
                          quit once the first frame is shown
  --demo [N]              play the built-in demo scene with N extra objects (default 40)
  --demo-cubes            the demo's extra objects are all boxes
  --version               print the game's version
  --help                  show this text

Without --headless the game opens its window (F11 full screen, F3 frame statistics, F12 screenshot,
Escape back); --bench-frames, --first-frame, --quit-after-first-frame, --demo and --view need it.

A refused option, setting or scene name ends the program with exit code 2.
)";
}

} // namespace app
