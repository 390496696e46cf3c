/*
 * Decides at start whether the consent dialog is needed, and leads every answer into one timed
 * hand-over to the main menu. An agreement given before skips the dialog, starts the ads and hands
 * over at once; otherwise Ok or No does it. Both answers go through beginHandOver, whose flag
 * makes later taps return early. PrivacyPolicy stands apart and only opens a configured address.
 */
#include "game/menus/consent/user_consent.hpp"

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "game/common/scene_names.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/plugins_initialization.hpp"

namespace game {

namespace {

void startAds() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->initialize(true);
}

} // namespace

void UserConsent::start() {
    const bool agreed = DataStorage::getInt("UserConsent") == 1 || Settings::current().getBool("ads.assumeConsent", false);
    if (!agreed) {
        if (Panel) Panel->setActive(true);
        return;
    }
    if (Panel) Panel->setActive(false);
    startAds();
    beginHandOver();
}

void UserConsent::Ok() {
    // One answer per start: the dialog is gone once answered, but a second tap in the same frame
    // must not start a second hand-over.
    if (handingOver_) return;
    menu::click();
    PluginsInitialization::isConsent = true;
    startAds();
    if (Panel) Panel->setActive(false);
    DataStorage::setInt("UserConsent", 1);
    DataStorage::setInt("NoAdsAllow", 0);
    beginHandOver();
}

// UserConsent is left unwritten here, so start asks again next time; the refusal itself is kept in
// NoAdsAllow.
void UserConsent::No() {
    if (handingOver_) return;
    menu::click();
    PluginsInitialization::isConsent = true;
    DataStorage::setInt("NoAdsAllow", 1);
    // The dialog goes too: an Ok pressed during the wait would start the ads the player declined.
    if (Panel) Panel->setActive(false);
    beginHandOver();
}

void UserConsent::PrivacyPolicy() {
    // The index becomes part of a settings key, so it is checked first: 6 is the last valid entry,
    // and 7 is logged and opens nothing.
    if (Policy < 0 || Policy >= kPolicies) {
        Log::warning("UserConsent: Policy " + std::to_string(Policy) + " names no privacy policy (0.." +
                     std::to_string(kPolicies - 1) + "); nothing opens");
        return;
    }
    const std::string key = "links.privacyPolicy." + std::to_string(Policy);
    const std::string url = Settings::current().getString(key);
    if (url.empty()) {
        Log::warning("UserConsent: no privacy policy address set (" + key + ")");
        return;
    }
    Device::openUrl(url);
}

void UserConsent::beginHandOver() {
    // Set before the routine starts, so an Ok or No arriving during the wait is already refused.
    handingOver_ = true;
    startRoutine(HandOver(), "HandOver");
}

// The menu loads about 13 seconds after the answer: 10 before the ad call and 3 after it. The ads
// manager is looked up after the first wait, and without one the hand-over still completes.
Routine UserConsent::HandOver() {
    co_await WaitForSeconds(kWaitBeforeAd);
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowAppOpen();
    co_await WaitForSeconds(kWaitAfterAd);
    DataStorage::OpenAd = true;
    LoadMainMenuScene();
}

void UserConsent::LoadMainMenuScene() { MainScript::goToScene(Scenes::kMainMenu); }

void UserConsent::reflect(TypeInfo<UserConsent>& t) {
    t.field("Panel", &UserConsent::Panel)
        .field("Policy", &UserConsent::Policy)
        .method("Ok", &UserConsent::Ok)
        .method("No", &UserConsent::No)
        .method("PrivacyPolicy", &UserConsent::PrivacyPolicy)
        .method("LoadMainMenuScene", &UserConsent::LoadMainMenuScene);
}

} // namespace game
