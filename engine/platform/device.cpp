/*
 * Answers the game's questions about the device and carries out its requests, with the changing
 * part kept in one DeviceState per engine. Queries try the sources in order and fall back to
 * constants, so they also work when no engine runs. Actions go through stateFor(), which warns and
 * gives null without an engine, and most leave a trace in the PlatformRecord. Settings are read
 * afresh on each query, while complaints about bad values are remembered process-wide so that
 * frequent reads do not flood the log.
 */
#include "engine/platform/device.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/settings.hpp"

namespace engine {
namespace {

constexpr int kDefaultScreenWidth = 1280;
constexpr int kDefaultScreenHeight = 720;
constexpr int kMaxScreenSide = 16384;
constexpr int kFallbackMemoryMB = 4096;

// Per-engine device state: what input and the game set during this run.
struct DeviceState {
    DeviceState() {
        // The back key's "pressed this frame" lasts to the end of the frame it was seen in.
        hook = Engine::current().addHook(Phase::EndOfFrame, [this] { backKeyDown = false; });
    }
    // Uses tryCurrent() because no engine may be current by now. The hook captures `this`, so it
    // must not stay registered after the state is gone.
    ~DeviceState() {
        if (Engine* e = Engine::tryCurrent()) e->removeHook(hook);
    }
    DeviceState(const DeviceState&) = delete;
    DeviceState& operator=(const DeviceState&) = delete;

    int hook = 0;
    int reportedMemoryMB = 0;
    int reportedWidth = 0, reportedHeight = 0;
    int requestedWidth = 0, requestedHeight = 0;
    bool fullScreen = false;
    bool keepScreenOn = false;
    bool backKeyHeld = false, backKeyDown = false;
    Vec3 acceleration{0, 0, -1};
    std::shared_ptr<UrlLauncher> launcher;
    std::vector<std::pair<int, std::function<void()>>> lowMemoryListeners;
    // Starts at 1 so that 0 can mean "no listener was added".
    int nextListenerId = 1;
};

// Null when no engine runs. Queries use this quiet form and fall back; actions use stateFor(),
// which warns.
DeviceState* state() {
    Engine* e = Engine::tryCurrent();
    return e ? &e->service<DeviceState>() : nullptr;
}

// An action without a running engine has nowhere to be recorded; say so instead of failing.
DeviceState* stateFor(const char* what) {
    DeviceState* s = state();
    if (!s) Log::warning(std::string("Device::") + what + " needs a running engine; ignored");
    return s;
}

// A bad setting is reported when it is first seen, not on every read; once the key reads well again,
// a later bad value is reported anew.
struct SettingWarnings {
    // Guards `shown`, which is shared by the whole process and not tied to one engine.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> shown;   // key, message
};
SettingWarnings& settingWarnings() {
    static SettingWarnings w;
    return w;
}

// Logs only when the message differs from the last one shown for this key. With screen.width at -5
// the first read warns and later reads stay silent; a change to -6 makes a new message and warns
// again.
void warnSetting(const std::string& key, const std::string& message) {
    auto& w = settingWarnings();
    {
        std::lock_guard lock(w.mutex);
        auto it = std::find_if(w.shown.begin(), w.shown.end(), [&](auto& p) { return p.first == key; });
        if (it == w.shown.end()) w.shown.emplace_back(key, message);
        else if (it->second == message) return;
        else it->second = message;
    }
    // The lock has been released by now, so logging does not run under the mutex.
    Log::warning(message);
}

// Forgets the last message for the key, so the same bad value warns again if it returns after a
// good one.
void settingIsFine(const std::string& key) {
    auto& w = settingWarnings();
    std::lock_guard lock(w.mutex);
    std::erase_if(w.shown, [&](auto& p) { return p.first == key; });
}

// A setting that must be a positive whole number; 0 when absent, unset (0 where allowed) or invalid
// (after a warning).
int positiveSetting(const std::string& key, bool zeroMeansUnset) {
    const Value v = Settings::current().value(key);
    if (v.isNone()) return 0;
    if (!v.isNumber()) {
        warnSetting(key, "setting " + key + ": expected a number, got " + v.toString() + "; using the default");
        return 0;
    }
    const double d = v.asFloat();
    if (zeroMeansUnset && d == 0) {
        settingIsFine(key);
        return 0;
    }
    // Written as !(d >= 1) so that NaN is refused too, and the upper bound keeps the conversion to
    // int in range. 0.5 is refused, while 1999.7 passes and becomes 1999.
    if (!(d >= 1) || d > 1e9) {
        warnSetting(key, "setting " + key + ": " + v.toString() + " is not a positive size; using the default");
        return 0;
    }
    settingIsFine(key);
    return int(d);
}

int systemMemoryMB() {
    // Read once per process: the static keeps the first result, including a 0 for "unknown".
    static const int mb = [] {
        std::ifstream in("/proc/meminfo");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ss(line);
            std::string name;
            long long kb = 0;
            if (ss >> name >> kb && name == "MemTotal:" && kb > 0) return int(kb / 1024);
        }
        return 0;
    }();
    return mb;
}

// Folds only A to Z, so the result does not depend on the locale.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

// Queries call this before they read a setting, so the defaults exist even if nobody registered
// the platform types first. A value given earlier survives, because Settings::define() keeps it.
void Device::defineSettings() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& s = Settings::current();
        s.define("device.memoryMB", Value(0), "system memory in MB; 0 reads it from the system");
        s.define("device.online", Value(true), "whether the internet is reachable");
        s.define("screen.width", Value(kDefaultScreenWidth), "screen width in pixels");
        s.define("screen.height", Value(kDefaultScreenHeight), "screen height in pixels");
    });
}

