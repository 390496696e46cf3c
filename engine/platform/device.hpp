#pragma once
// Device facts and device actions, as the game sees them. Facts come from settings first (so tests can
// play a 1999 MB phone or an offline first run), then from what a window backend reports, then from the
// system. Actions are recorded in the PlatformRecord; the ones that need a real device (opening a web
// page, resizing the window) go through interfaces a backend fills in later.
//
// Settings keys (defaults in docs/settings.md): device.memoryMB, device.online, screen.width,
// screen.height. They are read on every call, so a change at run time (automation `set`) applies at once.
// Facts work without an engine; actions and input state belong to the running engine.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace engine {

template <class C> class TypeInfo;

// Opens a web address in the system browser or store; the window build provides one.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Returns false when the address could not be handed over.
    virtual bool open(const std::string& url) = 0;
};

class Device {
public:
    // ---- facts ----
    // System memory in MB: device.memoryMB when above 0, else what the backend reported, else MemTotal of
    // /proc/meminfo, else 4096 (with a warning).
    static int memoryMB();
    // Internet reachability: device.online.
    static bool online();
    // The screen in pixels: the last accepted setResolution, else the size the backend reported, else
    // screen.width × screen.height.
    static int screenWidth();
    static int screenHeight();
    static bool fullScreen();

    // ---- reported by a backend (window build, tests) ----
    static void reportSystemMemoryMB(int mb);
    static void reportScreenSize(int width, int height);

    // ---- actions ----
    // Recorded in PlatformRecord::resolutions; the window backend applies it. Sizes below 1 or above
    // 16384 are refused with a warning.
    static bool setResolution(int width, int height, bool fullScreen);
    static void vibrate();
    // Only http and https addresses with a host are opened; anything else (file:, javascript:, empty,
    // spaces or control characters) is refused with a warning and recorded as refused.
    static bool openUrl(std::string_view url);
    static bool isOpenableUrl(std::string_view url, std::string* why = nullptr);
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
    // Keep the screen from dimming while the game runs.
    static void setKeepScreenOn(bool on);
    static bool keepScreenOn();
    // Asks the engine to end the run (Application::quit).
    static void quit();
    // The platform's debug log output (Log::setDebugEnabled).
    static void setDebugLog(bool on);
    static bool debugLog();

    // ---- input state, written by the input layer and automation ----
    // Back key: held, and pressed during this frame (cleared at the end of the frame).
    static void setBackKey(bool held);
    static bool backKey();
    static bool backKeyDown();
    // Accelerometer in g, device axes: x right, y up the screen, z out of the screen; a phone lying flat
    // face up reads (0, 0, -1). Set by input or the automation `tilt` command.
    static Vec3 acceleration();
    static void setAcceleration(const Vec3& g);

    // ---- low-memory warning ----
    static int addLowMemoryListener(std::function<void()> fn);
    static void removeLowMemoryListener(int id);
    // Sent by the backend when the system warns; counted in PlatformRecord::lowMemoryWarnings.
    static void notifyLowMemory();
    static void simulateLowMemory() { notifyLowMemory(); }   // tests and automation

    // Declares the device settings with their defaults (idempotent; every call above does it too).
    static void defineSettings();
    static void reflect(TypeInfo<Device>& t);
};

} // namespace engine
