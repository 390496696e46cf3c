/*
 * Waits a fifth of a second after its screen starts, then asks the ad manager for an interstitial
 * unless the start-up flag is down or the device is short of memory. The test method goes straight
 * to the manager and skips the wait and both conditions.
 */
#include "game/services/show_ads.hpp"

#include "engine/platform/device.hpp"
#include "game/common/scene_names.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/plugins_initialization.hpp"
#include "game/services/show_rectangular_banner.hpp"

namespace game {

namespace {
constexpr float kDelay = 0.2f;   // lets the screen appear before the ad covers it
}

void ShowAds::start() {
    // Gameplay may start the routine without either instance, since the flag and the manager are
    // looked at again after the wait.
    if (index == Scenes::kGamePlay || (PluginsInitialization::Instance() && AdsManagerWrapper::Instance()))
        startRoutine(ShowAfterDelay(), "ShowAfterDelay");
}

Routine ShowAds::ShowAfterDelay() {
    co_await WaitForSeconds(kDelay);
    // The limit itself is refused: 2000 MB gets no ad, 2001 MB does.
    if (!PluginsInitialization::isPluginInitialized || Device::memoryMB() <= ShowRectangularBanner::kMemoryThresholdMB)
        co_return;
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void ShowAds::TestingAd() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void ShowAds::reflect(TypeInfo<ShowAds>& t) {
    t.field("index", &ShowAds::index).method("TestingAd", &ShowAds::TestingAd);
}

} // namespace game
