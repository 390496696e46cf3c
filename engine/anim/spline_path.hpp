#pragma once
// A smooth path through control points (Catmull-Rom: it passes through every point), open or
// closed into a loop. Positions along it are asked for by percentage of its length, so equal
// steps of percentage cover equal distances whatever the spacing of the points.
//
// Control points are `points` (in the path object's local space) when that list is not empty,
// otherwise the path object's direct children, in order. Moving them is picked up on the next
// query. An open path with one point is that point; with none, the path object's position.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class SplineFollower;

class SplinePath : public Component {
public:
    std::vector<Vec3> points;
    // Optional up direction at each control point (local space, one per point of `points`): a
    // rider turned along the path leans with it, as through a vertical loop, where the path
    // object's own up would flip it over at the top. Empty: the path object's up everywhere.
    std::vector<Vec3> ups;
    bool loop = false;

    SplinePath();
    ~SplinePath() override;

    int pointCount() const;
    Vec3 controlPoint(int index) const;   // world position
    float length() const;                 // world units
    // The percentage as the path uses it: clamped to [0, 1] on an open path, wrapped into [0, 1)
    // on a loop; NaN reads as 0.
    float normalize(float percentage) const;
    // World position at a percentage of the length.
    Vec3 evaluate(float percentage) const;
    // Unit direction of travel there (forward +Z of the path object when the path has no length).
    Vec3 tangent(float percentage) const;
    // Unit up direction there: `ups` blended between the neighbouring points, else the path
    // object's up.
    Vec3 up(float percentage) const;

    // The followers on this object and below it that ride this path, in hierarchy order.
    std::vector<SplineFollower*> followers() const;
    // Null when there is no such follower.
    SplineFollower* follower(int index = 0) const;
    // A new follower component on this object.
    SplineFollower* addFollower();

    static void reflect(TypeInfo<SplinePath>& t);

private:
    struct Sampled {
        int segment = 0;
        float u = 0;
    };
    void refresh() const;
    int segmentCount() const;
    Vec3 at(int segment, float u) const;
    Vec3 derivative(int segment, float u) const;
    Sampled locate(float percentage) const;

    // World control points and the running length at each sample, rebuilt when points move.
    mutable std::vector<Vec3> pts_;
    mutable bool builtLoop_ = false;
    mutable bool built_ = false;
    mutable std::vector<float> table_;
};

} // namespace engine
