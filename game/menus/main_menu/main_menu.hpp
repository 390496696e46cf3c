#pragma once
// The main menu: the first-launch cash gift, the daily reward around its calendar, the control-scheme
// choice, settings, help, exit (Escape or the device's back key asks first), and the links out of the
// game. The bottom row of buttons pops in one after another whenever the menu is shown.
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Animator;
class Button;
} // namespace engine

namespace game {

using namespace engine;

// A reminder notification's lines.
struct notificationData {
    static constexpr const char* recordName = "notificationData";
    std::string Line1;   // title
    std::string Line2;   // text
    static void reflect(TypeInfo<notificationData>& t);
};

class MainMenu : public Behaviour {
public:
    static constexpr const char* kReminderChannel = "2222";
    static constexpr double kReminderMinutes = 1440;   // a day after the last daily gift
    static constexpr int kInitialCash = 1000;

    // ---- panels ----
    Ref<GameObject> MainMenuPanal, SettingsPanal, ExitPanal;
    // Control schemes: 0 touch screen, 1 steering wheel, 2 tilt.
    std::vector<Ref<Button>> VehicleInput;
    // In pop-in order; entry 4 is nudged up once the start button has popped.
    std::vector<Ref<GameObject>> bottomButtons;
    // ---- daily reward ----
    Ref<GameObject> dailyRewardDialog, dailyRewardCloseBtn, afterRewardPopup;
    Ref<Animator> boxAnim;
    Ref<GameObject> bonusBox;
    Ref<GameObject> nativeBannerAd;   // shown with the exit panel
    std::vector<notificationData> notificationString;
    // ---- outside pages, by setting ----
    std::string moreAppsSetting = "links.moreGames";
    std::string rateSetting = "links.storePage";
    std::string privacySetting = "links.privacyPolicy.0";

    // The menu of the scene: the one made last, else the one on the object named "Script".
    static MainMenu* Instance();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void PlayButton();
    void SettingsButton();
    void HelpButton();
    void ExitButton();
    void QuitGameButton();
    void Cencle();
    void MoreappButton();
    void PrivacyPolicy();
    void RateUs();
    void CarControl(int value);
    void tapToOpenTheBox();
    void rewardBtnFun(GameObject* obj);
    void closeDailyRewardPopUp(GameObject* obj);
    void closeDailyRewardPopUp1(GameObject* obj);
    void InitialCash();
    // Pays a claimed daily gift: cash on days 1..14, every vehicle on day 15, nothing on other days.
    void DailyRewardControll(int day, int RewardAmount);
    void NotificationCall();
    void ShowBanner();   // the top banner, shortly after the menu starts

    Routine showMenuButtons();

    static void reflect(TypeInfo<MainMenu>& t);

private:
    void openSetting(const std::string& key) const;
    static bool shown(const Ref<GameObject>& g);

    static Ref<MainMenu> myInstance;
    bool isBonusBtnPress = false;
    bool nudged_ = false;
    float nudgeFromY_ = 0;
};

} // namespace game
