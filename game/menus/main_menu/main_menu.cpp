/*
 * Runs the main menu: start chooses between the first-run popup and the daily reward dialog, then
 * the bottom buttons pop in one by one, and the button handlers switch panels on and off. A tap on
 * the gift box goes to the calendar's Claim, which calls back into DailyRewardControll to pay the
 * gift and schedule a reminder. Meanwhile update closes the reward dialog as soon as the stored
 * flag says no gift waits, unless isBonusBtnPress shows that the player opened it. The choices
 * that outlast a scene load are kept in DataStorage.
 */
#include "game/menus/main_menu/main_menu.hpp"

#include <algorithm>

#include "engine/anim/animator.hpp"
#include "engine/anim/tween.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/notifications.hpp"
#include "engine/ui/button.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/common/numbering.hpp"
#include "game/common/scene_names.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/main_menu/daily_reward_calendar.hpp"
#include "game/menus/panels/menu_common.hpp"
#include "game/progress/data_storage.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

namespace {

constexpr float kPopTime = 1.0f;
constexpr float kNudge = 6.0f;   // entry 4 of the bottom row moves up this much once the start button popped
constexpr int kNudgedEntry = 4;

void setActive(const Ref<GameObject>& g, bool on) {
    if (g) g->setActive(on);
}

void calendarSound() {
    if (DailyRewardCalendar* c = DailyRewardCalendar::Instance()) c->PlayButtonSound();
}

void showCalendarDialog() {
    if (DailyRewardCalendar* c = DailyRewardCalendar::Instance()) c->ShowRewardDialog();
}

} // namespace

void notificationData::reflect(TypeInfo<notificationData>& t) {
    t.field("Line1", &notificationData::Line1).field("Line2", &notificationData::Line2);
}

Ref<MainMenu> MainMenu::myInstance;

// Falls back to searching for the object named "Script", so a caller that comes before awake can
// still get the menu. The result is null when there is no such object or it has no MainMenu.
MainMenu* MainMenu::Instance() {
    if (!myInstance)
        if (GameObject* script = GameObject::find("Script")) myInstance = script->getComponent<MainMenu>();
    return myInstance.get();
}

bool MainMenu::shown(const Ref<GameObject>& g) { return g && g->activeSelf(); }

void MainMenu::awake() {
    myInstance = this;
    // Defaults are written only when the key is missing, so a volume the player has set to 0 is
    // kept.
    if (!DataStorage::hasKey("Music")) DataStorage::MusicVolume(0.7f);
    if (!DataStorage::hasKey("Sound")) DataStorage::SoundVolume(1.0f);
}

void MainMenu::onDestroy() {
    if (myInstance.get() == this) myInstance.reset();
}

void MainMenu::start() {
    // Restores normal speed in case the scene before this one left the time scale changed.
    Time::setTimeScale(1);
    invoke("ShowBanner", 0.2f);
    Device::setKeepScreenOn(true);

    // The first-run popup needs both an unset flag and no cash. The flag is set here, so later
    // starts take the other branch, which also switches on the dialog's parent: a child of an
    // inactive parent would stay hidden.
    if (DataStorage::getInt("isFirstTimeGameStarted") == 0 && DataStorage::Cash() == 0) {
        setActive(dailyRewardDialog, false);
        setActive(afterRewardPopup, true);
        setActive(dailyRewardCloseBtn, false);
        DataStorage::setInt("isFirstTimeGameStarted", 1);
    } else {
        setActive(afterRewardPopup, false);
        setActive(dailyRewardDialog, true);
        if (dailyRewardDialog)
            if (Transform* parent = dailyRewardDialog->transform().parent()) parent->gameObject().setActive(true);
    }

    // Applies the stored control scheme again, so the vehicle input and the settings buttons agree
    // with it from the start.
    CarControl(DataStorage::DrivingSelection());
    setActive(ExitPanal, false);
    setActive(SettingsPanal, false);

    // The two close handlers set these keys to 1. The pop-in is skipped only when both keys exist
    // and neither holds 1.
    if (!DataStorage::hasKey("closeBtn1") || !DataStorage::hasKey("closeBtn2") || DataStorage::getInt("closeBtn1") == 1 ||
        DataStorage::getInt("closeBtn2") == 1)
        startRoutine(showMenuButtons(), "showMenuButtons");
}

void MainMenu::ShowBanner() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->ShowBanner(AdPosition::Top, ads->adaptiveSize);
}

void MainMenu::update() {
    // The back key (Escape on a desktop) asks before leaving; asked once, it does nothing more.
    if (Device::backKey() && !shown(ExitPanal)) {
        // Cencle reverses these switches, apart from the settings panel, which stays closed.
        setActive(bonusBox, false);
        setActive(nativeBannerAd, true);
        setActive(MainMenuPanal, false);
        setActive(SettingsPanal, false);
        setActive(ExitPanal, true);
    }
    // Checked on each update, so the dialog goes away soon after the calendar's Refresh writes 0.
    // Without the isBonusBtnPress test, a dialog opened through rewardBtnFun with no gift waiting
    // would be shut at once.
    if (DataStorage::getInt("isNoRewardForYou") == 0 && dailyRewardDialog && dailyRewardDialog->activeInHierarchy() &&
        !isBonusBtnPress)
        dailyRewardDialog->setActive(false);
}

