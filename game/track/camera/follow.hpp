#pragma once
// Keeps an object (a light, a shadow caster, a backdrop) at an offset from the vehicle on the axes it
// follows; optionally eased, and optionally standing still once the level is complete.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class Follow : public Behaviour {
public:
    Ref<Transform> Target;   // the player's vehicle when empty
    Vec3 Offset{0};
    bool FollowX = true, FollowY = true, FollowZ = true;
    bool Smooth = false;
    bool ForceStop = false;
    float Smoothspeed = 5;

    const Vec3& destinationNow() const { return destination; }

    void lateUpdate() override;
    static void reflect(TypeInfo<Follow>& t);

private:
    Vec3 destination{0};
};

} // namespace game
