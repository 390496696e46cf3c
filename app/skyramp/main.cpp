// skyramp: the game. `--headless` runs it without window or sound device, answering the automation
// protocol when `--automation` is given.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/host/automation.hpp"
#include "app/host/host.hpp"
#include "app/host/options.hpp"

int main(int argc, char** argv) {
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
    if (!options.headless) {
        std::fprintf(stderr,
                     "skyramp: the game window is not part of this build yet.\n"
                     "Run it headless instead, e.g.: skyramp --headless --automation -\n");
        return app::kUsageExitCode;
    }
    if (!options.automation.empty() && options.automation != "-" && ::access(options.automation.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "skyramp: --automation: cannot read %s\n", options.automation.c_str());
        return app::kUsageExitCode;
    }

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
