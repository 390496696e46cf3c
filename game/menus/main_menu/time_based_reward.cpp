/*
 * Keeps a repeating coin gift going across launches, with the schedule held in preferences and not
 * in the object. start() reads the stored due time and picks a state: ready to claim, waiting, or
 * resting after a full cycle. While TimerOn is set, fixedUpdate() has DailyMissionTimer() redraw
 * the countdown until the claim view replaces it. A claim pays first, then moves the index and the
 * wait on and starts the next countdown. The countdown reads the stored text, not Time, so a new
 * time has to be stored before it is drawn.
 */
#include "game/menus/main_menu/time_based_reward.hpp"

#include <cstdio>

#include "engine/prefs/preference_store.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/services/notifications.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

// These strings name saved values. Changing one leaves a player's old value behind under the
// former name, and the default is read in its place.
const std::string TimeBasedReward::NextRewardTimeKey = "Next Reward Time";
const std::string TimeBasedReward::RewardMinutesMultiplierKey = "Reward Minutes Multiplier";
const std::string TimeBasedReward::CurrentRewardIndexKey = "Current Reward Index";
const std::string TimeBasedReward::CanCheckRewardKey = "Can Check Reward";

namespace {

// What storedTime() returns when the key is absent or there is no store. It is not a time text, so
// it can't be mistaken for a schedule.
constexpr const char* kNever = "null";
constexpr const char* kReadyTitle = "HURRY UP!";
constexpr const char* kReadyBody = "YOUR REWARD IS READY. COME BACK TO CLAIM YOUR REWARD BEFORE IT EXPIRES!";

void setActive(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}
void setText(const Ref<Text>& t, const std::string& s) {
    if (t) t->text = s;
}

std::string storedTime() {
    PreferenceStore* s = PreferenceStore::current();
    return s ? s->getString(TimeBasedReward::NextRewardTimeKey, kNever) : std::string(kNever);
}

std::string text(Clock::TimePoint t) { return Clock::format(Clock::toLocal(t)); }

} // namespace

// Coins for the current index. An index outside Rewards is logged and pays 0 instead of reading
// past the list.
int TimeBasedReward::amount() const {
    const int i = DataStorage::getInt(CurrentRewardIndexKey);
    if (i < 0 || size_t(i) >= Rewards.size()) {
        Log::error("TimeBasedReward: \"" + CurrentRewardIndexKey + "\" is " + std::to_string(i) + " but there are " +
                   std::to_string(Rewards.size()) + " rewards; this gift pays nothing");
        return 0;
    }
    return Rewards[size_t(i)];
}

// A missing time, a text that does not parse and a year out of range all give minus one tick,
// which callers read as due, so a damaged value can't hold the gift back for good. Only the
// damaged cases are logged.
Clock::TimePoint::duration TimeBasedReward::remaining() const {
    const std::string stored = storedTime();
    DateTime due;
    std::string err;
    const bool parsed = stored != kNever && Clock::parse(stored, due, err);
    // The clock's range ends in 2262; a time beyond any real wait is damage, not a schedule.
    if (parsed && (due.year < 1900 || due.year > 2200)) err = "outside 1900..2200";
    // err can be set on a text that parsed: a due year of 2300 parses, fails the range test and
    // ends up here.
    if (stored == kNever || !parsed || !err.empty()) {
        if (stored != kNever)
            Log::error("TimeBasedReward: \"" + NextRewardTimeKey + "\" is not a time (\"" + stored + "\": " + err +
                       "); the gift counts as due");
        return Clock::TimePoint::duration(-1);
    }
    return Clock::fromLocal(due) - Clock::now();
}

// Without a store nothing is written and storedTime() keeps returning the missing marker, so the
// gift then counts as due.
void TimeBasedReward::storeTime() {
    if (PreferenceStore* s = PreferenceStore::current()) s->setString(NextRewardTimeKey, text(Time));
}

