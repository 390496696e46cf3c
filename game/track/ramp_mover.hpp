#pragma once
// A row of ramps that jump aside as the vehicle comes and slide back into place in front of it: the
// trigger sits before the next ramp; when the vehicle enters, that ramp is thrown off its place and
// slides home in steps of 0.01 s, then the trigger moves onto it to wait for the vehicle again.
// After the last ramp the trigger no longer reacts.
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"
#include "game/track/track_common.hpp"

namespace engine {
class AudioSource;
}

namespace game {

using namespace engine;

// Left, right, forward, back, up, down, and random choices among them (no value 0).
enum class RampDirectives { L = 1, R, F, B, U, D, LR, UD, FB, LUR, LDR, LFR, LBR, RR };

class RampMover : public Behaviour {
public:
    RampDirectives RampMoveDirect = RampDirectives::L;
    std::vector<Ref<GameObject>> Ramps;   // in driving order
    float RampMovementSpeed = 0.05f;      // fraction of the way home per step
    float RampDistanceFromPosition = 10;  // how far a ramp is thrown
    Vec3 Startpos{0}, endpos{0};          // the moving ramp's home and thrown positions
    int ramptomove = 0;
    int randomNo = 0;
    float speed = 0;                      // progress of the slide home
    bool moverampbool = false;            // a ramp is moving: the vehicle is ignored
    Ref<AudioSource> audioSource;

    // How many random choices a direction draws from (1: a fixed direction).
    static int choices(RampDirectives d);
    // The world offset of a throw for draw `r` (in [0, choices)); LUR's "up" is 20 units whatever
    // the distance.
    static Vec3 offsetFor(RampDirectives d, int r, float distance);

    void DisplaceRamp();
    void RampPos(Vec3 offset);
    void playsound();

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeInfo<RampMover>& t);

private:
    Routine ReplaceRamp();
    ContactSet contacts_;
};

} // namespace game
