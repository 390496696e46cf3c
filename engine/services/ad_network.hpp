#pragma once
// The local ad network: ad units that behave like a mobile ad SDK's, serving the game's own promotional
// panels. A unit loads (after a latency, filling or not by a repeatable draw), is available, shows, and
// reloads after it closes; a failed load is retried with a growing wait. All timing is unscaled engine
// time, so frames stepped in a test play out exactly as in a run.
//
// A full-screen ad (interstitial, rewarded, rewarded interstitial, app-open) freezes nothing by itself:
// it is "showing" until closed, and a presenter (the UI side) draws it from currentAd(), the remaining
// countdown and closeCurrent(). A rewarded kind earns its reward when its countdown (setting
// ads.rewardedWatchSeconds) runs out while it shows; closing it before that forfeits the reward when
// ads.closeEarlyForfeits is on, and grants it on close otherwise. Banners show at a position and stay
// until hidden.
//
// Every load request, fill, show, reward, close and hide is recorded for the automation `ads` command:
// {"unit": "_inter", "op": "show", "shown": true, "t": 3.0}.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace engine {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MediumRectangle, AppOpen };
const char* adFormatName(AdFormat f);   // "interstitial", "rewarded", "rewardedInterstitial", ...
bool isFullScreenAd(AdFormat f);
bool isRewardedAd(AdFormat f);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition p);

struct AdSize {
    int width = 320, height = 50;
    static AdSize banner() { return {320, 50}; }
    static AdSize mediumRectangle() { return {300, 250}; }
    // Full width at a landscape banner's height.
    static AdSize adaptive(int screenWidth) { return {screenWidth, screenWidth >= 728 ? 90 : 50}; }
};

enum class AdEventType { Loaded, FailedToLoad, Opened, Closed, Rewarded, FailedToShow };
const char* adEventName(AdEventType e);

class AdUnit;
class AdNetwork;

struct AdEvent {
    AdEventType type;
    AdUnit* unit;
    std::string message;   // why a load or show failed
};

using AdListener = std::function<void(const AdEvent&)>;

class AdUnit {
public:
    const std::string& id() const { return id_; }
    AdFormat format() const { return format_; }

    // Starts a load unless one is under way or an ad is loaded or showing.
    void load();
    bool isLoading() const { return state_ == State::Loading; }
    // A loaded ad that can be shown now.
    bool isAvailable() const { return state_ == State::Loaded; }
    bool isShowing() const { return state_ == State::Showing; }

    // Full-screen kinds: shows the loaded ad; false (and FailedToShow) when there is none, another
    // full-screen ad is showing or the network is not initialised. A banner shows at its last position.
    bool show();
    // Rewarded kinds: `reward` runs once, when the reward is earned. Other kinds refuse.
    bool show(std::function<void()> reward);
    // Banners: shown at once when loaded, else as soon as a load fills.
    bool show(AdPosition position, AdSize size);
    // Banners: hidden (the loaded ad is kept for the next show).
    void hide();
    AdPosition position() const { return position_; }
    AdSize size() const { return size_; }

    // Seconds this ad has been showing; 0 when it is not.
    double showingSeconds() const;

    int addListener(AdListener fn);
    void removeListener(int id);

private:
    friend class AdNetwork;
    enum class State { Idle, Loading, Loaded, Showing, WaitingToRetry };
    AdUnit(AdNetwork& network, std::string id, AdFormat format);
    void emit(AdEventType type, std::string message = {});
    double draw();
    bool refuseShow(const std::string& why);
    void startLoad(bool retry);

    AdNetwork& net_;
    std::string id_;
    AdFormat format_;
    State state_ = State::Idle;
    uint64_t rng_ = 0;
    double readyAt_ = 0, retryAt_ = 0, shownAt_ = 0;
    int failures_ = 0;
    bool earned_ = false;
    std::function<void()> reward_;
    bool wantVisible_ = false;   // banners: show when loaded
    AdPosition position_ = AdPosition::Top;
    AdSize size_;
    std::vector<std::pair<int, AdListener>> listeners_;
    int nextListener_ = 1;
};

class AdNetwork {
public:
    AdNetwork();
    ~AdNetwork();
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    static AdNetwork& current();

    struct AdapterStatus {
        std::string name;
        bool ready = false;
        std::string description;
    };
    // Completes on the next frame, like an SDK's start-up; loads before that fail.
    void initialize(std::function<void(const std::vector<AdapterStatus>&)> done = {});
    bool isInitialized() const { return initialized_; }
    void setTestDevices(std::vector<std::string> ids) { testDevices_ = std::move(ids); }
    const std::vector<std::string>& testDevices() const { return testDevices_; }

    // The unit `id`, made on first use. Asking again with another format keeps the first (with a warning).
    AdUnit& unit(const std::string& id, AdFormat format);
    AdUnit* find(std::string_view id);

    // ---- for the presenter ----
    // The full-screen ad showing, or null.
    AdUnit* currentAd() const { return current_; }
    // Seconds until the current rewarded ad earns its reward; 0 when earned or not rewarded.
    double remainingCountdown() const;
    bool currentRewardEarned() const;
    // The close button. Returns false when nothing full-screen is showing.
    bool closeCurrent();
    std::vector<AdUnit*> visibleBanners() const;

    // Every event of every unit.
    int addListener(AdListener fn);
    void removeListener(int id);

    static constexpr size_t kMaxRecords = 10000;
    Value::List automationRecords() const;

    // Advances loads, retries, countdowns (the engine calls it every frame).
    void step();

private:
    friend class AdUnit;
    void record(const AdUnit& u, const char* op, Value::Map fields = {});
    void emit(const AdEvent& e);

    std::vector<std::unique_ptr<AdUnit>> units_;
    AdUnit* current_ = nullptr;
    bool initialized_ = false, initializing_ = false;
    std::function<void(const std::vector<AdapterStatus>&)> initDone_;
    std::vector<std::string> testDevices_;
    std::deque<Value> records_;
    std::vector<std::pair<int, AdListener>> listeners_;
    int nextListener_ = 1;
    int hook_ = 0;
};

} // namespace engine
