/*
 * Makes the gameplay behaviours known to reflection by name, so that scene files can refer to
 * them. One call registers the classes listed here as kinds of Behaviour and then hands over to
 * the cutscene and control registrations. It has to run before a scene that names these classes is
 * read.
 */
#include "game/gameplay/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/gameplay/hud_clock.hpp"
#include "game/gameplay/level_properties.hpp"
#include "game/gameplay/loading_scene.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/gameplay/materials_handling.hpp"
#include "game/gameplay/run_start_helpers.hpp"
#include "game/gameplay/speed_dial.hpp"
#include "game/gameplay/start_shots.hpp"
#include "game/gameplay/steering_wheel.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/garage_choice.hpp"

namespace game {

void registerGameplayTypes() {
    Reflection::registerClass<MainScript, Behaviour>("MainScript");
    Reflection::registerClass<LoadingScene, Behaviour>("LoadingScene");
    Reflection::registerClass<MaterialsHandling, Behaviour>("MaterialsHandling");
    Reflection::registerClass<LevelProperties, Behaviour>("LevelProperties");
    Reflection::registerClass<TurnOffLevelTxtPvp, Behaviour>("TurnOffLevelTxtPvp");
    Reflection::registerClass<TurnOffObjects, Behaviour>("TurnOffObjects");
    Reflection::registerClass<DelayAppear, Behaviour>("DelayAppear");
    Reflection::registerClass<CountdownDisplay, Behaviour>("CountdownDisplay");
    Reflection::registerClass<StartingShot, Behaviour>("StartingShot");
    Reflection::registerClass<SteeringWheel, Behaviour>("SteeringWheel");
    Reflection::registerClass<HudClock, Behaviour>("HudClock");
    Reflection::registerClass<SpeedDial, Behaviour>("SpeedDial");
    registerCutsceneTypes();
    registerControlTypes();
    // The lent-vehicle flags of the ordinary garage live outside DataStorage, so their reset
    // function is handed over to be run with the other run fields.
    DataStorage::addRunFieldReset(&BusSelectionFlags::reset);
}

} // namespace game
