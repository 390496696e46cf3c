#pragma once
// A trail behind a moving object: the recent world positions of its transform, each kept `time` seconds
// (game time), oldest first. A new point is taken once a frame, after lateUpdate, when the object has
// moved at least minVertexDistance from the last one. The backend draws a ribbon through the points,
// from startWidth/startColor at the object to endWidth/endColor at the oldest end. Deactivating the object
// clears the trail, so a trail shown again does not reach back to where it was hidden.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Material;

struct TrailPoint {
    Vec3 position{0};
    float age = 0;   // seconds since it was taken
};

class TrailRenderer : public Behaviour {
public:
    float time = 5;
    float startWidth = 1, endWidth = 0;
    Color startColor = Color::white();
    Color endColor{1, 1, 1, 0};
    float minVertexDistance = 0.1f;
    bool emitting = true;
    std::shared_ptr<Material> material;

    const std::vector<TrailPoint>& points() const { return points_; }
    int positionCount() const { return int(points_.size()); }
    void clear() { points_.clear(); }
    // Width and colour at a point of the given age.
    float widthAt(float age) const;
    Color colorAt(float age) const;

    // One frame: age the points, drop the old ones, take the transform's position (the render world
    // calls it every frame).
    void sample(float dt);

    static void reflect(TypeInfo<TrailRenderer>& t);
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<TrailPoint> points_;
};

} // namespace engine
