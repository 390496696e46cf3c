/*
 * Two flags steer this code. started_ is set before the network is asked to start, and
 * InitSucceded at the end of LoadUnits, the routine that the network's start-up callback launches
 * on this behaviour. In between, calls guarded by InitSucceded do nothing or answer false. The
 * unit pointers come from makeUnits, run by awake or by an initialize call that comes earlier, and
 * show, hide and availability calls go straight through them.
 */
#include "game/services/ads_manager_wrapper.hpp"

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"

namespace game {

Ref<AdsManagerWrapper> AdsManagerWrapper::instance_;

namespace {

// Seconds of game time between two unit loads: the network's start-up work is spread over frames.
constexpr float kLoadSpacing = 0.2f;

} // namespace

// The width is read once, at construction; nothing here recomputes the size if the screen changes
// later.
AdsManagerWrapper::AdsManagerWrapper() : adaptiveSize(AdSize::adaptive(Device::screenWidth())) {}

AdsManagerWrapper* AdsManagerWrapper::Instance() { return instance_.get(); }

std::string AdsManagerWrapper::unitId(const std::string& field) {
    return Settings::current().getString("ads.unitId." + field, field);
}

void AdsManagerWrapper::awake() {
    Device::setDebugLog(false);
    // A later manager destroys its own object and returns before makeUnits, so the first one keeps
    // its units, flags and place as the instance.
    if (instance_ && instance_.get() != this) {
        destroy(&gameObject());
        return;
    }
    instance_ = this;
    BannerCalled = false;
    dontDestroyOnLoad(&gameObject());
    makeUnits();
}

void AdsManagerWrapper::onDestroy() {
    // A discarded duplicate passes through here too; without the identity test it would clear the
    // reference to the manager that stays.
    if (instance_.get() == this) instance_.reset();
}

void AdsManagerWrapper::makeUnits() {
    AdNetwork& net = AdNetwork::current();
    // The network returns a reference and only its address is kept, so these pointers must not be
    // deleted here.
    auto unit = [&](const char* field, AdFormat format) { return &net.unit(unitId(field), format); };
    _inter = unit("_inter", AdFormat::Interstitial);
    _rewarded = unit("_rewarded", AdFormat::Rewarded);
    RewardedBackup_rewardInter = unit("RewardedBackup_rewardInter", AdFormat::RewardedInterstitial);
    RewardedBackup_inter = unit("RewardedBackup_inter", AdFormat::Interstitial);
    _rewardInter = unit("_rewardInter", AdFormat::RewardedInterstitial);
    RewardedInterBackup_inter = unit("RewardedInterBackup_inter", AdFormat::Interstitial);
    _cp = unit("_cp", AdFormat::Interstitial);
    _banner = unit("_banner", AdFormat::Banner);
    _rectBanner = unit("_rectBanner", AdFormat::MediumRectangle);
    _appOpen = unit("_appOpen", AdFormat::AppOpen);
}

void AdsManagerWrapper::initialize(bool agree) {
    // Refusal returns before started_ is set, so a later call with agreement can still start the
    // network.
    if (!agree) {
        engine::Log::info("ads: no consent, the ad network stays off");
        return;
    }
    if (started_) return;
    if (!_inter) makeUnits();   // called before the manager awoke
    started_ = true;
    AdNetwork& net = AdNetwork::current();
    Ref<AdsManagerWrapper> self(this);
    net.initialize([self](const std::vector<AdNetwork::AdapterStatus>& adapters) {
        for (const auto& a : adapters)
            engine::Log::debug("Adapter: " + a.name + (a.ready ? " is initialized." : " not ready."));
        // The callback may run after the manager is gone, which is why it captures a Ref instead
        // of a bare this and tests it before use.
        if (!self) return;
        // If the routine cannot start, InitSucceded stays false and the guarded calls go on doing
        // nothing.
        if (!self->startRoutine(self->LoadUnits(), "LoadUnits"))
            engine::Log::warning("ads: the ad manager is inactive; no unit is loaded");
    });
    Log("Init Called");
    if (!testDeviceIds.empty()) net.setTestDevices(testDeviceIds);
}

// _inter is requested without a wait and the other seven units follow 0.2 s apart, so the last
// request comes at least 1.4 s of game time after the first. The flag at the end means that these
// loads were requested, not that ads have arrived; availability still has to be checked per unit.
// The two banner units are not loaded here and are first used by their show calls.
Routine AdsManagerWrapper::LoadUnits() {
    Log("Init Success");
    _inter->load();
    for (AdUnit* u : {_rewarded, _cp, _rewardInter, _appOpen, RewardedBackup_rewardInter, RewardedBackup_inter,
                      RewardedInterBackup_inter}) {
        co_await WaitForSeconds(kLoadSpacing);
        u->load();
    }
    InitSucceded = true;
}

void AdsManagerWrapper::ShowInterstitial() {
    if (InitSucceded) _inter->show();
}

void AdsManagerWrapper::ShowCpinterstitial() {
    if (InitSucceded) _cp->show();
}

bool AdsManagerWrapper::IsInterstitialAvailable() { return InitSucceded && _inter->isAvailable(); }

bool AdsManagerWrapper::IsRewardedVideoAvailable() { return InitSucceded && _rewarded->isAvailable(); }

// At most one unit is shown, picked by what is available at the moment of the call. If none is,
// the reward is not called and the caller gets no sign of it. In the last branch show() must
// return true before the reward runs, and an empty Action is tested first because calling one
// throws.
void AdsManagerWrapper::ShowRewardedVideo(Action reward) {
    if (!InitSucceded) return;
    if (_rewarded->isAvailable()) {
        _rewarded->show(std::move(reward));
    } else if (RewardedBackup_rewardInter->isAvailable()) {
        RewardedBackup_rewardInter->show(std::move(reward));
    } else if (RewardedBackup_inter->isAvailable()) {
        // A plain interstitial has no reward event: the reward goes with the showing, but only when the
        // ad did show.
        if (RewardedBackup_inter->show() && reward) reward();
    }
}

void AdsManagerWrapper::ShowRewardedInterStitial(Action reward) {
    if (InitSucceded) _rewardInter->show(std::move(reward));
}

// The guard is the unit pointer rather than InitSucceded, so this already works while the units
// are loading. An available ad only opens the panel; no ad is shown from here in that case.
void AdsManagerWrapper::ShowRewardedInterStitialHandler() {
    if (!_rewardInter) return;
    if (_rewardInter->isAvailable()) {
        if (RewardPanel) RewardPanel->setActive(true);
    } else {
        RewardedInterBackup_inter->show();
    }
}

// The same choice with the panel for a failed level, but the fallback is the ordinary
// interstitial, not the separate backup unit.
void AdsManagerWrapper::ShowRewardedInterStitialHandlerFail() {
    if (!_rewardInter) return;
    if (_rewardInter->isAvailable()) {
        if (RewardPanelfail) RewardPanelfail->setActive(true);
    } else {
        _inter->show();
    }
}

void AdsManagerWrapper::ShowRewardedInterBackupInterstitial() {
    if (InitSucceded) RewardedInterBackup_inter->show();
}

void AdsManagerWrapper::ShowBanner(AdPosition position, AdSize size) {
    // A request dropped because loading is unfinished leaves BannerCalled false, so it can be made
    // again. Once one goes through, later ones are ignored while the flag is set, and HideBanner
    // does not clear it.
    if (!InitSucceded || BannerCalled) return;
    _banner->show(position, size);
    BannerCalled = true;
}

void AdsManagerWrapper::HideBanner() {
    if (InitSucceded) _banner->hide();
}

void AdsManagerWrapper::ShowRectBanner(AdPosition position, AdSize size) {
    if (InitSucceded) _rectBanner->show(position, size);
}

void AdsManagerWrapper::HideRectBanner() {
    if (InitSucceded) _rectBanner->hide();
}

void AdsManagerWrapper::ShowAppOpen() {
    if (!InitSucceded) return;
    _appOpen->show();
    AdShown = true;
}

void AdsManagerWrapper::Log(std::string text) {
    // The debug line must come first, since the move below may leave the string empty.
    engine::Log::debug("ads: " + text);
    if (_log) _log->text = std::move(text);
}

// The show calls that take a reward callback, or a position and size, are not listed, so they
// cannot be reached by name and need a direct call.
void AdsManagerWrapper::reflect(TypeInfo<AdsManagerWrapper>& t) {
    t.field("RewardPanel", &AdsManagerWrapper::RewardPanel)
        .field("RewardPanelfail", &AdsManagerWrapper::RewardPanelfail)
        .field("InitSucceded", &AdsManagerWrapper::InitSucceded)
        .field("AdShown", &AdsManagerWrapper::AdShown)
        .field("BannerCalled", &AdsManagerWrapper::BannerCalled)
        .field("testDeviceIds", &AdsManagerWrapper::testDeviceIds)
        .field("_log", &AdsManagerWrapper::_log)
        .method("initialize", &AdsManagerWrapper::initialize)
        .method("ShowInterstitial", &AdsManagerWrapper::ShowInterstitial)
        .method("ShowCpinterstitial", &AdsManagerWrapper::ShowCpinterstitial)
        .method("IsInterstitialAvailable", &AdsManagerWrapper::IsInterstitialAvailable)
        .method("IsRewardedVideoAvailable", &AdsManagerWrapper::IsRewardedVideoAvailable)
        .method("ShowRewardedInterStitialHandler", &AdsManagerWrapper::ShowRewardedInterStitialHandler)
        .method("ShowRewardedInterStitialHandlerFail", &AdsManagerWrapper::ShowRewardedInterStitialHandlerFail)
        .method("ShowRewardedInterBackupInterstitial", &AdsManagerWrapper::ShowRewardedInterBackupInterstitial)
        .method("HideBanner", &AdsManagerWrapper::HideBanner)
        .method("HideRectBanner", &AdsManagerWrapper::HideRectBanner)
        .method("ShowAppOpen", &AdsManagerWrapper::ShowAppOpen)
        .method("Log", &AdsManagerWrapper::Log)
        .staticProperty("Instance", &AdsManagerWrapper::Instance);
}

} // namespace game
