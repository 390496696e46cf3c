/*
 * Registers the classes of these modes with the reflection system under their names, and hands
 * DataStorage a callback that resets the static fields belonging to a run.
 */
#include "game/modes/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/multiplayer_mode.hpp"
#include "game/modes/pvp_mode_loading.hpp"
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
    Reflection::registerClass<SecretTimer, Behaviour>("SecretTimer");
    Reflection::registerClass<SecretTimerLabel, Behaviour>("SecretTimerLabel");
    Reflection::registerClass<SetSurpriseLevel, Behaviour>("SetSurpriseLevel");
    // Statics keep their values across scene loads; without this reset a new run would begin with
    // the clock and opponent index of the last one.
    DataStorage::addRunFieldReset([] {
        TimeSystem::time = TimeSystem::TotalTime = 0;
        TimeSystem::check = false;
        PVPModeLoading::OpponentIndex = 0;
    });
}

} // namespace game
