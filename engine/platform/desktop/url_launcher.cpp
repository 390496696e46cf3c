/*
 * Starts an external program for each accepted address and keeps the child's process id until the
 * child has been collected. open() checks the address, collects finished children and then spawns
 * without waiting, so true means that the program started, not that a page appeared.
 */
#include "engine/platform/desktop/url_launcher.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"

extern char** environ;

namespace engine::desktop {

void DesktopUrlLauncher::defineSettings() {
    static std::once_flag once;
    std::call_once(once, [] {
        Settings::current().define("platform.urlLauncher", Value(std::string("xdg-open")),
                               "program that opens a web address (given as its only argument)");
    });
}

// Does not block, so an opener that is still running cannot hold up destruction.
DesktopUrlLauncher::~DesktopUrlLauncher() { reap(false); }

void DesktopUrlLauncher::reap(bool block) {
    std::erase_if(children_, [block](pid_t pid) {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        // 0 comes back only with WNOHANG while the child still runs, so a blocking pass empties
        // the list.
        return r != 0;   // finished (or not ours any more)
    });
}

void DesktopUrlLauncher::waitForChildren() { reap(true); }

bool DesktopUrlLauncher::open(const std::string& url) {
    std::string why;
    if (!Device::isOpenableUrl(url, &why)) {
        Log::warning("url launcher refused \"" + url + "\": " + why);
        return false;
    }
    defineSettings();
    reap(false);
    const std::string program = Settings::current().getString("platform.urlLauncher", "xdg-open");
    if (program.empty()) {
        Log::warning("url launcher: platform.urlLauncher is empty");
        return false;
    }
    // argv needs writable char pointers, so both strings are copied into locals that outlive the
    // call.
    std::string arg0 = program, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value itself, not errno, hence strerror(rc) below.
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::warning("url launcher: cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

} // namespace engine::desktop
