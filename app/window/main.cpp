// skyramp-window: the game in its window (the same as `skyramp` without --headless), plus the window's
// own options for demos and measurements (--demo, --bench-frames, --first-frame).
#include <cstdio>
#include <string>

#include "app/host/options.hpp"
#include "app/window/window_app.hpp"

int main(int argc, char** argv) {
    app::WindowOptions window;
    std::string err;
    if (!app::parseWindowOptions(argc, argv, window, err)) {
        std::fprintf(stderr, "skyramp-window: %s\n", err.c_str());
        return app::kUsageExitCode;
    }
    app::HostOptions options;
    if (!app::parseOptions(argc, argv, options, err)) {
        std::fprintf(stderr, "skyramp-window: %s\n", err.c_str());
        return app::kUsageExitCode;
    }
    if (options.help) {
        std::fputs((app::usageText("skyramp-window") + app::windowUsageText()).c_str(), stdout);
        return 0;
    }
    if (options.headless) {
        std::fprintf(stderr, "skyramp-window: --headless runs without this window; use skyramp --headless\n");
        return app::kUsageExitCode;
    }
    return app::runWindowGame(options, window, "skyramp-window");
}
