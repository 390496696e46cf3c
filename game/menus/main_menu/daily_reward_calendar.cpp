/*
 * Works out whether a gift is due from two stored values, the count of claimed days and the date
 * of the last claim, and draws the calendar from the answer. Claim and Refresh both ask dueDay, so
 * what is offered and what is paid follow one rule. Claim stores the day and date first and then
 * hands the payment to the main menu; it does not redraw the tiles, which wait for the next
 * Refresh.
 */
#include "game/menus/main_menu/daily_reward_calendar.hpp"

#include <cctype>
#include <cstdio>

#include "engine/audio/audio_source.hpp"
#include "engine/platform/clock.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/main_menu/main_menu.hpp"
#include "game/menus/panels/menu_common.hpp"

namespace game {

namespace {

std::string today() {
    const DateTime d = Clock::localNow();
    char buf[16];
    // The zero padding matters because dueDay compares dates as text: "02-09" sorts before
    // "02-10", while an unpadded "2-9" would sort after "2-10".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// "YYYY-MM-DD": such texts order as their dates do.
bool isDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // Checks the shape only, so a month of 99 would pass. The cast is needed because isdigit is
    // undefined for negative char values.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Without a preference store the result is empty, which dueDay reads as no earlier claim.
std::string lastClaim() {
    PreferenceStore* s = PreferenceStore::current();
    return s ? s->getString(DailyRewardCalendar::kLastClaimKey) : std::string();
}

void setActive(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

} // namespace

Ref<DailyRewardCalendar> DailyRewardCalendar::instance_;

DailyRewardCalendar* DailyRewardCalendar::Instance() { return instance_.get(); }

void DailyRewardCalendar::awake() {
    instance_ = this;
    Refresh();
}

void DailyRewardCalendar::onDestroy() {
    if (instance_.get() == this) instance_.reset();
}

// Brings a damaged count into range for the callers: -2 reads as 0 and 40 reads as 15. The stored
// value is left as it is, so the error is logged on each read.
int DailyRewardCalendar::claimedDays() const {
    const int n = DataStorage::getInt(kDayKey);
    if (n < 0 || n > kDays) {
        Log::error(std::string("daily reward: \"") + kDayKey + "\" holds " + std::to_string(n) + ", not 0.." +
                   std::to_string(kDays) + "; reading it as " + std::to_string(n < 0 ? 0 : kDays));
        return n < 0 ? 0 : kDays;
    }
    return n;
}

// The due gift is the one after the last claimed. With 4 days claimed, a last claim dated
// yesterday gives 5, and one dated today gives 0. With no days claimed the stored date is not
// looked at.
int DailyRewardCalendar::dueDay() const {
    const int claimed = claimedDays();
    if (claimed >= kDays) return 0;
    const std::string last = lastClaim();
    if (claimed > 0 && !last.empty()) {
        if (!isDate(last)) {
            Log::error(std::string("daily reward: \"") + kLastClaimKey + "\" is not a date (\"" + last +
                       "\"); today's gift is offered");
        } else if (today() <= last) {
            return 0;   // claimed today, or the clock was set back
        }
    }
    return claimed + 1;
}

int DailyRewardCalendar::amountOf(int day) const {
    // Days count from 1 and Amounts from 0. The last day is excluded because its gift is not cash;
    // a day the list does not cover gives 0.
    if (day < 1 || day >= kDays || size_t(day) > Amounts.size()) return 0;
    return Amounts[size_t(day - 1)];
}

bool DailyRewardCalendar::Claim() {
    const int day = dueDay();
    if (day == 0) return false;
    // The day and date are written before anything is paid, so a second call on the same date
    // finds no gift due and returns false.
    DataStorage::setInt(kDayKey, day);
    if (PreferenceStore* s = PreferenceStore::current()) s->setString(kLastClaimKey, today());
    const int amount = amountOf(day);
    if (RewardText) RewardText->text = day == kDays ? std::string("ALL VEHICLES!") : "+" + std::to_string(amount) + "$";
    if (StatusText) StatusText->text = "DAY " + std::to_string(day) + " COLLECTED!";
    if (MainMenu* menu = MainMenu::Instance()) menu->DailyRewardControll(day, amount);
    else Log::warning("daily reward: no main menu to pay day " + std::to_string(day));
    // The dialog stays as it is while the box opens; the menu starts again afterwards and shows the
    // calendar as it now stands.
    return true;
}

void DailyRewardCalendar::PlayButtonSound() {
    if (ButtonSound) ButtonSound->play();
}

void DailyRewardCalendar::ShowRewardDialog() { setActive(RewardDialog, true); }

void DailyRewardCalendar::Refresh() {
    const int claimed = claimedDays();
    const int due = dueDay();
    // MainMenu::update reads this flag and closes the dialog when it is 0.
    DataStorage::setInt("isNoRewardForYou", due > 0 ? 1 : 0);
    for (size_t i = 0; i < Days.size(); ++i) {
        GameObject* tile = Days[i].get();
        if (!tile) continue;
        // Tiles are matched to days by position, and their markers by child name; other children
        // are left alone. When nothing is due, due is 0 and equals no day, so no tile is marked as
        // today's.
        const int day = int(i) + 1;
        for (int c = 0; c < tile->transform().childCount(); ++c) {
            GameObject& g = tile->transform().child(c)->gameObject();
            if (g.name() == "Claimed") g.setActive(day <= claimed);
            else if (g.name() == "Today") g.setActive(day == due);
        }
    }
    if (GiftBox) GiftBox->setInteractable(due > 0);
    // After day 5 has been claimed today, the text names day 6. The 15 in the finished text is
    // written out, and DailyRewardControll also tests 14 and 15 as plain numbers, so a change to
    // kDays must reach both.
    if (StatusText) {
        if (due > 0) StatusText->text = "TAP THE GIFT TO OPEN DAY " + std::to_string(due);
        else if (claimed >= kDays) StatusText->text = "ALL 15 GIFTS COLLECTED!";
        else StatusText->text = "COME BACK TOMORROW FOR DAY " + std::to_string(claimed + 1);
    }
}

void DailyRewardCalendar::reflect(TypeInfo<DailyRewardCalendar>& t) {
    t.staticProperty("Instance", &DailyRewardCalendar::Instance);
    t.field("Amounts", &DailyRewardCalendar::Amounts)
        .field("Days", &DailyRewardCalendar::Days)
        .field("RewardDialog", &DailyRewardCalendar::RewardDialog)
        .field("ButtonSound", &DailyRewardCalendar::ButtonSound)
        .field("GiftBox", &DailyRewardCalendar::GiftBox)
        .field("StatusText", &DailyRewardCalendar::StatusText)
        .field("RewardText", &DailyRewardCalendar::RewardText)
        .method("dueDay", &DailyRewardCalendar::dueDay)
        .method("Claim", &DailyRewardCalendar::Claim)
        .method("PlayButtonSound", &DailyRewardCalendar::PlayButtonSound)
        .method("ShowRewardDialog", &DailyRewardCalendar::ShowRewardDialog)
        .method("Refresh", &DailyRewardCalendar::Refresh);
}

} // namespace game
