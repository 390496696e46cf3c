/*
 * Simulates ad units as small state machines driven by unscaled engine time. Calls such as load(),
 * show() and hide() act at once, while step(), hooked into each frame, finishes start-up, loads,
 * retries, rewards and automatic closing by comparing the clock with stored times. The network's
 * current_ is the one full-screen ad on show, set by show() and cleared by closeCurrent(); banners
 * don't use it. Changes are recorded for automation and emitted to the unit's listeners, then the
 * network's. initialize() and a following step() must come before a load or show is accepted.
 */
#include "engine/services/ad_network.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/service_config.hpp"

namespace engine {

const char* adFormatName(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewardedInterstitial";
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "mediumRectangle";
    case AdFormat::AppOpen: return "appOpen";
    }
    return "unknown";
}

// Defined by exclusion: a format added to the enum counts as full-screen until it is listed here.
// show(), hide() and step() all branch on this.
bool isFullScreenAd(AdFormat f) { return f != AdFormat::Banner && f != AdFormat::MediumRectangle; }
bool isRewardedAd(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

const char* adPositionName(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "topLeft";
    case AdPosition::TopRight: return "topRight";
    case AdPosition::BottomLeft: return "bottomLeft";
    case AdPosition::BottomRight: return "bottomRight";
    case AdPosition::Center: return "center";
    }
    return "unknown";
}

const char* adEventName(AdEventType e) {
    switch (e) {
    case AdEventType::Loaded: return "loaded";
    case AdEventType::FailedToLoad: return "failedToLoad";
    case AdEventType::Opened: return "opened";
    case AdEventType::Closed: return "closed";
    case AdEventType::Rewarded: return "rewarded";
    case AdEventType::FailedToShow: return "failedToShow";
    }
    return "unknown";
}

namespace {

double now() { return Time::unscaledTimeExact(); }

// A unit's own setting when given (ads.unit.<id>.<name>), else the network-wide one.
double unitNumber(const std::string& unit, const char* name, double def) {
    const Settings& s = Settings::current();
    // For unit "_inter" and name "fillRate" this looks up ads.unit._inter.fillRate, then
    // ads.fillRate, then takes def. A unit value that is not a number is passed over like a
    // missing one.
    const Value v = s.value("ads.unit." + unit + "." + name);
    if (v.isNumber()) return v.asFloat();
    return s.getNumber(std::string("ads.") + name, def);
}

// The SplitMix64 generator: it advances the caller's state and returns a scrambled copy, so
// successive calls on one state give a repeatable sequence.
uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// FNV-1a: a unit's draws depend on its id, not on the order units were made in.
uint64_t hashId(std::string_view id) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : id) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

} // namespace

// ---- AdUnit ----