// ---- facts ---------------------------------------------------------------------------------------

int Device::memoryMB() {
    defineSettings();
    // A setting of 1999 wins even when the backend reported 8192; 0 or an invalid value falls
    // through to the next source.
    if (int mb = positiveSetting("device.memoryMB", true)) return mb;
    if (DeviceState* s = state(); s && s->reportedMemoryMB > 0) return s->reportedMemoryMB;
    if (int mb = systemMemoryMB()) return mb;
    // "system memory" is not a setting; it serves as a key here so that the warning appears once
    // and not on every call.
    warnSetting("system memory", "system memory is unknown (no /proc/meminfo); assuming " +
                                     std::to_string(kFallbackMemoryMB) + " MB");
    return kFallbackMemoryMB;
}

bool Device::online() {
    defineSettings();
    const Value v = Settings::current().value("device.online");
    if (v.type() == Value::Type::Bool) {
        settingIsFine("device.online");
        return v.asBool();
    }
    // An absent value is accepted silently; one of another type, such as the number 0, warns and
    // still counts as online.
    if (!v.isNone())
        warnSetting("device.online", "setting device.online: expected true or false, got " + v.toString() +
                                         "; assuming online");
    return true;
}

// An accepted setResolution() outranks the reported size, so the game reads the size it asked for
// at once, even before a backend has applied it.
int Device::screenWidth() {
    defineSettings();
    if (DeviceState* s = state()) {
        if (s->requestedWidth > 0) return s->requestedWidth;
        if (s->reportedWidth > 0) return s->reportedWidth;
    }
    const int w = positiveSetting("screen.width", false);
    // A setting above kMaxScreenSide gives the default as well: 20000 yields 1280.
    return w > 0 && w <= kMaxScreenSide ? w : kDefaultScreenWidth;
}

int Device::screenHeight() {
    defineSettings();
    if (DeviceState* s = state()) {
        if (s->requestedHeight > 0) return s->requestedHeight;
        if (s->reportedHeight > 0) return s->reportedHeight;
    }
    const int h = positiveSetting("screen.height", false);
    return h > 0 && h <= kMaxScreenSide ? h : kDefaultScreenHeight;
}

bool Device::fullScreen() {
    DeviceState* s = state();
    return s && s->fullScreen;
}

