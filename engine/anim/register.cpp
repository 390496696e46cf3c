/*
 * Makes the animation enums and components known to reflection by name, in a single call.
 */
#include "engine/anim/register.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/parabola_mover.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"

namespace engine {

void registerAnimTypes() {
    reflectEaseNames();
    // The strings are listed by hand next to their enumerators, so a new AnimProperty value needs
    // its own entry here to have a name.
    reflectEnum<AnimProperty>({{"LocalPosition", int(AnimProperty::LocalPosition)},
                               {"LocalRotation", int(AnimProperty::LocalRotation)},
                               {"LocalScale", int(AnimProperty::LocalScale)},
                               {"Color", int(AnimProperty::Color)},
                               {"Active", int(AnimProperty::Active)},
                               {"Float", int(AnimProperty::Float)}});
    reflectEnum<AnimEventArg>({{"None", int(AnimEventArg::None)},
                               {"Int", int(AnimEventArg::Int)},
                               {"Float", int(AnimEventArg::Float)},
                               {"String", int(AnimEventArg::String)},
                               {"Bool", int(AnimEventArg::Bool)}});
    // The second template argument is the base class: SplinePath is registered as a plain
    // Component, the other three as Behaviours.
    Reflection::registerClass<Animator, Behaviour>("Animator");
    Reflection::registerClass<SplinePath, Component>("SplinePath");
    Reflection::registerClass<SplineFollower, Behaviour>("SplineFollower");
    Reflection::registerClass<ParabolaMover, Behaviour>("ParabolaMover");
}

} // namespace engine
