#pragma once
// Rides a target along a SplinePath by percentage (0 = start, 1 = end of the length).
//
// The target is moved whenever the percentage (or the target) changes: at once through
// setPercentage, or in the Animate phase of the frame when `percentage` is written directly. The
// percentage is kept as the path uses it: clamped to [0, 1] on an open path (a value pushed past
// 1 reads back as exactly 1), wrapped into [0, 1) on a loop. With a `speed` the follower advances
// by itself, that many world units per second along the path (negative runs backwards).
#include "engine/anim/spline_path.hpp"
#include "engine/core/component.hpp"

namespace engine {

class GameObject;
class Transform;

class SplineFollower : public Behaviour {
public:
    Ref<SplinePath> path;   // null: the path on this object, else on the nearest parent
    Ref<Transform> target;
    float percentage = 0;
    float speed = 0;
    bool rotateToTangent = false;   // faces the target along the path, up = the path's up there
    bool ignoreTimeScale = false;

    void setPercentage(float p);
    void setTarget(Transform* t);
    void setTarget(GameObject* g);
    SplinePath* resolvedPath() const;
    // Normalizes the percentage and places the target now.
    void apply();

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeInfo<SplineFollower>& t);

private:
    friend class AnimSystem;
    void tick();
    float applied_ = -1;   // the percentage last applied (-1: none yet)
    ObjectHandle appliedTarget_{};
};

} // namespace engine
