#pragma once
// A trigger after the drums hazard: gives the vehicle its normal angular drag back (the hazard set it
// to 20) and, on level 2, ends the camera shake. Fires once.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class vehicleAngularDragControl : public Behaviour {
public:
    static constexpr float kHazardDrag = 20.0f;
    static constexpr float kDerbyDrag = 10.0f;
    static constexpr float kNormalDrag = 0.5f;

    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeInfo<vehicleAngularDragControl>& t);
};

} // namespace game
