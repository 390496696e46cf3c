/*
 * Turns game events into named analytics events and sets up the remote configuration. The first
 * object to start becomes the lasting instance and, a frame later, reads the analytics setting; if
 * it is on, the ready flag rises and the remote values are fetched. The event methods all go
 * through LogEvent, which drops what arrives while the flag is down.
 */
#include "game/services/ostavo_initialization.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/settings.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/remote_config.hpp"

namespace game {

Ref<OstavoInitialization> OstavoInitialization::instance_;
bool OstavoInitialization::ready_ = false;

namespace {
std::string num(int n) { return std::to_string(n); }
} // namespace

OstavoInitialization* OstavoInitialization::instance() { return instance_.get(); }

void OstavoInitialization::start() {
    if (instance_ && instance_.get() != this) {
        destroy(&gameObject());
        return;
    }
    instance_ = this;
    // The flag is static, so it could still be true from an earlier instance.
    ready_ = false;   // a new run asks again
    dontDestroyOnLoad(&gameObject());
    startRoutine(CheckDependencies(), "CheckDependencies");
}

void OstavoInitialization::onDestroy() {
    // A duplicate being destroyed must not lower the flag of the instance that stays.
    if (instance_.get() != this) return;
    instance_.reset();
    ready_ = false;
}

Routine OstavoInitialization::CheckDependencies() {
    // The answer comes back on a later frame, as a service's would.
    co_await NextFrame();
    // A missing setting counts as on. When it is off the flag stays down and no remote values are
    // fetched from here.
    if (Settings::current().getBool("analytics.enabled", true)) {
        becomeReady();
    } else {
        engine::Log::info("analytics: switched off (analytics.enabled); events are not recorded");
    }
}

void OstavoInitialization::becomeReady() {
    ready_ = true;
    RemoteConfig& rc = RemoteConfig::current();
    // Defaults go in before the fetch, so both keys have a value whether or not the fetch brings
    // one.
    rc.setDefault(kModeSelectionKey, Value(kModeSelectionDefault));
    rc.setDefault(kCrossPromotionKey, Value(kCrossPromotionDefault));
    rc.fetch();
}

void OstavoInitialization::LogEvent(const std::string& info) {
    // Events that come too early are dropped, not queued.
    if (!ready_) return;
    Analytics::current().logEvent(info);
}

// One is added here, so LevelStart(4) logs "Level_Start_No_5"; the other level events write the
// number as given.
void OstavoInitialization::LevelStart(int level) { LogEvent("Level_Start_No_" + num(level + 1)); }
void OstavoInitialization::LevelCutScene(int level) { LogEvent("Level_" + num(level) + "_CutScene"); }
void OstavoInitialization::ModeCutScene(int mode) { LogEvent("Mode_" + num(mode) + "_CutScene"); }
void OstavoInitialization::LevelComplete(int level) { LogEvent("Level_Complete_No_" + num(level)); }
void OstavoInitialization::LevelFail(int level) { LogEvent("Level_Fail_No_" + num(level)); }
void OstavoInitialization::FreeModeStart(int mode) { LogEvent("FreeMode" + num(mode)); }
void OstavoInitialization::DerbiModeStart(int mode) { LogEvent("DerbiMode" + num(mode)); }
void OstavoInitialization::MultiPlayerModeStart(int pvpLevel) { LogEvent("MultiPlayerMode_" + num(pvpLevel)); }
void OstavoInitialization::PvpLevelStart(int pvpLevel) { LogEvent("PVP_Lvl" + num(pvpLevel) + "Start"); }
void OstavoInitialization::PvpLevelWin(int pvpLevel) { LogEvent("PVP_Lvl" + num(pvpLevel) + "Win"); }
void OstavoInitialization::PvpLevelFail(int pvpLevel) { LogEvent("PVP_Lvl" + num(pvpLevel) + "Fail"); }
void OstavoInitialization::EnterDerbiMode() { LogEvent("Enter_in_Derbi_Mode"); }
void OstavoInitialization::SuperCarMode() { LogEvent("SuperCarMode"); }
void OstavoInitialization::StuntCarMode() { LogEvent("StuntCarMode"); }
void OstavoInitialization::FreeModeAdWatched() { LogEvent("FreeMode_Ad_Watched"); }
void OstavoInitialization::FreeModeGemAcquired() { LogEvent("FreeMode_Gem_Acquired"); }
void OstavoInitialization::TotalFreemodeGemsAcquired(int count) { LogEvent("TotalFreemode_Gems_Acquired" + num(count)); }

// Whole minutes, capped at 8: 125 seconds logs "TotalFreemode_GameTime_2Mins", and 600 seconds
// logs 8, which therefore means eight or more. The cap is applied before the conversion to int, so
// a huge or infinite time cannot overflow it.
void OstavoInitialization::TotalFreemodeGameTime(float seconds) {
    // NaN and negative times fall into the first bucket.
    const int minutes = seconds > 0 ? int(std::min(8.0f, std::floor(seconds / 60.0f))) : 0;
    LogEvent("TotalFreemode_GameTime_" + num(minutes) + "Mins");
}

void OstavoInitialization::TotalAdsWatched(int count) { LogEvent("Total_AdsWatched" + num(count)); }

int OstavoInitialization::RemoteModeSelection() {
    // The default is passed again here, so a call made before becomeReady() has registered it
    // still gets a usable value.
    return RemoteConfig::current().getInt(kModeSelectionKey, kModeSelectionDefault);
}

bool OstavoInitialization::RemoteCrossPromotion() {
    return RemoteConfig::current().getBool(kCrossPromotionKey, kCrossPromotionDefault);
}

void OstavoInitialization::reflect(TypeInfo<OstavoInitialization>& t) {
    t.staticProperty("instance", &OstavoInitialization::instance)
        .staticProperty("isReady", &OstavoInitialization::isReady)
        .staticMethod("LogEvent", &OstavoInitialization::LogEvent)
        .staticMethod("RemoteModeSelection", &OstavoInitialization::RemoteModeSelection)
        .staticMethod("RemoteCrossPromotion", &OstavoInitialization::RemoteCrossPromotion);
}

} // namespace game
