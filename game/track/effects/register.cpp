/*
 * Makes the vehicle effects and gameplay camera behaviours known to the reflection system, each
 * under a string name and with Behaviour as its base. It is one function that keeps no state of
 * its own. An effect added to this list needs both its header above and a registration line below.
 */
#include "game/track/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/track/camera/camera_control.hpp"
#include "game/track/camera/follow.hpp"
#include "game/track/camera/vehicle_camera_controller.hpp"
#include "game/track/effects/combine_mesh.hpp"
#include "game/track/effects/crash_controller.hpp"
#include "game/track/effects/destroy_effect.hpp"
#include "game/track/effects/glow_brake_light.hpp"
#include "game/track/effects/impact_sparks.hpp"
#include "game/track/effects/player_particle_ref.hpp"
#include "game/track/effects/texture_ray_cast.hpp"
#include "game/track/effects/uv_painting.hpp"
#include "game/track/effects/vehicle_angular_drag_control.hpp"
#include "game/track/effects/vehicle_change.hpp"
#include "game/track/effects/volume_collider.hpp"
#include "game/track/effects/wheel_dust.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

void registerVehicleEffectTypes() {
    // The strings match the C++ class names letter for letter, odd capitals and underscores
    // included. They are separate literals, so renaming a class in C++ does not change the name it
    // is registered under; the two have to be edited together if they are to stay equal.
    Reflection::registerClass<VehicleSpeed, Behaviour>("VehicleSpeed");
    Reflection::registerClass<GlowBrakeLight, Behaviour>("GlowBrakeLight");
    Reflection::registerClass<vehicleAngularDragControl, Behaviour>("vehicleAngularDragControl");
    Reflection::registerClass<Vehicle_change, Behaviour>("Vehicle_change");
    Reflection::registerClass<Volume_Collider, Behaviour>("Volume_Collider");
    Reflection::registerClass<DestroyEffect, Behaviour>("DestroyEffect");
    Reflection::registerClass<CrashController, Behaviour>("CrashController");
    Reflection::registerClass<PlayerParticleRef, Behaviour>("PlayerParticleRef");
    Reflection::registerClass<TextureRayCast, Behaviour>("TextureRayCast");
    Reflection::registerClass<UVPainting, Behaviour>("UVPainting");
    Reflection::registerClass<CombineMesh, Behaviour>("CombineMesh");
    Reflection::registerClass<WheelDust, Behaviour>("WheelDust");
    Reflection::registerClass<ImpactSparks, Behaviour>("ImpactSparks");
    // The gameplay camera.
    reflectEnum<VehicleCameraController::Mode>({{"Fixed", int(VehicleCameraController::Mode::Fixed)},
                                                {"SmoothFollow", int(VehicleCameraController::Mode::SmoothFollow)},
                                                {"MouseOrbit", int(VehicleCameraController::Mode::MouseOrbit)}});
    // The names of this class's Mode values are registered separately just above, so a mode added
    // to the enum also needs its entry in that list, or it has no registered name.
    Reflection::registerClass<VehicleCameraController, Behaviour>("VehicleCameraController");
    Reflection::registerClass<CameraControl, Behaviour>("CameraControl");
    Reflection::registerClass<Follow, Behaviour>("Follow");
}

} // namespace game
