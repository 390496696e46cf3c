#pragma once
// The device services of the desktop build, behind the platform's Device facade: system memory and
// low-memory warnings from /proc/meminfo, web addresses through the desktop's opener, keep-screen-on
// through SDL's screensaver switch, a first guess at internet reachability, and crash reports.
#include <memory>
#include <string>

namespace engine::desktop {

class DesktopUrlLauncher;

class DesktopServices {
public:
    DesktopServices();
    ~DesktopServices();

    // With a running engine: reports the memory, installs the launcher and the crash reporter, and
    // logs where the report of a crashed previous run is. Settings: device.lowMemoryAvailableMB.
    void start(const std::string& dataDir);
    // Once a frame, with SDL video running: applies keep-screen-on, and every few seconds checks the
    // available memory (a fall below the threshold warns the game once until it recovers).
    void update(double realtimeSeconds);

    // The report the previous run left, or "" (known after start()).
    const std::string& previousCrashReport() const { return previousCrash_; }
    DesktopUrlLauncher* launcher() const { return launcher_.get(); }

    static void defineSettings();

private:
    std::shared_ptr<DesktopUrlLauncher> launcher_;
    std::string previousCrash_;
    int screenSaverState_ = -1;   // -1 unknown, 0 allowed, 1 kept off
    double nextMemoryCheck_ = 0;
    bool lowMemoryWarned_ = false;
};

// Whether any network interface other than loopback is up.
bool hasNetworkInterface();

} // namespace engine::desktop
