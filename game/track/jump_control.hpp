#pragma once
// A jump ramp: the vehicle (or the race opponent) that leaves it fast enough is thrown along the
// ramp's parabola to the landing, with the kit camera fixed beside the gap.
#include "engine/core/behaviour.hpp"
#include "game/track/track_common.hpp"

namespace engine {
class ParabolaMover;
}

namespace game {

using namespace engine;

class JumpControl : public Behaviour {
public:
    Ref<Transform> JumpStartpos;   // moved to the vehicle at take-off
    Ref<ParabolaMover> Parabola;
    float minSpeed = 40;           // km/h, the vehicle controller's unit
    Ref<Transform> FixedCamPos, LandingPos;
    bool canfollow = false;        // the camera glides to the landing view
    float t = 0;
    Ref<Transform> FC;             // the kit camera's fixed point

    void JumpStart();              // sound, fixed camera, the controller told
    void Launch(GameObject* vehicle);   // the flight, when the vehicle is fast enough

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void update() override;
    void onDestroy() override;
    static void reflect(TypeInfo<JumpControl>& t);

private:
    void landed();
    Ref<GameObject> flying_;       // what the parabola carries now
    bool wasKinematic_ = false;
    float launchSpeed_ = 0;        // m/s
    int endListener_ = -1;
    ContactSet contacts_;
};

} // namespace game