// Leaves TimerOn alone: the caller has to clear it, or fixedUpdate() goes on running the
// countdown. exclaim changes only the end of the sentence.
void TimeBasedReward::showReady(bool exclaim) {
    setActive(ClaimRewardButton, true);
    setActive(RewardImg, true);
    setActive(Stopwatch, false);
    setActive(RewardVideoButton, false);
    setText(TimerText, "GET REWARD");
    setText(DescriptionText, "YOUR REWARD OF " + std::to_string(amount()) + " COINS IS READY" + (exclaim ? "!" : ""));
}

// Sets TimerOn but draws no text, so callers follow it with DailyMissionTimer() to avoid showing
// old text until the next fixed step.
void TimeBasedReward::showWaiting() {
    setActive(ClaimRewardButton, false);
    setActive(RewardImg, false);
    setActive(Stopwatch, true);
    setActive(RewardVideoButton, true);
    TimerOn = true;
}

// The order of the tests matters: a missing time means the first gift, then the can-check key
// separates the normal cycle from the rest after it. Only the first gift and a due gift open the
// panel here.
void TimeBasedReward::start() {
    if (storedTime() == kNever) {
        Time = Clock::now();
        storeTime();
        EnableRewardPanel();
        showReady(true);
        TimerOn = false;
        return;
    }
    const auto R = remaining();
    // The default of 1 puts a player who has never finished a cycle on the normal path; only the
    // last claim of a cycle writes 0.
    if (DataStorage::getInt(CanCheckRewardKey, 1) == 1) {
        if (R <= Clock::TimePoint::duration::zero()) {
            EnableRewardPanel();
            // Due until claimed, whatever the clock does meanwhile.
            Time = Clock::TimePoint{};
            storeTime();
            showReady(true);
            TimerOn = false;
        } else {
            showWaiting();
            DailyMissionTimer();
        }
        return;
    }
    // The pause after a completed cycle.
    if (R <= Clock::TimePoint::duration::zero()) {
        DataStorage::setInt(CanCheckRewardKey, 1);
        const int m = DataStorage::getInt(RewardMinutesMultiplierKey);
        // The last claim left the multiplier at 2, so the end of the pause starts a wait of 2 * 60
        // = 120 minutes instead of offering a gift at once.
        Time = Clock::now() + std::chrono::minutes(m * 60);
        NotificationCall(kReadyTitle, kReadyBody, m * 60);
        storeTime();
        setActive(GiftButton, true);
        showWaiting();
        DailyMissionTimer();
    } else {
        setActive(GiftButton, false);
    }
    HideRewardPanel();
}

void TimeBasedReward::fixedUpdate() {
    if (TimerOn) DailyMissionTimer();
}

// Reads the stored time afresh on each call, so a change of the clock shows at once. Exactly zero
// still draws 00:00:00; the claim view comes with the first negative value, and clearing TimerOn
// stops further calls from fixedUpdate().
void TimeBasedReward::DailyMissionTimer() {
    const auto R = remaining();
    if (R >= Clock::TimePoint::duration::zero()) {
        setText(TimerText, GetFormattedTime(R));
        setText(DescriptionText, "YOUR REWARD OF " + std::to_string(amount()) + " COINS WILL BE READY IN  " + GetFormattedTime(R) + ".");
        return;
    }
    TimerOn = false;
    showReady(false);
}

// Formats the absolute value and puts the sign in front: 7,384 seconds gives 02:03:04 and minus 3
// seconds gives -00:00:03. Hours wrap at 24, which the 2, 4 and 8 hour waits and the 600-minute
// pause stay below.
std::string TimeBasedReward::GetFormattedTime(Clock::TimePoint::duration span) {
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    const long long a = s < 0 ? -s : s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", s < 0 ? "-" : "", (a / 3600) % 24, (a / 60) % 60, a % 60);
    return buf;
}

void TimeBasedReward::EnableRewardPanel() {
    setActive(RewardPanel, true);
    setText(CoinsText, std::to_string(DataStorage::Cash()));
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowRectBanner(AdPosition::BottomLeft, AdSize::mediumRectangle());
}

void TimeBasedReward::HideRewardPanel() {
    setActive(RewardPanel, false);
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->HideRectBanner();
}