Routine MainMenu::showMenuButtons() {
    co_await WaitForSeconds(0.5f);
    for (size_t i = 0; i < bottomButtons.size(); ++i) {
        GameObject* b = bottomButtons[i].get();
        if (b) {
            // The routine is started again when the reward popup closes, so a tween still running
            // on the button is stopped before a new one begins.
            Tween::cancel(b);
            if (b->name() == "StartButton") {
                Ref<MainMenu> self(this);
                // The start button ends taller than the rest, at 1.2 in y. Its completion callback
                // can outlive the menu, so it tests self and the list size before touching the
                // nudged entry.
                Tween::scale(b, Vec3(1.0f, 1.2f, 1.0f), kPopTime).setEase(Ease::OutElastic).onComplete([self] {
                    if (!self || self->bottomButtons.size() <= size_t(kNudgedEntry)) return;
                    GameObject* n = self->bottomButtons[kNudgedEntry].get();
                    if (!n) return;
                    // Once per visit: a second pop-in leaves it where the first put it.
                    if (!self->nudged_) {
                        // Remembers the resting height once. From y 100 the entry goes to 106 on
                        // each run; reading the current height each time would give 112 on the
                        // second.
                        self->nudgeFromY_ = n->transform().localPosition().y;
                        self->nudged_ = true;
                    }
                    Tween::moveLocalY(n, self->nudgeFromY_ + kNudge, 0.3f);
                });
            } else {
                Tween::scale(b, Vec3(1.0f), kPopTime).setEase(Ease::OutElastic);
            }
        }
        co_await WaitForSeconds(0.2f);
    }
    co_await WaitForSeconds(2.0f);
}

// ---- navigation ----

void MainMenu::PlayButton() {
    menu::click();
    calendarSound();
    MainScript::goToScene(Scenes::kModeSelection);
}

void MainMenu::SettingsButton() {
    menu::click();
    setActive(MainMenuPanal, false);
    setActive(SettingsPanal, true);
}

void MainMenu::HelpButton() { setActive(MainMenuPanal, false); }

void MainMenu::ExitButton() {
    menu::click();
    setActive(MainMenuPanal, false);
    setActive(ExitPanal, true);
}

void MainMenu::QuitGameButton() {
    menu::click();
    Device::quit();
}

// The one way back from both the settings and the exit panel, so it closes both without asking
// which was open.
void MainMenu::Cencle() {
    menu::click();
    setActive(MainMenuPanal, true);
    setActive(SettingsPanal, false);
    setActive(ExitPanal, false);
    setActive(nativeBannerAd, false);
    setActive(bonusBox, true);
}

// Takes the name of a setting, not an address. An empty name or an empty value is logged and
// nothing is opened.
void MainMenu::openSetting(const std::string& key) const {
    const std::string url = key.empty() ? std::string() : Settings::current().getString(key);
    if (url.empty()) {
        Log::warning("MainMenu: no address set (" + key + ")");
        return;
    }
    Device::openUrl(url);
}

void MainMenu::MoreappButton() {
    menu::click();
    openSetting(moreAppsSetting);
}

void MainMenu::RateUs() {
    menu::click();
    openSetting(rateSetting);
}

void MainMenu::PrivacyPolicy() {
    menu::click();
    openSetting(privacySetting);
}

void MainMenu::CarControl(int value) {
    // start calls this as well as the settings buttons, so the click is played only while the
    // settings panel is open.
    if (shown(SettingsPanal)) menu::click();
    if (value >= 0 && value <= 2) {
        // The engine:: prefix is needed because the member list VehicleInput hides the class of
        // the same name.
        if (engine::VehicleInput* input = engine::VehicleInput::current()) input->setMobileScheme(value);
        // The button of the chosen scheme is disabled and the other two enabled, which marks the
        // current choice and stops it being picked again.
        for (int i = 0; i < 3 && i < int(VehicleInput.size()); ++i)
            if (Button* b = VehicleInput[size_t(i)].get()) b->setInteractable(i != value);
    }
    DataStorage::DrivingSelection(value);
}

// ---- daily reward ----

void MainMenu::tapToOpenTheBox() {
    menu::click();
    calendarSound();
    DailyRewardCalendar* calendar = DailyRewardCalendar::Instance();
    // A box with nothing in it stays shut.
    if (!calendar || !calendar->Claim()) return;
    // Claim has already stored the day and passed on the payment by now; the trigger only plays
    // the opening.
    if (boxAnim) boxAnim->setTrigger("openBoxNow");
}

