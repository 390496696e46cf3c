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
};

} // namespace game
