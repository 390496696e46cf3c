/*
 * Pairs a show request on enabling with a hide request on disabling, both sent through the ad
 * manager and under the same memory limit.
 */
#include "game/services/show_rectangular_banner.hpp"

#include "engine/platform/device.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/plugins_initialization.hpp"

namespace game {

void ShowRectangularBanner::onEnable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!PluginsInitialization::isPluginInitialized || !ads || Device::memoryMB() <= kMemoryThresholdMB) return;
    ads->ShowRectBanner(AdPosition::BottomLeft, AdSize::mediumRectangle());
}

void ShowRectangularBanner::onDisable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    // The start-up flag is not tested here, so hiding does not depend on it.
    if (!ads || Device::memoryMB() <= kMemoryThresholdMB) return;
    ads->HideRectBanner();
}

} // namespace game
