/*
 * onTriggerEnter draws a number and swapTo does the work: it reads pose and velocity from the old
 * vehicle, instantiates the template, points the run at the new vehicle, then destroys the old one
 * and sets up its replacement. The steps that can return false come before the first change to the
 * run, so a failed swap leaves the player's vehicle in place. A delayed call to wait opens the
 * gate again.
 */
#include "game/track/effects/vehicle_change.hpp"

#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"
#include "game/track/vehicle_speed.hpp"

namespace game {

void Vehicle_change::onTriggerEnter(Collider& other) {
    if (!contactObject(other).compareTag("Player")) return;
    swapTo(contactObject(other), Random::range(0, kVehicleDraw));
}

bool Vehicle_change::swapTo(GameObject& entering, int drawn) {
    RandomNo = drawn;
    if (RandomNo == DataStorage::current_vehicle()) return false;
    GameObject* old = &entering;
    Spawnpoint = &old->transform();
    // Position, rotation and, further down, velocity are copied out as values, because the old
    // vehicle is destroyed before they are applied to the new one.
    const Vec3 position = old->transform().position();
    const Quat rotation = old->transform().rotation();
    GameObject* tmpl = Resources::load("Vehicles/" + std::to_string(RandomNo));
    if (!tmpl) return false;   // logged by the loader; the player keeps driving the old one
    Vehicle = instantiate(*tmpl);
    if (!Vehicle) return false;
    auto* oldBody = old->getComponent<Rigidbody>();
    const Vec3 velocity = oldBody ? oldBody->velocity() : Vec3(0);

    RunContext* ms = RunContext::current();
    // The run is pointed at the new vehicle before the old one is destroyed.
    if (ms) ms->Player = Vehicle.get();
    destroy(old);

    if (VehiclesParent) Vehicle->transform().setParent(&VehiclesParent->transform(), true);
    if (auto* speed = Vehicle->getComponent<VehicleSpeed>()) speed->speedLines = SpeedEffect;
    // The world pose is set after parenting, so the parent's own transform cannot shift the
    // vehicle from where the old one stood.
    Vehicle->transform().setPositionAndRotation(position, rotation);
    if (auto* body = Vehicle->getComponent<Rigidbody>()) body->setVelocity(velocity);
    // The chase camera follows the vehicle now driven, as it does for the vehicle a run starts with.
    if (ms && ms->Camera)
        if (auto* vc = Vehicle->getComponent<VehicleController>()) ms->Camera->setTargetVehicle(vc);

    if (BlostPar) BlostPar->play();
    // The new vehicle appears where the old one touched the gate, so the collider is switched off
    // to keep it from setting off another swap at once.
    if (auto* own = getComponent<Collider>()) own->setEnabled(false);
    invoke("wait", kRestSeconds);

    if (ms) {
        // The slot is the stored current vehicle's number, not the drawn one.
        // FinishTrigger::setActiveFalseLevel looks in the same slot for the vehicle to destroy, so
        // it finds the swapped one.
        const int slot = DataStorage::current_vehicle();
        if (slot >= 0) {
            if (size_t(slot) >= ms->AllPlayers.size()) ms->AllPlayers.resize(size_t(slot) + 1);
            ms->AllPlayers[size_t(slot)] = Vehicle.get();
        }
    }
    return true;
}

void Vehicle_change::wait() {
    if (auto* own = getComponent<Collider>()) own->setEnabled(true);
}

void Vehicle_change::reflect(TypeInfo<Vehicle_change>& t) {
    t.field("BlostPar", &Vehicle_change::BlostPar)
        .field("VehiclesParent", &Vehicle_change::VehiclesParent)
        .field("SpeedEffect", &Vehicle_change::SpeedEffect)
        .property("RandomNo", &Vehicle_change::lastDraw)
        .property("Vehicle", &Vehicle_change::lastVehicle)
        .method("wait", &Vehicle_change::wait);
}

} // namespace game
