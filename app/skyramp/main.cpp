// skyramp: the game, in a window; `--headless` runs it without window or sound device, answering the
// automation protocol when `--automation` is given. The window's demo and measuring options are here
// too (see --help).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/host/automation.hpp"
#include "app/host/host.hpp"
#include "app/host/options.hpp"
#include "app/host/startup_timeline.hpp"
#include "app/window/window_app.hpp"

int main(int argc, char** argv) {
    app::startup::mark("main");
    app::HostOptions options;
    std::string err;
    if (!app::parseOptions(argc, argv, options, err)) {
        std::fprintf(stderr, "skyramp: %s\n", err.c_str());
        return app::kUsageExitCode;
    }
    if (options.help) {
        std::fputs(app::usageText("skyramp").c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyramp %s\n", app::kVersion);
        return 0;
    }
    if (!options.automation.empty() && options.automation != "-" && ::access(options.automation.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "skyramp: --automation: cannot read %s\n", options.automation.c_str());
        return app::kUsageExitCode;
    }

    // The window is only opened here: a headless run never initialises SDL's video or audio.
    if (!options.headless) return app::runWindowGame(options);

    app::GameHost::installSignalHandlers();
    app::GameHost host(options);
    if (!host.start(err)) {
        std::fprintf(stderr, "skyramp: %s\n", err.c_str());
        return app::kUsageExitCode;
    }
    if (options.automation.empty()) return host.runUntilStopped();
    app::Automation automation(host);
    return app::runAutomation(host, automation, options.automation);
}