// Zero or less withdraws the report, so memoryMB() goes on to /proc/meminfo.
void Device::reportSystemMemoryMB(int mb) {
    if (DeviceState* s = stateFor("reportSystemMemoryMB")) s->reportedMemoryMB = mb > 0 ? mb : 0;
}

void Device::reportScreenSize(int width, int height) {
    DeviceState* s = stateFor("reportScreenSize");
    if (!s) return;
    // Width and height are judged together, so a bad height leaves the stored width untouched too.
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        Log::warning("Device::reportScreenSize: " + std::to_string(width) + "x" + std::to_string(height) +
                     " is not a screen size; ignored");
        return;
    }
    s->reportedWidth = width;
    s->reportedHeight = height;
}

// ---- actions -------------------------------------------------------------------------------------

bool Device::setResolution(int width, int height, bool full) {
    DeviceState* s = stateFor("setResolution");
    if (!s) return false;
    if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) {
        Log::warning("Device::setResolution: " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused (each side must be 1 to " + std::to_string(kMaxScreenSide) + ")");
        return false;
    }
    s->requestedWidth = width;
    s->requestedHeight = height;
    s->fullScreen = full;
    // Each accepted call adds an entry, even when it repeats the current size.
    PlatformRecord::current().resolutions.push_back({width, height, full, Time::timeExact()});
    return true;
}

void Device::vibrate() {
    if (stateFor("vibrate")) PlatformRecord::current().vibrations++;
}

bool Device::isOpenableUrl(std::string_view url, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (url.empty()) return fail("the address is empty");
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
    // there and be refused as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return fail("the address holds spaces or control characters");
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return fail("the address has no scheme");
    // The first colon ends the scheme, so "localhost:80" has the scheme "localhost" and is
    // refused.
    const std::string_view scheme = url.substr(0, colon);
    if (!equalsNoCase(scheme, "http") && !equalsNoCase(scheme, "https"))
        return fail("only http and https addresses are opened");
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return fail("the address has no host");
    const std::string_view afterSlashes = rest.substr(2);
    // The authority ends at the first slash, question mark or hash; without one, hostEnd is npos
    // and substr takes everything left.
    const size_t hostEnd = afterSlashes.find_first_of("/?#");
    const std::string_view authority = afterSlashes.substr(0, hostEnd);
    const size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host.empty() || host[0] == ':') return fail("the address has no host");
    return true;
}

bool Device::openUrl(std::string_view url) {
    DeviceState* s = stateFor("openUrl");
    if (!s) return false;
    std::string why;
    auto& record = PlatformRecord::current();
    if (!isOpenableUrl(url, &why)) {
        Log::warning("openUrl refused \"" + std::string(url) + "\": " + why);
        record.refusedUrls.emplace_back(url);
        return false;
    }
    // Recorded before the launcher runs, so an address that the launcher then fails to open is
    // listed as well.
    record.openedUrls.emplace_back(url);
    // Without a launcher an accepted address is only recorded and counts as a success, which lets
    // headless runs go through the same path.
    if (s->launcher && !s->launcher->open(std::string(url))) {
        Log::warning("openUrl: the launcher could not open \"" + std::string(url) + "\"");
        return false;
    }
    return true;
}

void Device::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) {
    if (DeviceState* s = stateFor("setUrlLauncher")) s->launcher = std::move(launcher);
}

void Device::setKeepScreenOn(bool on) {
    if (DeviceState* s = stateFor("setKeepScreenOn")) s->keepScreenOn = on;
}

bool Device::keepScreenOn() {
    DeviceState* s = state();
    return s && s->keepScreenOn;
}

void Device::quit() { Application::quit(); }

void Device::setDebugLog(bool on) { Log::setDebugEnabled(on); }
bool Device::debugLog() { return Log::debugEnabled(); }

// ---- input state ---------------------------------------------------------------------------------

void Device::setBackKey(bool held) {
    DeviceState* s = stateFor("setBackKey");
    if (!s) return;
    // Only the change from released to held is a press, so repeated "held" reports do not count
    // again. A press and release within one frame still leaves backKeyDown true until the
    // end-of-frame hook clears it.
    if (held && !s->backKeyHeld) s->backKeyDown = true;
    s->backKeyHeld = held;
}

