#pragma once
// A drawn mini-map: a square UI element that shows a top-down view of a stretch of the world (a
// square of `worldSize` metres around `worldCenter`, +X to the right and +Z up on the map) with a
// marker for its target, turned to the target's heading, and one dot per tracked object. The map's
// own picture (ground, walls, ramps) is whatever images its children draw; markers are drawn above
// them. A tracked object that is inactive hides its dot; a destroyed one loses it.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {

class Image;

class MiniMap final : public Behaviour {
public:
    Ref<Transform> target;          // the one the map is for, drawn as a pointed marker
    Vec3 worldCenter{0.0f};
    float worldSize = 100.0f;       // metres across the map's square (must be above 0)
    Color targetColor{1.0f, 1.0f, 1.0f, 1.0f};
    float targetMarkerSize = 22.0f; // in the map's own units
    float markerSize = 14.0f;

    // The map of the running scene: the last one enabled, or null.
    static MiniMap* current();

    // A dot for `t` in `color` (a second call recolours it). `size` 0 takes markerSize.
    void addMarker(Transform& t, const Color& color, float size = 0);
    // Takes `t`'s dot off the map; nothing happens when it has none.
    void removeMarker(const Transform& t);
    bool hasMarker(const Transform& t) const;
    int markerCount() const;
    // Whether t's dot is drawn at the moment (tracked, active and on the map).
    bool markerShown(const Transform& t) const;

    // A world position in the map's local frame (its centre at 0,0); points outside the square are
    // pulled to its edge, so a tracked object never leaves the map.
    Vec2 mapPosition(const Vec3& world) const;

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;
    static void reflect(TypeInfo<MiniMap>& t);

private:
    struct Marker {
        Ref<Transform> tracked;
        Ref<GameObject> dot;
    };
    GameObject* makeDot(const char* name, const Color& color, float size);
    void place(GameObject& dot, const Transform& tracked, bool turn);
    std::vector<Marker> markers_;
    Ref<GameObject> targetDot_;
};

} // namespace engine