void MainMenu::rewardBtnFun(GameObject* obj) {
    menu::click();
    // Must be set before the next update, which would otherwise close the dialog when no gift
    // waits. closeDailyRewardPopUp clears it.
    isBonusBtnPress = true;
    setActive(MainMenuPanal, false);
    showCalendarDialog();
    if (obj) obj->setActive(true);
}

void MainMenu::closeDailyRewardPopUp(GameObject* obj) {
    menu::click();
    if (obj) obj->setActive(false);
    calendarSound();
    // Read by start on later visits when it decides on the button pop-in.
    DataStorage::setInt("closeBtn1", 1);
    isBonusBtnPress = false;
    // The bonus button hid the menu to open the dialog; closing it brings the menu back.
    setActive(MainMenuPanal, true);
    startRoutine(showMenuButtons(), "showMenuButtons");
}

void MainMenu::closeDailyRewardPopUp1(GameObject* obj) {
    menu::click();
    if (obj) obj->setActive(false);
    calendarSound();
    showCalendarDialog();
    setActive(dailyRewardCloseBtn, true);
    DataStorage::setInt("closeBtn2", 1);
    // Loading the active scene again runs awake and start afresh, and with them the calendar's
    // Refresh. The key above is written first so that the new start can read it.
    SceneManager::loadScene(SceneManager::activeSceneName());
}

void MainMenu::InitialCash() {
    // Replaces the stored cash and does not add to it.
    DataStorage::Cash(kInitialCash);
    DataStorage::setInt("initReward", 1);
}

// Called by the calendar's Claim once the day is stored. With 500 in cash, day 3 and an amount of
// 200 leave 700; day 15 ignores the amount and unlocks the vehicles. Any other day pays nothing,
// though the reminder is still scheduled.
void MainMenu::DailyRewardControll(int day, int RewardAmount) {
    NotificationCall();
    if (day >= 1 && day <= 14) DataStorage::Cash(DataStorage::Cash() + RewardAmount);
    else if (day == 15) DataStorage::UnlockAllVehicles(1);
}

void MainMenu::NotificationCall() {
    // Chooses at random among the first four texts at most; further entries are not used. With no
    // texts it returns before the cancel, so a reminder already scheduled stays in place.
    const int n = int(std::min<size_t>(notificationString.size(), 4));
    if (n == 0) return;
    const notificationData& d = notificationString[size_t(Random::range(0, n))];
    Notifications& notes = Notifications::current();
    // One daily reminder at a time: the newest claim sets when it comes.
    notes.cancel(kReminderChannel);
    notes.schedule(kReminderChannel, d.Line1, d.Line2, kReminderMinutes);
}

void MainMenu::reflect(TypeInfo<MainMenu>& t) {
    using M = MainMenu;
    t.staticProperty("Instance", &M::Instance);
    // The names are plain text and include the odd spellings, so correcting one here would break
    // whatever looks the member up by it.
    t.field("MainMenuPanal", &M::MainMenuPanal)
        .field("SettingsPanal", &M::SettingsPanal)
        .field("ExitPanal", &M::ExitPanal)
        .field("VehicleInput", &M::VehicleInput)
        .field("bottomButtons", &M::bottomButtons)
        .field("dailyRewardDialog", &M::dailyRewardDialog)
        .field("dailyRewardCloseBtn", &M::dailyRewardCloseBtn)
        .field("afterRewardPopup", &M::afterRewardPopup)
        .field("boxAnim", &M::boxAnim)
        .field("bonusBox", &M::bonusBox)
        .field("nativeBannerAd", &M::nativeBannerAd)
        .field("notificationString", &M::notificationString)
        .field("moreAppsSetting", &M::moreAppsSetting)
        .field("rateSetting", &M::rateSetting)
        .field("privacySetting", &M::privacySetting)
        .method("PlayButton", &M::PlayButton)
        .method("SettingsButton", &M::SettingsButton)
        .method("HelpButton", &M::HelpButton)
        .method("ExitButton", &M::ExitButton)
        .method("QuitGameButton", &M::QuitGameButton)
        .method("Cencle", &M::Cencle)
        .method("MoreappButton", &M::MoreappButton)
        .method("PrivacyPolicy", &M::PrivacyPolicy)
        .method("RateUs", &M::RateUs)
        .method("CarControl", &M::CarControl)
        .method("tapToOpenTheBox", &M::tapToOpenTheBox)
        .method("rewardBtnFun", &M::rewardBtnFun)
        .method("closeDailyRewardPopUp", &M::closeDailyRewardPopUp)
        .method("closeDailyRewardPopUp1", &M::closeDailyRewardPopUp1)
        .method("InitialCash", &M::InitialCash)
        .method("DailyRewardControll", &M::DailyRewardControll)
        .method("NotificationCall", &M::NotificationCall)
        .method("ShowBanner", &M::ShowBanner);
}

} // namespace game
