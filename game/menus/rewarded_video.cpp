/*
 * Gives rewards in return for ads. A RewardedVideo button passes the ad manager a callback, and
 * GiveReward then picks the reward from the active scene and the button's flags.
 * RewardedInterPanel asks for its ad after a countdown, RewardedVideoEvent fires a scene event,
 * and RewardPanelsLink hands two panels to the manager. Screens are reached through static
 * instances or by class name, and the reward is skipped when one is missing. Offline, the video
 * buttons request nothing.
 */
#include "game/menus/rewarded_video.hpp"

#include "engine/platform/device.hpp"
#include "engine/ui/text.hpp"
#include "game/common/scene_names.hpp"
#include "game/gameplay/enable_vehicle.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/menus/super_selection/super_car_selection_manager.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"

namespace game {

namespace {

// Calls `method` on `target`; a screen that is not built yet (or lacks the operation) is skipped.
void callOn(Object* target, const char* cls, const char* method) {
    if (!target) {
        Log::info(std::string("reward: no ") + cls + " in this scene; " + method + " skipped");
        return;
    }
    // callMethod reports failure through its result and err, so a misspelt method name shows up in
    // the log and not at build time.
    Value ret;
    std::string err;
    if (!callMethod(*target, method, {}, ret, err))
        Log::warning(std::string("reward: ") + cls + "." + method + " failed: " + err);
}

// The first component of class `cls` in the running scenes, or null (also when the class is unknown).
Component* findByClass(const char* cls) {
    if (!Reflection::find(cls)) return nullptr;
    // Walks through the objects one by one, which suits a one-off reward better than a per-frame
    // call; with several matches the first in this order wins.
    for (GameObject* g : GameObject::allObjects())
        if (Component* c = g->getComponent(std::string_view(cls))) return c;
    return nullptr;
}

void giveSurpriseLevel() { callOn(findByClass("SetSurpriseLevel"), "SetSurpriseLevel", "GiveSurpriseLevel"); }

void addCash(int amount) { DataStorage::Cash(DataStorage::Cash() + amount); }

} // namespace

// ---- RewardedVideo ----

Ref<RewardedVideo> RewardedVideo::instance;

namespace {
// The ad manager to ask for a video, or null: offline the button shows its notice instead.
AdsManagerWrapper* rewardedAdsOrNotice(const Ref<GameObject>& noVideo) {
    // Checked before the manager, so an offline player sees the notice even when no ad manager
    // exists.
    if (!Device::online()) {
        if (noVideo) noVideo->setActive(true);
        return nullptr;
    }
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!ads) Log::info("rewarded video: no ad manager in this run; nothing is requested");
    return ads;
}
} // namespace

void RewardedVideo::onEnable() {
    // With several such buttons in a scene, the one enabled last holds the instance.
    instance = this;
    isRewarded = false;
}

void RewardedVideo::request(void (RewardedVideo::*reward)()) {
    AdsManagerWrapper* ads = rewardedAdsOrNotice(NoVideo);
    if (!ads) return;
    isRewarded = false;
    Ref<RewardedVideo> self(this);
    // The callback may arrive after the button is gone, so it goes through the reference.
    // GiveReward sets isRewarded again, GivebyReward does not.
    ads->ShowRewardedVideo([self, reward] {
        if (RewardedVideo* b = self.get()) (b->*reward)();
    });
}

void RewardedVideo::showRewardedVideo() { request(&RewardedVideo::GiveReward); }
void RewardedVideo::showRewardedbyVideo() { request(&RewardedVideo::GivebyReward); }

void RewardedVideo::ShowSurpriseLevelAd() {
    if (!Device::online()) {
        if (NoVideo) NoVideo->setActive(true);
        return;
    }
    // Refused before a video plays: without the loaded bundle the player gets the error and no ad.
    if (!ConstantValues::AssetBundleLoaded) {
        if (BundlesRetriever* br = BundlesRetriever::Instance()) br->ShowError();
        return;
    }
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!ads) return;
    isRewarded = false;
    // Captures nothing and bypasses GiveReward: the level is given even if this button is gone,
    // and isRewarded stays false.
    ads->ShowRewardedVideo([] { giveSurpriseLevel(); });
}

void RewardedVideo::NoThanks() {
    // Scheduled by name for a second later, so OnLevelFails runs first.
    invoke("ShowInterstitial", 1.0f);
    if (MainScript* ms = MainScript::Instance()) ms->OnLevelFails();
}

void RewardedVideo::ShowInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void RewardedVideo::GiveReward() {
    isRewarded = true;
    const std::string& scene = SceneManager::activeSceneName();
    if (scene == Scenes::kGamePlay) {
        // The vehicle trial is for a button with neither flag set; with just one set, the checks
        // at the end give the reward.
        if (!SupriseLevel && !DoubleReward) {
            if (EnableVehicle::Instance) EnableVehicle::Instance->SetVehicleNow();
            else Log::info("reward: no try-a-vehicle offer open; the trial is skipped");
        }
    } else if (scene == Scenes::kSelection) {
        if (CashReward) addCash(kCashReward);
        else callOn(BusSelection::instance.get(), "BusSelection", "UpdateVehicleAfterReward");
    } else if (scene == Scenes::kSuperSelection) {
        if (CashReward) addCash(kCashReward);
        else callOn(SuperCarSelectionManager::instance.get(), "SuperCarSelectionManager", "UpdateVehicleAfterReward");
    } else if (scene == Scenes::kModeSelection || scene == Scenes::kMainMenu) {
        // Cash is the only reward tied to these two scenes; without CashReward this branch gives
        // nothing.
        if (CashReward) addCash(kCashReward);
    }
    // Checked whatever the scene, on top of what was given above. The two flags exclude each
    // other: with both set, neither reward is given.
    if (SupriseLevel && !DoubleReward) giveSurpriseLevel();
    if (DoubleReward && !SupriseLevel) {
        if (MainScript* ms = MainScript::Instance()) ms->DoubleReward();
    }
}

