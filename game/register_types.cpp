/*
 * Fills the reflection registry in two layers: registerEngineAndGameTypes runs the engine modules'
 * functions and the service settings, then calls registerGameTypes, which registers four progress
 * classes itself and leaves the rest to one function per area. A new behaviour needs a line here
 * or in its area's function before it can be found by name.
 */
#include "game/register_types.hpp"

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/core/reflection.hpp"
#include "engine/physics/register.hpp"
#include "engine/platform/register.hpp"
#include "engine/render/register.hpp"
#include "engine/services/service_config.hpp"
#include "engine/ui/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/audio/register.hpp"
#include "game/device/register.hpp"
#include "game/gameplay/register.hpp"
#include "game/menus/register.hpp"
#include "game/modes/register.hpp"
#include "game/progress/cash_increment.hpp"
#include "game/progress/current_level_display.hpp"
#include "game/progress/data_storage.hpp"
#include "game/progress/total_cash.hpp"
#include "game/services/register.hpp"
#include "game/track/register.hpp"

namespace game {

void registerGameTypes() {
    // The string is the lookup name, so changing it breaks whatever refers to the class by it; the
    // spelling counts, as in the lower-case start of totalCash.
    Reflection::registerClass<DataStorage, Behaviour>("DataStorage");
    Reflection::registerClass<totalCash, Behaviour>("totalCash");
    Reflection::registerClass<CurrentLevel, Behaviour>("CurrentLevel");
    Reflection::registerClass<CashIncrement, Behaviour>("CashIncrement");
    registerDeviceTypes();
    registerSoundTypes();
    registerServiceTypes();
    registerGameplayTypes();
    registerModeTypes();
    registerTrackTypes();
    registerVehicleEffectTypes();
    registerMenuTypes();
}

void registerEngineAndGameTypes() {
    registerPlatformTypes();
    registerAnimTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerUiTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
    ServiceConfig::defineSettings();
    registerGameTypes();
}

} // namespace game
