#pragma once
// A gate that swaps the player's vehicle for a randomly drawn other one, keeping its place, heading
// and speed. It rests for 2 s after a swap; a draw of the vehicle already driven changes nothing.
#include "engine/core/behaviour.hpp"

namespace engine {
class ParticleSystem;
}

namespace game {

using namespace engine;

class Vehicle_change : public Behaviour {
public:
    static constexpr int kVehicleDraw = 9;        // drawn from 0..8
    static constexpr float kRestSeconds = 2.0f;

    Ref<ParticleSystem> BlostPar;
    Ref<GameObject> VehiclesParent;
    Ref<GameObject> SpeedEffect;

    // The vehicle that came out of the last swap (null before one).
    GameObject* lastVehicle() const { return Vehicle.get(); }
    int lastDraw() const { return RandomNo; }

    // The swap for `entering` (the vehicle's root object) with the vehicle number `drawn`.
    // False when nothing changed: the same number as the current vehicle, or no such template.
    bool swapTo(GameObject& entering, int drawn);
    void wait();   // re-arms the gate

    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<Vehicle_change>& t);

private:
    int RandomNo = 0;
    Ref<GameObject> Vehicle;
    Ref<Transform> Spawnpoint;
};

} // namespace game
