#include "game/modes/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/land_mine.hpp"
#include "game/modes/multiplayer_mode.hpp"
#include "game/modes/opponent_pace.hpp"
#include "game/modes/parking_controller.hpp"
#include "game/modes/parking_ui.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/modes/sheild.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/modes/set_surprise_level.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

void registerModeTypes() {
    Reflection::registerClass<TimeSystem>("TimeSystem");
    Reflection::registerClass<ShowTime, Behaviour>("ShowTime");
    Reflection::registerClass<FreemodeManager, Behaviour>("FreemodeManager");
    Reflection::registerClass<PVPModeLoading, Behaviour>("PVPModeLoading");
    Reflection::registerClass<MultiplayerMode, Behaviour>("MultiplayerMode");
    Reflection::registerClass<PickUpScript, Behaviour>("PickUpScript");
    Reflection::registerClass<DerbiModeLvlManager, Behaviour>("DerbiModeLvlManager");
    Reflection::registerClass<DerbiCollisionDetection, Behaviour>("DerbiCollisionDetection");
    Reflection::registerClass<LandMine, Behaviour>("LandMine");
    Reflection::registerClass<Sheild, Behaviour>("Sheild");
    Reflection::registerClass<ParkingController, Behaviour>("ParkingController");
    Reflection::registerClass<ParkingUI, Behaviour>("ParkingUI");
    Reflection::registerClass<OpponentPace, Behaviour>("OpponentPace");
    Reflection::registerClass<SecretTimer, Behaviour>("SecretTimer");
    Reflection::registerClass<SecretTimerLabel, Behaviour>("SecretTimerLabel");
    Reflection::registerClass<SetSurpriseLevel, Behaviour>("SetSurpriseLevel");
    DataStorage::addRunFieldReset([] {
        TimeSystem::time = TimeSystem::TotalTime = 0;
        TimeSystem::check = false;
        PVPModeLoading::OpponentIndex = 0;
        DerbyDefeat::reported = false;
    });
}

} // namespace game
