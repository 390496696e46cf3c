/*
 * Makes the vehicle kit's enums and components known to reflection, after the physics types they
 * build on.
 */
#include "engine/vehicle/register.hpp"

#include "engine/physics/register.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/dashboard.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace engine {

void registerVehicleTypes() {
    registerPhysicsTypes();
    reflectEnum<MobileScheme>({{"TouchScreen", 0}, {"SteeringWheel", 1}, {"Tilt", 2}});
    // Names and numbers are written out by hand, so a change to an enum's values or order must be
    // repeated here: Fixed is 1 because it is the second enumerator of ChaseCameraMode.
    reflectEnum<ChaseCameraMode>({{"ThirdPerson", 0}, {"Fixed", 1}});
    reflectEnum<TouchRole>({{"Gas", 0}, {"Brake", 1}, {"Left", 2}, {"Right", 3}, {"HandBrake", 4}, {"Nitro", 5}});
    // The second type argument names the base class.
    Reflection::registerClass<VehicleController, Behaviour>("VehicleController");
    Reflection::registerClass<WaypointContainer, Behaviour>("WaypointContainer");
    Reflection::registerClass<AIDriver, Behaviour>("AIDriver");
    Reflection::registerClass<ChaseCamera, Behaviour>("ChaseCamera");
    Reflection::registerClass<VehicleDashboard, Behaviour>("VehicleDashboard");
    Reflection::registerClass<VehicleInput, Behaviour>("VehicleInput");
    Reflection::registerClass<VehicleTouchButton, Behaviour>("VehicleTouchButton");
}

} // namespace engine
