#pragma once
// The prop gate: a trigger riding with the vehicle that lets a new prop appear only while the vehicle
// is on a ramp, and places a prop owed in the air at the next touch-down.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class PropeGenerationScript : public Behaviour {
public:
    static Ref<PropeGenerationScript> instance;   // set at creation only when none is set
    bool canPropeGenerate = false;
    bool propeFlag = false;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeInfo<PropeGenerationScript>& t);

    // Where a prop of half height `halfHeight` stands when it is handed out at `spot`: on the first
    // solid, unmoving surface below it (a road, a deck, the ground), upright on that surface and facing
    // `forward` along it. False when nothing solid lies within reach below (a gap, the air beyond a
    // kicker): the prop must not hang there.
    static bool standOn(const Vec3& spot, const Vec3& forward, float halfHeight, Vec3& position, Quat& rotation);
};

} // namespace game