void RewardedVideo::GivebyReward() {
    if (MainScript* ms = MainScript::Instance()) ms->ReSpawnAfterRewardVideo();
}

void RewardedVideo::reflect(TypeInfo<RewardedVideo>& t) {
    using R = RewardedVideo;
    t.staticField("instance", &R::instance);
    t.field("NoVideo", &R::NoVideo)
        .field("SupriseLevel", &R::SupriseLevel)
        .field("DoubleReward", &R::DoubleReward)
        .field("CashReward", &R::CashReward)
        .field("isRewarded", &R::isRewarded)
        .method("showRewardedVideo", &R::showRewardedVideo)
        .method("showRewardedbyVideo", &R::showRewardedbyVideo)
        .method("ShowSurpriseLevelAd", &R::ShowSurpriseLevelAd)
        .method("NoThanks", &R::NoThanks)
        .method("ShowInterstitial", &R::ShowInterstitial)
        .method("GiveReward", &R::GiveReward)
        .method("GivebyReward", &R::GivebyReward)
        .method("EnableSurpriseBool", &R::EnableSurpriseBool)
        .method("EnableDoubleBool", &R::EnableDoubleBool);
}

// ---- RewardedInterPanel ----

void RewardedInterPanel::onEnable() { startRoutine(Countdown(), "Countdown"); }

Routine RewardedInterPanel::Countdown() {
    // From 3 the text reads 3, 2, 1 for a second each, and the ad is requested after three
    // seconds.
    while (i > 0) {
        if (msg) msg->text = "Ads Starting in " + std::to_string(i) + " sec";
        co_await WaitForSeconds(1);
        i -= 1;
    }
    Ref<RewardedInterPanel> self(this);
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) {
        ads->ShowRewardedInterStitial([self] {
            // One class serves two kinds of panel: the flag picks the doubled reward, otherwise
            // the respawn.
            if (RewardedInterPanel* p = self.get()) {
                if (p->DoubleRewardPanel) p->Reward();
                else p->Rewards();
            }
        });
    }
    // The counter is a member: left at 0, the next opening would skip the loop and request the ad
    // at once.
    i = 3;
    gameObject().setActive(false);   // ends this routine too
}

void RewardedInterPanel::Nothanks() {
    stopRoutine("Countdown");
    i = 3;
    // Declining passes no callback, so neither Reward nor Rewards follows from here.
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowRewardedInterBackupInterstitial();
    gameObject().setActive(false);
}

void RewardedInterPanel::ShowInterstitial() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowInterstitial();
}

void RewardedInterPanel::Reward() {
    if (MainScript* ms = MainScript::Instance()) ms->DoubleReward();
}

void RewardedInterPanel::Rewards() {
    if (MainScript* ms = MainScript::Instance()) ms->ReSpawnAfterRewardVideo();
}

void RewardedInterPanel::reflect(TypeInfo<RewardedInterPanel>& t) {
    using P = RewardedInterPanel;
    t.field("msg", &P::msg)
        .field("i", &P::i)
        .field("DoubleRewardPanel", &P::DoubleRewardPanel)
        .method("Nothanks", &P::Nothanks)
        .method("ShowInterstitial", &P::ShowInterstitial)
        .method("Reward", &P::Reward)
        .method("Rewards", &P::Rewards);
}

// ---- RewardedVideoEvent ----

void RewardedVideoEvent::Show() {
    AdsManagerWrapper* ads = rewardedAdsOrNotice(NoVideo);
    if (!ads) return;
    Ref<RewardedVideoEvent> self(this);
    ads->ShowRewardedVideo([self] {
        // The reward is whatever is attached to OnReward; this class gives nothing itself.
        if (RewardedVideoEvent* e = self.get()) e->OnReward.invoke();
    });
}

void RewardedVideoEvent::reflect(TypeInfo<RewardedVideoEvent>& t) {
    t.field("NoVideo", &RewardedVideoEvent::NoVideo)
        .field("OnReward", &RewardedVideoEvent::OnReward)
        .method("Show", &RewardedVideoEvent::Show);
}

// ---- RewardPanelsLink ----

void RewardPanelsLink::onEnable() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!ads) return;
    // An unset field leaves the manager's panel as it was instead of overwriting it with null.
    if (RewardPanel) ads->RewardPanel = RewardPanel;
    if (RewardPanelfail) ads->RewardPanelfail = RewardPanelfail;
}

void RewardPanelsLink::reflect(TypeInfo<RewardPanelsLink>& t) {
    t.field("RewardPanel", &RewardPanelsLink::RewardPanel).field("RewardPanelfail", &RewardPanelsLink::RewardPanelfail);
}

} // namespace game
