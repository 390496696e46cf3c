/*
 * Makes the menu classes known to the reflection system under fixed string names, so that code can
 * find and call them by name instead of by type. registerMenuTypes also hooks a reset function
 * into DataStorage and describes the Stage enumeration. The fields and methods that can be reached
 * on a class are listed by its own reflect method, so a new screen class needs both that method
 * and a line here.
 */
#include "game/menus/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/gameplay/enable_vehicle.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/menus/garage/list_snap.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "game/menus/rewarded_video.hpp"
#include "game/menus/consent/user_consent.hpp"
#include "game/menus/env_selection/env_selection.hpp"
#include "game/menus/env_selection/world_preview.hpp"
#include "game/menus/level_selection/level_selection.hpp"
#include "game/menus/main_menu/daily_reward_calendar.hpp"
#include "game/menus/main_menu/main_menu.hpp"
#include "game/menus/main_menu/time_based_reward.hpp"
#include "game/menus/mode_selection/change_mode_selection.hpp"
#include "game/menus/mode_selection/mode_selection.hpp"
#include "game/menus/mode_selection/super_mode_bool.hpp"
#include "game/menus/panels/button_dsabler.hpp"
#include "game/menus/panels/button_listner.hpp"
#include "game/menus/panels/help_panel.hpp"
#include "game/menus/panels/help_things.hpp"
#include "game/menus/panels/lock_script.hpp"
#include "game/menus/panels/menu_backdrop.hpp"
#include "game/menus/panels/progress_bar_handler.hpp"
#include "game/menus/panels/rate_us_control.hpp"
#include "game/menus/splash/splash_screen.hpp"
#include "game/menus/super_selection/super_car_selection_manager.hpp"
#include "game/menus/super_selection/super_hero_customization.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

void registerMenuTypes() {
    // The string is the key for lookups by name, such as Reflection::find and getComponent in the
    // reward code, and the compiler does not check it against the class name.
    Reflection::registerClass<LevelCompleteUI, Behaviour>("LevelCompleteUI");
    Reflection::registerClass<BusSelection, Behaviour>("BusSelection");
    Reflection::registerClass<ListSnap, Behaviour>("ListSnap");
    Reflection::registerClass<SuperCarSelectionManager, Behaviour>("SuperCarSelectionManager");
    Reflection::registerClass<SuperHeroCustomization, Behaviour>("SuperHeroCustomization");
    // Passes the function itself and does not call it, so registering leaves the flags alone.
    DataStorage::addRunFieldReset(&SuperCarSelectionFlags::reset);
    Reflection::registerClass<EnableVehicle, Behaviour>("EnableVehicle");
    // The next four classes share one header, rewarded_video.hpp, but each needs its own entry.
    Reflection::registerClass<RewardedVideo, Behaviour>("RewardedVideo");
    Reflection::registerClass<RewardedInterPanel, Behaviour>("RewardedInterPanel");
    Reflection::registerClass<RewardedVideoEvent, Behaviour>("RewardedVideoEvent");
    Reflection::registerClass<RewardPanelsLink, Behaviour>("RewardPanelsLink");
    // The screens before a run.
    Reflection::registerClass<MenuBackdrop, Behaviour>("MenuBackdrop");
    Reflection::registerClass<SplashScreen, Behaviour>("SplashScreen");
    Reflection::registerClass<UserConsent, Behaviour>("UserConsent");
    Reflection::registerClass<MainMenu, Behaviour>("MainMenu");
    Reflection::registerClass<DailyRewardCalendar, Behaviour>("DailyRewardCalendar");
    Reflection::registerClass<TimeBasedReward, Behaviour>("TimeBasedReward");
    Reflection::registerClass<RateUsControl, Behaviour>("RateUsControl");
    // Names and numbers are written by hand and must follow the Stage declaration in
    // help_things.hpp: a value added there has no name here until this list is extended.
    // HelpThings exposes a field of this type, HelpStage.
    reflectEnum<Stage>({{"None", 0}, {"SpeedUp", 1}, {"slow", 2}, {"Left", 3}, {"Right", 4}, {"Traffic", 5}});
    // The key keeps the lower-case first letter of the class.
    Reflection::registerClass<lockScript, Behaviour>("lockScript");
    Reflection::registerClass<HelpThings, Behaviour>("HelpThings");
    Reflection::registerClass<HelpPanel, Behaviour>("HelpPanel");
    Reflection::registerClass<ButtonListner, Behaviour>("ButtonListner");
    // Its reflect is empty, so it offers no fields or methods by name; all it does happens in
    // onEnable.
    Reflection::registerClass<ButtonDsabler, Behaviour>("ButtonDsabler");
    Reflection::registerClass<ProgressBarHandler, Behaviour>("ProgressBarHandler");
    // Choosing a run.
    Reflection::registerClass<ModeSelection, Behaviour>("ModeSelection");
    Reflection::registerClass<ChangeModeSelection, Behaviour>("ChangeModeSelection");
    Reflection::registerClass<SuperModeBool, Behaviour>("SuperModeBool");
    Reflection::registerClass<EnvSelection, Behaviour>("EnvSelection");
    Reflection::registerClass<LevelSelection, Behaviour>("LevelSelection");
    Reflection::registerClass<WorldPreview, Behaviour>("WorldPreview");
}

} // namespace game
