#pragma once
// The daily reward: fifteen gifts, one per calendar day of the game's wall clock (so
// clock.offsetMinutes moves it). Days 1 to 14 pay rising cash amounts, day 15 every vehicle; after
// that the calendar is complete and pays nothing more. A day missed is not lost: the next gift waits
// for the next calendar day. Setting the clock back never opens a gift early.
//
// Its own keys: "Daily Reward Day" (gifts claimed, 0..15) and "Daily Reward Last Claim" (the local
// date of the last claim, "YYYY-MM-DD"). It also writes "isNoRewardForYou", which the main menu reads:
// 1 while today's gift waits (the dialog stays on the menu), 0 when there is none.
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioSource;
class Button;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class DailyRewardCalendar : public Behaviour {
public:
    static constexpr const char* kDayKey = "Daily Reward Day";
    static constexpr const char* kLastClaimKey = "Daily Reward Last Claim";
    static constexpr int kDays = 15;   // the last day's gift is every vehicle

    std::vector<int> Amounts;              // cash of days 1..14
    std::vector<Ref<GameObject>> Days;     // the day tiles; each has children "Claimed" and "Today"
    Ref<GameObject> RewardDialog;          // the dialog the calendar is drawn in
    Ref<AudioSource> ButtonSound;
    Ref<Button> GiftBox;                   // can be opened only while a gift waits
    Ref<Text> StatusText;
    Ref<Text> RewardText;                  // what the opened box gave

    static DailyRewardCalendar* Instance();

    void awake() override;
    void onDestroy() override;

    // The day whose gift can be claimed now (1..15), or 0.
    int dueDay() const;
    int claimedDays() const;
    // Cash of a day (0 for day 15 and beyond).
    int amountOf(int day) const;

    // Claims today's gift: stores the day, then hands it to the main menu (DailyRewardControll).
    // False, changing nothing, when no gift waits (a second tap while the box opens).
    bool Claim();
    void PlayButtonSound();
    void ShowRewardDialog();
    // Redraws the tiles and texts and writes "isNoRewardForYou".
    void Refresh();

    static void reflect(TypeInfo<DailyRewardCalendar>& t);

private:
    static Ref<DailyRewardCalendar> instance_;
};

} // namespace game
