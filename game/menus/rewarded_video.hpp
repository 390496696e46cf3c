#pragma once
// Watched ads turned into rewards.
//   RewardedVideo       a watch-video button; its flags and the running scene decide the reward.
//   RewardedInterPanel  the "Ads Starting in N sec" countdown before a rewarded interstitial.
//   RewardedVideoEvent  a watch-video button whose reward is a scene event (more time, full health).
//   RewardPanelsLink    hands the scene's two countdown panels to the ad manager.
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class Text;
}

namespace game {

using namespace engine;

class RewardedVideo : public Behaviour {
public:
    static Ref<RewardedVideo> instance;   // the button enabled last

    Ref<GameObject> NoVideo;   // optional: shown instead of a request when offline
    bool SupriseLevel = false;
    bool DoubleReward = false;
    bool CashReward = false;   // garages and menus: 1000 cash instead of a vehicle
    bool isRewarded = false;

    static constexpr int kCashReward = 1000;

    void onEnable() override;

    void showRewardedVideo();
    void showRewardedbyVideo();
    void ShowSurpriseLevelAd();
    void NoThanks();
    void ShowInterstitial();
    void GiveReward();
    void GivebyReward();
    void EnableSurpriseBool() { SupriseLevel = true; }
    void EnableDoubleBool() { DoubleReward = true; }

    static void reflect(TypeInfo<RewardedVideo>& t);

private:
    // Asks for a rewarded ad whose reward runs `reward` on this button; offline shows NoVideo.
    void request(void (RewardedVideo::*reward)());
};

class RewardedInterPanel : public Behaviour {
public:
    Ref<Text> msg;
    int i = 5;   // seconds left: 5 for a panel's first countdown, 3 for later ones
    // The panel after a completed level: the ad doubles the reward instead of respawning.
    bool DoubleRewardPanel = false;

    void onEnable() override;
    void Nothanks();
    void ShowInterstitial();
    void Reward();
    void Rewards();

    static void reflect(TypeInfo<RewardedInterPanel>& t);

private:
    Routine Countdown();
};

class RewardedVideoEvent : public Behaviour {
public:
    Ref<GameObject> NoVideo;   // optional: shown instead of a request when offline
    SceneEvent OnReward;

    void Show();

    static void reflect(TypeInfo<RewardedVideoEvent>& t);
};

class RewardPanelsLink : public Behaviour {
public:
    Ref<GameObject> RewardPanel, RewardPanelfail;

    void onEnable() override;   // the ad manager of the run shows these panels from now on

    static void reflect(TypeInfo<RewardPanelsLink>& t);
};

} // namespace game
