/*
 * Declares the settings of the services, turns two of them into folders and strips private parts
 * from addresses. Each folder function calls defineSettings() first, so the keys exist whichever
 * function is called first. Folders are worked out anew on each call, so a changed setting takes
 * effect at the next one. resolve() then joins a relative path from a setting to such a folder.
 */
#include "engine/services/service_config.hpp"

#include <mutex>
#include <system_error>

#include "engine/platform/settings.hpp"
#include "engine/services/notifications.hpp"

namespace engine {

void ServiceConfig::defineSettings() {
    static std::once_flag once;   // declared keys survive Settings::resetToDefaults
    // call_once lets defineOnce() run a single time even when several threads arrive together; the
    // others wait until the keys are declared.
    std::call_once(once, defineOnce);
}

void ServiceConfig::defineOnce() {
    Settings& s = Settings::current();

    // Empty is kept as a marker and replaced only when dataDir() or installDir() is asked, so the
    // fallback folder is not stored in the settings.
    s.define("data.dir", Value(""), "data folder of the services (analytics, delivered packs); empty: the current folder");
    s.define("install.dir", Value(""), "folder of the installed game; empty: the folder of the running program");

    s.define("http.connectTimeoutSeconds", Value(10.0), "seconds to wait for a connection");
    s.define("http.timeoutSeconds", Value(30.0), "seconds a whole request may take; 0: no limit");
    s.define("http.maxBytes", Value(16.0 * 1024 * 1024), "largest response body accepted; 0: no limit");

    s.define("pack.source", Value("packs/{name}.srpack"),
             "where a pack comes from: a path (relative to install.dir) or an http(s) address; {name} is the pack's name");
    // 268435456 bytes, sixteen times the default of http.maxBytes above.
    s.define("pack.maxBytes", Value(256.0 * 1024 * 1024), "largest pack accepted, in bytes");
    s.define("pack.waitForWifi", Value(false), "the store holds downloads until this is switched off (Wi-Fi reached)");
    s.define("pack.publicKeyFile", Value("keys/pack.pub"), "the public key packs are signed for (relative to install.dir)");
    s.define("pack.downloadTimeoutSeconds", Value(900.0), "seconds a pack download may take; 0: no limit");

    s.define("analytics.rotateBytes", Value(1024.0 * 1024), "analytics log size at which it is rotated (one previous file kept)");

    s.define("remoteConfig.file", Value("remote_config.json"), "remote configuration file (relative to data.dir)");

    s.define("notifications.command", Value("notify-send"),
             "program that shows a desktop notification (title and body as arguments); empty: log only");

    s.define("ads.fillRate", Value(1.0), "chance that an ad load fills, 0 to 1 (per unit: ads.unit.<id>.fillRate)");
    s.define("ads.loadLatencySeconds", Value(0.5), "seconds an ad load takes (per unit: ads.unit.<id>.loadLatencySeconds)");
    s.define("ads.rewardedWatchSeconds", Value(5.0), "seconds a rewarded ad must be watched to earn the reward");
    s.define("ads.closeEarlyForfeits", Value(true), "closing a rewarded ad before its countdown ends loses the reward");
    s.define("ads.retryDelaySeconds", Value(2.0), "first wait before a failed load is retried; doubles per failure");
    s.define("ads.retryMaxDelaySeconds", Value(60.0), "longest wait between load retries");
    s.define("ads.seed", Value(1), "seed of the fill draws (each unit draws from its own sequence)");
    s.define("ads.autoCloseSeconds", Value(0.0),
             "a full-screen ad closes by itself after this many seconds (after a rewarded countdown); 0: never");
}

void ServiceConfig::setDataDir(const std::filesystem::path& dir) {
    defineSettings();
    std::string err;
    Settings::current().set("data.dir", Value(dir.string()), err);
}

std::filesystem::path ServiceConfig::dataDir() {
    defineSettings();
    const std::string d = Settings::current().getString("data.dir");
    // The current folder is read at this moment, so a program that changes it gets another data
    // folder from the next call.
    if (d.empty()) return std::filesystem::current_path();
    return d;
}

void ServiceConfig::setInstallDir(const std::filesystem::path& dir) {
    defineSettings();
    std::string err;
    Settings::current().set("install.dir", Value(dir.string()), err);
}

std::filesystem::path ServiceConfig::installDir() {
    defineSettings();
    const std::string d = Settings::current().getString("install.dir");
    if (!d.empty()) return d;
    std::error_code ec;
    // On Linux this link points at the running program: /opt/game/run gives /opt/game. With the
    // error code passed in, an unreadable link does not throw but falls back to the current
    // folder.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path ServiceConfig::resolve(const std::string& path, const std::filesystem::path& base) {
    const std::filesystem::path p(path);
    // With base /opt/game, keys/pack.pub becomes /opt/game/keys/pack.pub, while /etc/pack.pub
    // stays as it is.
    return p.is_absolute() ? p : base / p;
}

void startServices() {
    // Comes first so that notifications.command is declared before the notifications service is
    // made.
    ServiceConfig::defineSettings();
    Notifications::current();
}

std::string redactUrl(const std::string& url) {
    std::string out = url;
    const size_t scheme = out.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = out.find_first_of("/?#", hostStart);
    const size_t at = out.rfind('@', pathStart == std::string::npos ? out.size() : pathStart);
    // An @ before the host start must not count: at + 1 - hostStart is unsigned and would wrap to
    // a huge length.
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
    // Searched afresh because the erase above shifted the positions; a fragment after # is dropped
    // too.
    const size_t q = out.find_first_of("?#");
    if (q != std::string::npos) out.erase(q);
    return out;
}

} // namespace engine
