/*
 * Connects the engine's device functions to a desktop system. start() runs the one-time work:
 * memory size, URL launcher, offline detection and crash reports. update() is called repeatedly
 * with the current time; it keeps the screen saver in line with the game's wish and checks memory
 * at intervals.
 */
#include "engine/platform/desktop/desktop_services.hpp"

#include <SDL2/SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

#include "engine/core/log.hpp"
#include "engine/platform/desktop/crash_report.hpp"
#include "engine/platform/desktop/meminfo.hpp"
#include "engine/platform/desktop/url_launcher.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"

namespace engine::desktop {

namespace {
constexpr double kMemoryCheckSeconds = 5.0;
}

// Looks for an interface other than loopback that is both up and running. This shows that a
// network is attached, not that the internet can be reached.
bool hasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return true;   // cannot tell: do not claim offline
    bool up = false;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
            up = true;
    ::freeifaddrs(list);
    return up;
}

void DesktopServices::defineSettings() {
    static std::once_flag once;
    std::call_once(once, [] {
        Settings::current().define("device.lowMemoryAvailableMB", Value(200),
                               "available memory in MB below which the game gets a low-memory warning");
        DesktopUrlLauncher::defineSettings();
    });
}

DesktopServices::DesktopServices() { defineSettings(); }

DesktopServices::~DesktopServices() { CrashReporter::uninstall(); }

void DesktopServices::start(const std::string& dataDir) {
    MemInfo mem;
    if (readMemInfo("/proc/meminfo", mem)) Device::reportSystemMemoryMB(mem.totalMB);
    launcher_ = std::make_shared<DesktopUrlLauncher>();
    Device::setUrlLauncher(launcher_);

    // Reachability: the setting decides; a machine with no network at all starts offline unless told.
    auto& settings = Settings::current();
    // The interface test stands last, so it runs just when the value and its default are both
    // true. A setting already false is left as it is.
    for (const auto& e : settings.all())
        if (e.key == "device.online" && e.value.type() == Value::Type::Bool && e.value.asBool() &&
            e.defaultValue.type() == Value::Type::Bool && e.defaultValue.asBool() && !hasNetworkInterface()) {
            std::string err;
            settings.set("device.online", Value(false), err);
            Log::info("no network interface is up; playing offline (set device.online to override)");
        }

    // The old note is taken before the handlers are installed, so a crash in this run cannot
    // overwrite it first.
    previousCrash_ = CrashReporter::takeLastCrash(dataDir);
    if (!previousCrash_.empty()) Log::warning("the previous run crashed; its report is " + previousCrash_);
    std::string err;
    if (!CrashReporter::install(dataDir, err)) Log::warning("crash reports are off: " + err);
}

void DesktopServices::update(double now) {
    const int want = Device::keepScreenOn() ? 1 : 0;
    // The state is recorded only once SDL video is running, so a wish made earlier is tried again
    // on later calls.
    if (want != screenSaverState_ && SDL_WasInit(SDL_INIT_VIDEO)) {
        if (want) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
        screenSaverState_ = want;
    }
    if (now < nextMemoryCheck_) return;
    // The next time is set before the read, so a failed read also waits five seconds.
    nextMemoryCheck_ = now + kMemoryCheckSeconds;
    MemInfo mem;
    if (!readMemInfo("/proc/meminfo", mem)) return;
    const int threshold = Settings::current().getInt("device.lowMemoryAvailableMB", 200);
    // One warning is given per shortage, and 64 MB of slack stops repeats near the limit. With 200
    // MB, a reading of 199 warns, 200 to 263 changes nothing, and 264 allows a new warning.
    if (mem.availableMB < threshold && !lowMemoryWarned_) {
        lowMemoryWarned_ = true;
        Log::warning("low memory: " + std::to_string(mem.availableMB) + " MB available");
        Device::notifyLowMemory();
    } else if (mem.availableMB >= threshold + 64) {
        lowMemoryWarned_ = false;
    }
}

} // namespace engine::desktop
