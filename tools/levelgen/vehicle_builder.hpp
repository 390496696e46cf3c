#pragma once
// Vehicle prefabs from the vehicle table: a body of flat-shaded boxes in the vehicle's style and
// paint, four wheels, lights, the children the game looks up ("CarMainBody" under the first child,
// "Trail", "NOSParticles", "boxPosition", "sphereCollider", camera viewpoints) and a Rigidbody +
// VehicleController tuned from the garage figures.
#include "tools/levelgen/catalogue.hpp"

namespace engine {
class GameObject;
class Scene;
} // namespace engine

namespace levelgen {

// What the garage figures turn into.
struct VehicleTuning {
    float maxspeed;        // km/h
    float engineTorque;    // N·m
    float mass;            // kg
    float nitroDrainRate;  // reserve per second while boosting
    float nitroForce;
};
VehicleTuning tuningFor(const VehicleDesc& v);

engine::GameObject* buildVehicle(const VehicleDesc& v, engine::Scene& into);

} // namespace levelgen
