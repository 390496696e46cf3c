#include "game/track/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/prope_generation_script.hpp"
#include "game/track/spline_tweener.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

void registerTrackTypes() {
    Reflection::registerClass<isNOSEnabledScript, Behaviour>("isNOSEnabledScript");
    Reflection::registerClass<PropeGenerationScript, Behaviour>("PropeGenerationScript");
    Reflection::registerClass<SplineTweener, Behaviour>("SplineTweener");
}

} // namespace game
