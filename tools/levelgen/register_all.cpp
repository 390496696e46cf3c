#include "tools/levelgen/register_all.hpp"

#include "content/runtime/content_assets.hpp"
#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/gameplay/register.hpp"
#include "game/register_types.hpp"

namespace levelgen {

void registerAllContentTypes() {
    engine::registerAnimTypes();
    engine::registerRenderTypes();
    engine::registerAudioTypes();
    engine::registerUiTypes();
    engine::registerPhysicsTypes();
    engine::registerVehicleTypes();
    game::registerGameTypes();
    game::registerGameplayTypes();
    game::registerContentAssets();
}

} // namespace levelgen