// Pays by the current index before moving it. From a fresh start the multiplier goes 0, 2, 4, 8
// while the index goes 0, 1, 2, 3, and the claim at 8 takes the pause branch. Later cycles begin
// at multiplier 2 and index 1, so they hold three gifts, not four.
void TimeBasedReward::BtnClaimReward() {
    DataStorage::Cash(DataStorage::Cash() + amount());
    int m = DataStorage::getInt(RewardMinutesMultiplierKey);
    if (m < 0) m = 0;   // a damaged key starts the cycle again
    if (m > 7) {
        // The fourth gift: a pause, then the cycle again from index 1 at two hours.
        DataStorage::setInt(RewardMinutesMultiplierKey, 2);
        DataStorage::setInt(CurrentRewardIndexKey, 1);
        DataStorage::setInt(CanCheckRewardKey, 0);
        Time = Clock::now() + std::chrono::minutes(kPauseMinutes);
        NotificationCall("SURPRISE AWAITS!", "HURRY UP! COME BACK TO INITIATE YOUR REWARD!", kPauseMinutes);
        HideRewardPanel();
        setActive(GiftButton, false);
        storeTime();
    } else {
        DataStorage::setInt(CurrentRewardIndexKey, DataStorage::getInt(CurrentRewardIndexKey) + 1);
        // The first claim can't double 0, so it sets 2; after that 2 becomes 4 and 4 becomes 8,
        // each a number of hours.
        m = m == 0 ? 2 : 2 * m;
        DataStorage::setInt(RewardMinutesMultiplierKey, m);
        Time = Clock::now() + std::chrono::minutes(m * 60);
        storeTime();
        NotificationCall(kReadyTitle, kReadyBody, m * 60);
    }
    showWaiting();
    setText(CoinsText, std::to_string(DataStorage::Cash()));
    storeTime();
    DailyMissionTimer();
}

// Claims before the due time in return for a video, through the same BtnClaimReward(), so the next
// wait counts from this moment. The callback holds a Ref and tests it, as this object may be gone
// when the video ends. Without an ad service the button does nothing.
void TimeBasedReward::BtnClaimRewardNow() {
    AdsManagerWrapper* ads = AdsManagerWrapper::Instance();
    if (!ads) return;
    Ref<TimeBasedReward> self(this);
    ads->ShowRewardedVideo([self] {
        if (self) self->BtnClaimReward();
    });
}

void TimeBasedReward::NotificationCall(const std::string& Title, const std::string& Body, int NotifactionMinutesDelay) {
    Notifications& n = Notifications::current();
    // Only the newest waiting period's reminder: an earlier one would call the player back too soon.
    n.cancel(kChannel);
    n.schedule(kChannel, Title, Body, NotifactionMinutesDelay);
}

void TimeBasedReward::reflect(TypeInfo<TimeBasedReward>& t) {
    using T = TimeBasedReward;
    // Read-only: the keys are the store's.
    t.staticProperty("NextRewardTimeKey", +[] { return NextRewardTimeKey; })
        .staticProperty("RewardMinutesMultiplierKey", +[] { return RewardMinutesMultiplierKey; })
        .staticProperty("CurrentRewardIndexKey", +[] { return CurrentRewardIndexKey; })
        .staticProperty("CanCheckRewardKey", +[] { return CanCheckRewardKey; });
    t.field("Rewards", &T::Rewards)
        .field("TimerText", &T::TimerText)
        .field("DescriptionText", &T::DescriptionText)
        .field("CoinsText", &T::CoinsText)
        .field("RewardPanel", &T::RewardPanel)
        .field("ClaimRewardButton", &T::ClaimRewardButton)
        .field("RewardVideoButton", &T::RewardVideoButton)
        .field("GiftButton", &T::GiftButton)
        .field("Stopwatch", &T::Stopwatch)
        .field("RewardImg", &T::RewardImg)
        .field("TimerOn", &T::TimerOn)
        .method("EnableRewardPanel", &T::EnableRewardPanel)
        .method("HideRewardPanel", &T::HideRewardPanel)
        .method("BtnClaimReward", &T::BtnClaimReward)
        .method("BtnClaimRewardNow", &T::BtnClaimRewardNow)
        .method("DailyMissionTimer", &T::DailyMissionTimer);
}

} // namespace game