bool Device::backKey() {
    DeviceState* s = state();
    return s && s->backKeyHeld;
}

bool Device::backKeyDown() {
    DeviceState* s = state();
    return s && s->backKeyDown;
}

// Without an engine this gives the same resting value that a new DeviceState starts with.
Vec3 Device::acceleration() {
    DeviceState* s = state();
    return s ? s->acceleration : Vec3(0, 0, -1);
}

void Device::setAcceleration(const Vec3& g) {
    DeviceState* s = stateFor("setAcceleration");
    if (!s) return;
    // One bad component rejects the whole reading, and the last good one stays in force.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::warning("Device::setAcceleration: the reading must be finite; ignored");
        return;
    }
    s->acceleration = g;
}

// ---- low memory ----------------------------------------------------------------------------------

int Device::addLowMemoryListener(std::function<void()> fn) {
    DeviceState* s = stateFor("addLowMemoryListener");
    // An empty function is turned away here, since calling it in notifyLowMemory() would throw.
    // The 0 returned matches no listener, so removing it later does nothing.
    if (!s || !fn) return 0;
    const int id = s->nextListenerId++;
    s->lowMemoryListeners.emplace_back(id, std::move(fn));
    return id;
}

void Device::removeLowMemoryListener(int id) {
    // Uses the quiet state(): without an engine there is no list to remove from, so a late removal
    // is not worth a warning.
    if (DeviceState* s = state())
        std::erase_if(s->lowMemoryListeners, [id](auto& p) { return p.first == id; });
}

void Device::notifyLowMemory() {
    DeviceState* s = stateFor("notifyLowMemory");
    if (!s) return;
    PlatformRecord::current().lowMemoryWarnings++;
    // A listener may add or remove listeners; call the ones present when the warning came.
    auto listeners = s->lowMemoryListeners;
    // Because the copy is walked, a listener removed by an earlier one in this pass is still
    // called, and one added now waits for the next warning. What a listener captures must
    // therefore stay valid until the pass ends.
    for (auto& [id, fn] : listeners) fn();
}

// ---- reflection ----------------------------------------------------------------------------------

namespace {
// Adapters that give reflection plain functions with by-value parameters. This one drops the
// result, so a refused size shows only in the log.
void setResolutionOp(int w, int h, bool full) { Device::setResolution(w, h, full); }
bool openUrlOp(std::string url) { return Device::openUrl(url); }
void setBackKeyOp(bool held) { Device::setBackKey(held); }
void setAccelerationOp(Vec3 g) { Device::setAcceleration(g); }
void setKeepScreenOnOp(bool on) { Device::setKeepScreenOn(on); }
void setDebugLogOp(bool on) { Device::setDebugLog(on); }
} // namespace

// Properties registered without a setter are read-only to automation. "simulateLowMemory" is bound
// to notifyLowMemory() itself, so a simulated warning is counted and reaches the listeners just
// like a real one.
void Device::reflect(TypeInfo<Device>& t) {
    t.staticProperty("memoryMB", &Device::memoryMB)
        .staticProperty("online", &Device::online)
        .staticProperty("screenWidth", &Device::screenWidth)
        .staticProperty("screenHeight", &Device::screenHeight)
        .staticProperty("fullScreen", &Device::fullScreen)
        .staticProperty("keepScreenOn", &Device::keepScreenOn, &setKeepScreenOnOp)
        .staticProperty("debugLog", &Device::debugLog, &setDebugLogOp)
        .staticProperty("backKey", &Device::backKey, &setBackKeyOp)
        .staticProperty("acceleration", &Device::acceleration, &setAccelerationOp)
        .staticMethod("setResolution", &setResolutionOp)
        .staticMethod("vibrate", &Device::vibrate)
        .staticMethod("openUrl", &openUrlOp)
        .staticMethod("simulateLowMemory", &Device::notifyLowMemory);
}

} // namespace engine
