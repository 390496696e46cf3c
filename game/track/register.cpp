/*
 * Makes the track's behaviours known to the reflection system, each under a string name with
 * Behaviour as its base. One function does it all, so it has to run before anything looks up one
 * of these types by name. The fields and methods of a type are not listed here: they come from its
 * own static reflect().
 */
#include "game/track/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/track/animate_track.hpp"
#include "game/track/ball_throwing_script.hpp"
#include "game/track/damage_control.hpp"
#include "game/track/direction_arrow.hpp"
#include "game/track/fall_and_checkpoint.hpp"
#include "game/track/finish_trigger.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/jump_control.hpp"
#include "game/track/manage_dragon_particles.hpp"
#include "game/track/moving_ramp.hpp"
#include "game/track/object_rotator.hpp"
#include "game/track/pickups.hpp"
#include "game/track/prope_generation_script.hpp"
#include "game/track/ramp_mover.hpp"
#include "game/track/rotation2.hpp"
#include "game/track/rotation3.hpp"
#include "game/track/scene_triggers.hpp"
#include "game/track/signal_lights.hpp"
#include "game/track/spline_tweener.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

// The strings repeat the class names letter by letter, including lower-case starts such as
// movingRamp and spellings such as TriggerControll. Whatever refers to a type by name depends on
// that exact spelling, so renaming a class does not mean its string can change too.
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
    // moving and animated track pieces
    using RD = RampDirectives;
    // The pairs are written by hand, so a new direction has to be added here as well as in
    // RampMover's choices() and offsetFor(). The numbers start at 1, which makes LR 7 and RR 14.
    reflectEnum<RD>({{"L", int(RD::L)}, {"R", int(RD::R)}, {"F", int(RD::F)}, {"B", int(RD::B)}, {"U", int(RD::U)},
                     {"D", int(RD::D)}, {"LR", int(RD::LR)}, {"UD", int(RD::UD)}, {"FB", int(RD::FB)}, {"LUR", int(RD::LUR)},
                     {"LDR", int(RD::LDR)}, {"LFR", int(RD::LFR)}, {"LBR", int(RD::LBR)}, {"RR", int(RD::RR)}});
    Reflection::registerClass<RampMover, Behaviour>("RampMover");
    Reflection::registerClass<movingRamp, Behaviour>("movingRamp");
    Reflection::registerClass<AnimateTrack, Behaviour>("AnimateTrack");
    Reflection::registerClass<SingleTrack, Behaviour>("SingleTrack");
    Reflection::registerClass<SignalLights, Behaviour>("SignalLights");
    // Rotation2 and Rotation3 derive from PhysicsStepBehaviour, but the base named here is
    // Behaviour, as for the other types.
    Reflection::registerClass<Rotation2, Behaviour>("Rotation2");
    Reflection::registerClass<Rotation3, Behaviour>("Rotation3");
    Reflection::registerClass<ObjectRotator, Behaviour>("ObjectRotator");
    Reflection::registerClass<ballThrowingScript, Behaviour>("ballThrowingScript");
    Reflection::registerClass<manageDragonParticles, Behaviour>("manageDragonParticles");
}

} // namespace game