AdUnit::AdUnit(AdNetwork& network, std::string id, AdFormat format) : net_(network), id_(std::move(id)), format_(format) {
    // The same id and ads.seed replay the same fills; changing the seed changes the draws of units
    // made afterwards.
    rng_ = hashId(id_) ^ uint64_t(Settings::current().getInt("ads.seed", 1));
    size_ = format == AdFormat::MediumRectangle ? AdSize::mediumRectangle() : AdSize::banner();
    position_ = format == AdFormat::MediumRectangle ? AdPosition::BottomLeft : AdPosition::Top;
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them into 0 up to but not
// including 1.
double AdUnit::draw() { return double(splitmix(rng_) >> 11) * 0x1.0p-53; }

void AdUnit::emit(AdEventType type, std::string message) {
    const AdEvent e{type, this, std::move(message)};
    // Iterates over a copy, since a listener may add or remove listeners while it runs. One
    // removed during the event can therefore still receive it.
    auto ls = listeners_;
    for (auto& [id, fn] : ls) fn(e);
    net_.emit(e);
}

int AdUnit::addListener(AdListener fn) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void AdUnit::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

// Latency is read when the load starts, with a negative setting taken as 0. The outcome is decided
// later, in the first step() at or after readyAt_.
void AdUnit::startLoad(bool retry) {
    state_ = State::Loading;
    readyAt_ = now() + std::max(0.0, unitNumber(id_, "loadLatencySeconds", 0.5));
    Value::Map fields;
    if (retry) fields.emplace_back("retry", Value(true));
    net_.record(*this, "load", std::move(fields));
}

void AdUnit::load() {
    // A call while waiting to retry skips the rest of the wait but keeps the failure count, so
    // another miss lengthens the next delay.
    if (state_ != State::Idle && state_ != State::WaitingToRetry) return;
    if (!net_.isInitialized()) {
        // The state is left as it was, so no retry is scheduled; the caller must load again after
        // start-up.
        net_.record(*this, "load", {{"refused", Value("the ad network is not initialised")}});
        emit(AdEventType::FailedToLoad, "the ad network is not initialised");
        return;
    }
    startLoad(false);
}

bool AdUnit::refuseShow(const std::string& why) {
    net_.record(*this, "show", {{"shown", Value(false)}, {"reason", Value(why)}});
    emit(AdEventType::FailedToShow, why);
    return false;
}

bool AdUnit::show() {
    // Banners go to the positioned overload, which sends full-screen formats back here. The two
    // tests are opposites, so the calls can't loop.
    if (!isFullScreenAd(format_)) return show(position_, size_);
    if (!net_.isInitialized()) return refuseShow("the ad network is not initialised");
    if (net_.current_ && net_.current_ != this) return refuseShow("another ad is showing");
    if (state_ == State::Showing) return refuseShow("already showing");
    if (state_ != State::Loaded) return refuseShow("no ad loaded");
    // State and current_ are set before Opened goes out, so a listener already finds this unit
    // through currentAd().
    state_ = State::Showing;
    shownAt_ = now();
    earned_ = false;
    net_.current_ = this;
    net_.record(*this, "show", {{"shown", Value(true)}});
    emit(AdEventType::Opened);
    return true;
}

bool AdUnit::show(std::function<void()> reward) {
    if (!isRewardedAd(format_)) return refuseShow(std::string("a reward needs a rewarded unit, not ") + adFormatName(format_));
    const bool shown = show();
    // Stored only after a successful show, so a refused call can't replace the callback of an ad
    // already on screen.
    if (shown) reward_ = std::move(reward);
    return shown;
}

bool AdUnit::show(AdPosition position, AdSize size) {
    if (isFullScreenAd(format_)) return show();
    if (!net_.isInitialized()) return refuseShow("the ad network is not initialised");
    position_ = position;
    size_ = size;
    // Remembered before the load check: a banner that isn't ready returns false here, yet step()
    // shows it when a load fills, even after failed tries.
    wantVisible_ = true;
    if (state_ == State::Showing) return true;   // moved, still visible
    if (state_ != State::Loaded) {
        net_.record(*this, "show", {{"shown", Value(false)}, {"reason", Value("loading")}});
        load();
        return false;
    }
    state_ = State::Showing;
    shownAt_ = now();
    net_.record(*this, "show", {{"shown", Value(true)}, {"position", Value(adPositionName(position_))}});
    emit(AdEventType::Opened);
    return true;
}

void AdUnit::hide() {
    if (isFullScreenAd(format_)) return;
    // Cleared whatever the state, so a load still under way won't bring the banner up when it
    // fills.
    wantVisible_ = false;
    if (state_ != State::Showing) return;
    state_ = State::Loaded;
    net_.record(*this, "hide");
    emit(AdEventType::Closed);
}

double AdUnit::showingSeconds() const { return state_ == State::Showing ? now() - shownAt_ : 0.0; }

// ---- AdNetwork ----

AdNetwork::AdNetwork() {
    ServiceConfig::defineSettings();
    // The hook captures this, which is why the destructor removes it and the class can't be
    // copied.
    hook_ = Engine::current().addHook(Phase::Animate, [this] { step(); });
}

AdNetwork::~AdNetwork() {
    // The engine may already be gone at this point, hence tryCurrent() and the null check.
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
}

AdNetwork& AdNetwork::current() { return Engine::current().service<AdNetwork>(); }

void AdNetwork::initialize(std::function<void(const std::vector<AdapterStatus>&)> done) {
    initDone_ = std::move(done);
    // Only marks the request; the next step() sets initialized_ and runs the callback.
    initializing_ = true;
}

AdUnit& AdNetwork::unit(const std::string& id, AdFormat format) {
    if (AdUnit* u = find(id)) {
        if (u->format() != format)
            Log::warning("ads: unit " + id + " is " + adFormatName(u->format()) + ", not " + adFormatName(format));
        return *u;
    }
    // Units are held by pointer and not erased, so returned references stay valid as the vector
    // grows. The constructor is private, which rules out make_unique.
    units_.push_back(std::unique_ptr<AdUnit>(new AdUnit(*this, id, format)));
    return *units_.back();
}

AdUnit* AdNetwork::find(std::string_view id) {
    for (auto& u : units_)
        if (u->id() == id) return u.get();
    return nullptr;
}

double AdNetwork::remainingCountdown() const {
    // With a 5 second watch time and 3.2 seconds shown, 1.8 remain.
    if (!current_ || !isRewardedAd(current_->format()) || current_->earned_) return 0.0;
    const double watch = Settings::current().getNumber("ads.rewardedWatchSeconds", 5);
    return std::max(0.0, watch - current_->showingSeconds());
}

bool AdNetwork::currentRewardEarned() const { return current_ && current_->earned_; }

bool AdNetwork::closeCurrent() {
    AdUnit* u = current_;
    if (!u) return false;
    bool rewarded = u->earned_;
    // Taken out of the unit first, so the callback can't run again or linger into a later show.
    std::function<void()> reward = std::move(u->reward_);
    u->reward_ = nullptr;
    const bool early = isRewardedAd(u->format()) && !u->earned_;
    // With forfeiting off, an early close pays the reward now, while the ad is still current.
    if (early && !Settings::current().getBool("ads.closeEarlyForfeits", true)) {
        rewarded = true;
        u->earned_ = true;
        record(*u, "reward");
        u->emit(AdEventType::Rewarded);
        if (reward) reward();
    }
    // Cleared before Closed is emitted, so a listener can show another ad straight away.
    current_ = nullptr;
    // Must precede load(), which does nothing for a unit still marked as showing.
    u->state_ = AdUnit::State::Idle;
    Value::Map fields;
    if (isRewardedAd(u->format())) fields.emplace_back("rewarded", Value(rewarded));
    record(*u, "close", std::move(fields));
    u->load();   // ready for the next show, as an SDK would be
    u->emit(AdEventType::Closed);
    return true;
}

std::vector<AdUnit*> AdNetwork::visibleBanners() const {
    std::vector<AdUnit*> out;
    for (auto& u : units_)
        if (!isFullScreenAd(u->format()) && u->isShowing()) out.push_back(u.get());
    return out;
}

int AdNetwork::addListener(AdListener fn) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void AdNetwork::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void AdNetwork::emit(const AdEvent& e) {
    auto ls = listeners_;
    for (auto& [id, fn] : ls) fn(e);
}

void AdNetwork::record(const AdUnit& u, const char* op, Value::Map fields) {
    Value::Map m{{"unit", Value(u.id())}, {"op", Value(op)}};
    for (auto& f : fields) m.push_back(std::move(f));
    m.emplace_back("t", Value(now()));
    records_.emplace_back(std::move(m));
    // Drops the oldest entry past kMaxRecords, bounding memory in long runs.
    if (records_.size() > kMaxRecords) records_.pop_front();
}

Value::List AdNetwork::automationRecords() const { return Value::List(records_.begin(), records_.end()); }

void AdNetwork::step() {
    if (initializing_) {
        initializing_ = false;
        // Set before the callback runs, so it can load units right away.
        initialized_ = true;
        Log::info("ads: local ad network ready");
        if (auto done = std::move(initDone_)) done({{"local", true, "the game's own promotional panels"}});
    }
    const double t = now();
    const Settings& s = Settings::current();
    // Indexed because callbacks below may create units, and growing the vector would invalidate
    // iterators. The reference u survives, as the unit itself doesn't move.
    for (size_t i = 0; i < units_.size(); ++i) {
        AdUnit& u = *units_[i];
        switch (u.state_) {
        case AdUnit::State::Loading: {
            if (t < u.readyAt_) break;
            const double fill = std::clamp(unitNumber(u.id_, "fillRate", 1.0), 0.0, 1.0);
            // The draw is below 1, so a rate of 1 fills every time and a rate of 0 not at all.
            const bool filled = u.draw() < fill;
            record(u, "fill", {{"filled", Value(filled)}});
            if (filled) {
                u.state_ = AdUnit::State::Loaded;
                u.failures_ = 0;
                u.emit(AdEventType::Loaded);
                if (!isFullScreenAd(u.format_) && u.wantVisible_) u.show(u.position_, u.size_);
            } else {
                ++u.failures_;
                const double base = std::max(0.0, s.getNumber("ads.retryDelaySeconds", 2));
                const double cap = std::max(base, s.getNumber("ads.retryMaxDelaySeconds", 60));
                u.state_ = AdUnit::State::WaitingToRetry;
                // The wait doubles with each miss in a row: with base 2 and cap 60 it is 2, 4, 8,
                // 16, 32, then 60. The exponent stops at 30 to keep the product bounded.
                u.retryAt_ = t + std::min(cap, base * std::ldexp(1.0, std::min(u.failures_ - 1, 30)));
                u.emit(AdEventType::FailedToLoad, "no fill");
            }
            break;
        }
        case AdUnit::State::WaitingToRetry:
            // Calls startLoad() directly so that the record is marked as a retry.
            if (t >= u.retryAt_) u.startLoad(true);
            break;
        case AdUnit::State::Showing: {
            if (!isFullScreenAd(u.format_)) break;
            const double watch = s.getNumber("ads.rewardedWatchSeconds", 5);
            // The tiny allowance absorbs rounding in the time subtraction, which could otherwise
            // delay the reward by a frame. earned_ keeps it from being granted twice.
            if (isRewardedAd(u.format_) && !u.earned_ && u.showingSeconds() + 1e-9 >= watch) {
                u.earned_ = true;
                record(u, "reward");
                u.emit(AdEventType::Rewarded);
                if (auto reward = std::move(u.reward_)) {
                    u.reward_ = nullptr;
                    reward();
                }
            }
            const double autoClose = s.getNumber("ads.autoCloseSeconds", 0);
            const double countdown = isRewardedAd(u.format_) ? watch : 0.0;
            // A rewarded ad closes after its watch time plus the delay: 5 + 2 gives 7 seconds,
            // against 2 for an interstitial. current_ is checked again because a reward callback
            // may have closed the ad already.
            if (autoClose > 0 && current_ == &u && u.showingSeconds() + 1e-9 >= countdown + autoClose) closeCurrent();
            break;
        }
        case AdUnit::State::Idle:
        case AdUnit::State::Loaded: break;
        }
    }
}

} // namespace engine
