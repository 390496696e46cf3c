#pragma once
// Moves a target along a parabolic arc from a start point to an end point over a duration (jump
// ramps). Horizontally the target moves at an even pace; vertically it rises to its peak and
// falls like a thrown body. The peak is `height` above the higher of the two end points (a
// negative height counts as 0), so a jump onto a higher landing still clears it. The end points
// are read when play() is called; the last frame puts the target exactly on the end point.
//
// Time is scaled game time (a frozen game freezes the flight). The flight pauses while the mover
// is disabled or its object inactive, and ends without the end event if the target is destroyed.
#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_event.hpp"

namespace engine {

class GameObject;
class Transform;

class ParabolaMover : public Behaviour {
public:
    Ref<Transform> target;
    // Positions come from these transforms when set, else from the fixed world positions.
    Ref<Transform> startPoint;
    Ref<Transform> endPoint;
    Vec3 startPosition{0};
    Vec3 endPosition{0};
    float height = 5;
    float duration = 1;
    bool orientToPath = false;   // faces the target along its direction of flight
    // Fired once per flight; code adds listeners with addListener.
    SceneEvent onStart;
    SceneEvent onEnd;

    void setTarget(Transform* t);
    void setTarget(GameObject* g);
    // Starts a flight from the start point (restarting one in progress, whose end event is then
    // not fired). Without a target nothing happens.
    void play();
    // Stops where the target is; no end event.
    void stop();
    bool isMoving() const { return moving_; }
    float progress() const { return progress_; }   // 0..1 through the current (or last) flight

    // The arc's point at progress 0..1 for the given ends (also what the flight uses).
    static Vec3 arcPoint(const Vec3& from, const Vec3& to, float height, float t);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<ParabolaMover>& t);

private:
    friend class AnimSystem;
    void tick();
    void place(float t);
    void finish();

    bool moving_ = false;
    double elapsed_ = 0;
    float flightTime_ = 0;
    float progress_ = 0;
    Vec3 from_{0}, to_{0};
};

} // namespace engine
