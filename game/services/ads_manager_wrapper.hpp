#pragma once
// The one entry point through which every screen asks for ads. It owns one unit of the ad network per
// purpose, starts the network after the player's consent, loads the units one after another, and shows,
// hides and reports them. Every show request made before all units were asked to load is dropped
// (InitSucceded); the two rewarded-interstitial handlers are exempt, since their callers fall back to a
// plain interstitial on their own.
//
// Rewarded requests fall back from the rewarded video to a rewarded interstitial and then to a plain
// interstitial, which grants the reward as soon as it shows (a plain interstitial has no reward event).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/ui/text.hpp"

namespace game {

using namespace engine;

class AdsManagerWrapper : public Behaviour {
public:
    using Action = std::function<void()>;

    // ---- units (owned by the ad network; made when the manager awakes) ----
    AdUnit* _inter = nullptr;                      // the ordinary interstitial
    AdUnit* _rewarded = nullptr;                   // the rewarded video
    AdUnit* RewardedBackup_rewardInter = nullptr;  // first fallback of a rewarded request
    AdUnit* RewardedBackup_inter = nullptr;        // second fallback of a rewarded request
    AdUnit* _rewardInter = nullptr;                // the rewarded-interstitial offers
    AdUnit* RewardedInterBackup_inter = nullptr;   // instead of a rewarded interstitial that is not ready
    AdUnit* _cp = nullptr;                         // cross promotion, shown only by ShowCpinterstitial
    AdUnit* _banner = nullptr;                     // the top banner
    AdUnit* _rectBanner = nullptr;                 // the medium rectangle
    AdUnit* _appOpen = nullptr;

    // The rewarded-interstitial countdown panels (after a completed level, after a failed one).
    Ref<GameObject> RewardPanel;
    Ref<GameObject> RewardPanelfail;

    bool InitSucceded = false;   // every unit has been asked to load
    bool AdShown = false;        // an app-open ad was shown, or a marked button was clicked
    bool BannerCalled = false;   // the top banner was requested in this run
    std::vector<std::string> testDeviceIds;
    AdSize adaptiveSize;         // full width, landscape, computed when the manager is made
    Ref<Text> _log;              // optional: short status texts

    AdsManagerWrapper();

    // The manager of this run, or null.
    static AdsManagerWrapper* Instance();

    void awake() override;
    void onDestroy() override;

    // Starts the ad network. Without the player's agreement nothing is started; a second call while the
    // network starts or runs does nothing, so the units are loaded once.
    void initialize(bool agree);

    void ShowInterstitial();
    void ShowCpinterstitial();
    bool IsInterstitialAvailable();
    void ShowRewardedVideo(Action reward);
    bool IsRewardedVideoAvailable();
    void ShowRewardedInterStitial(Action reward);
    void ShowRewardedInterStitialHandler();
    void ShowRewardedInterStitialHandlerFail();
    void ShowRewardedInterBackupInterstitial();
    void ShowBanner(AdPosition position, AdSize size);
    void HideBanner();
    void ShowRectBanner(AdPosition position, AdSize size);
    void HideRectBanner();
    void ShowAppOpen();
    void Log(std::string text);

    // The ids the units are made with: setting ads.unitId.<field>, by default the field's own name.
    static std::string unitId(const std::string& field);

    static void reflect(TypeInfo<AdsManagerWrapper>& t);

private:
    Routine LoadUnits();
    void makeUnits();

    static Ref<AdsManagerWrapper> instance_;
    bool started_ = false;   // initialize ran with agreement
};

} // namespace game
