#include "game/menus/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/gameplay/enable_vehicle.hpp"
#include "game/menus/bus_selection.hpp"
#include "game/menus/level_complete_ui.hpp"
#include "game/menus/rewarded_video.hpp"

namespace game {

void registerMenuTypes() {
    Reflection::registerClass<LevelCompleteUI, Behaviour>("LevelCompleteUI");
    Reflection::registerClass<BusSelection, Behaviour>("BusSelection");
    Reflection::registerClass<EnableVehicle, Behaviour>("EnableVehicle");
    Reflection::registerClass<RewardedVideo, Behaviour>("RewardedVideo");
    Reflection::registerClass<RewardedInterPanel, Behaviour>("RewardedInterPanel");
    Reflection::registerClass<RewardedVideoEvent, Behaviour>("RewardedVideoEvent");
    Reflection::registerClass<RewardPanelsLink, Behaviour>("RewardPanelsLink");
}

} // namespace game
