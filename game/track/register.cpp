#include "game/track/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/direction_arrow.hpp"
#include "game/track/fall_and_checkpoint.hpp"
#include "game/track/finish_trigger.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/jump_control.hpp"
#include "game/track/pickups.hpp"
#include "game/track/prope_generation_script.hpp"
#include "game/track/scene_triggers.hpp"
#include "game/track/spline_tweener.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

void registerTrackTypes() {
    Reflection::registerClass<isNOSEnabledScript, Behaviour>("isNOSEnabledScript");
    Reflection::registerClass<PropeGenerationScript, Behaviour>("PropeGenerationScript");
    Reflection::registerClass<SplineTweener, Behaviour>("SplineTweener");
    // pickups and hazards
    Reflection::registerClass<DamageControl, Behaviour>("DamageControl");
    Reflection::registerClass<CoinsMagnet, Behaviour>("CoinsMagnet");
    Reflection::registerClass<AutoDestroyScript, Behaviour>("AutoDestroyScript");
    // finish, fall, checkpoint, jump and scene triggers
    Reflection::registerClass<FinishTrigger, Behaviour>("FinishTrigger");
    Reflection::registerClass<FailControll, Behaviour>("FailControll");
    Reflection::registerClass<CheckPointController, Behaviour>("CheckPointController");
    Reflection::registerClass<JumpControl, Behaviour>("JumpControl");
    Reflection::registerClass<TriggerControll, Behaviour>("TriggerControll");
    Reflection::registerClass<RbTrigger, Behaviour>("RbTrigger");
    Reflection::registerClass<ApplyForce, Behaviour>("ApplyForce");
    // the direction arrow
    Reflection::registerClass<ArrowDirectionPoints, Behaviour>("ArrowDirectionPoints");
    Reflection::registerClass<CarDirectionArrowScript, Behaviour>("CarDirectionArrowScript");
}

} // namespace game
