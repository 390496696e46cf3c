#pragma once
// The timed coin gift on the menu: the first gift is ready at once, the next after 2 hours, then 4,
// then 8; after the fourth claim the gift pauses for 10 hours and the cycle starts again at 2 hours.
// While a gift is not due the panel counts down and offers it at once for a rewarded video. Each
// waiting period schedules a notification for when it ends. All state is in four preference keys
// (the time as the wall clock's text form), so the schedule survives restarts; the wall clock is the
// engine's (clock.offsetMinutes moves it).
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/platform/clock.hpp"

namespace engine {
class Text;
}

namespace game {

using namespace engine;

class TimeBasedReward : public Behaviour {
public:
    static const std::string NextRewardTimeKey;            // "Next Reward Time"
    static const std::string RewardMinutesMultiplierKey;   // "Reward Minutes Multiplier"
    static const std::string CurrentRewardIndexKey;        // "Current Reward Index"
    static const std::string CanCheckRewardKey;            // "Can Check Reward"
    static constexpr const char* kChannel = "6666";
    static constexpr int kPauseMinutes = 600;

    std::vector<int> Rewards;   // coins by index: 0 the first gift ever, 1..3 each later cycle
    Ref<Text> TimerText, DescriptionText, CoinsText;
    Ref<GameObject> RewardPanel, ClaimRewardButton, RewardVideoButton, GiftButton, Stopwatch, RewardImg;
    bool TimerOn = false;

    void start() override;
    void fixedUpdate() override;

    void EnableRewardPanel();
    void HideRewardPanel();
    void BtnClaimReward();
    void BtnClaimRewardNow();
    static std::string GetFormattedTime(Clock::TimePoint::duration span);
    void NotificationCall(const std::string& Title, const std::string& Body, int NotifactionMinutesDelay);
    void DailyMissionTimer();

    // The stored due moment minus now (negative once due).
    Clock::TimePoint::duration remaining() const;

    static void reflect(TypeInfo<TimeBasedReward>& t);

private:
    int amount() const;
    void showReady(bool exclaim);
    void showWaiting();
    void storeTime();

    Clock::TimePoint Time{};   // the next due moment being computed; starts at the earliest one
};

} // namespace game
