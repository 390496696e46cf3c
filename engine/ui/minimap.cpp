/*
 * Keeps one dot per tracked transform and a separate, turning marker for the target, all created
 * as children of the map. addMarker() places a dot at once, and lateUpdate() then moves, hides or
 * drops dots to follow their objects. The most recently enabled map is shared through s_current.
 */
#include "engine/ui/minimap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
Ref<MiniMap> s_current;
} // namespace

MiniMap* MiniMap::current() { return s_current.get(); }

void MiniMap::onEnable() { s_current = this; }

void MiniMap::onDisable() {
    // Only the current map clears the reference, so disabling an older map leaves a newer one in
    // place. No earlier map is restored.
    if (s_current.get() == this) s_current = nullptr;
}

GameObject* MiniMap::makeDot(const char* name, const Color& color, float size) {
    GameObject* g = GameObject::create(name, &transform());
    auto& rt = RectTransform::of(*g);
    rt.sizeDelta = Vec2(size);
    auto* im = g->addComponent<Image>();
    im->color = color;
    im->raycastTarget = false;   // the map takes no touches
    return g;
}

void MiniMap::addMarker(Transform& t, const Color& color, float size) {
    for (Marker& m : markers_)
        if (m.tracked.get() == &t) {
            // A transform has at most one marker; a repeated call changes its colour and ignores
            // the new size.
            if (GameObject* d = m.dot.get())
                if (auto* im = d->getComponent<Image>()) im->color = color;
            return;
        }
    GameObject* dot = makeDot("Marker", color, size > 0 ? size : markerSize);
    markers_.push_back({&t, dot});
    place(*dot, t, false);
}

void MiniMap::removeMarker(const Transform& t) {
    for (auto it = markers_.begin(); it != markers_.end(); ++it)
        if (it->tracked.get() == &t) {
            if (GameObject* d = it->dot.get()) destroy(d);
            markers_.erase(it);
            return;
        }
}

bool MiniMap::hasMarker(const Transform& t) const {
    return std::any_of(markers_.begin(), markers_.end(), [&](const Marker& m) { return m.tracked.get() == &t; });
}

int MiniMap::markerCount() const {
    // Entries whose object is gone stay in the list until the next lateUpdate(), so they are left
    // out of the count.
    return int(std::count_if(markers_.begin(), markers_.end(), [](const Marker& m) { return bool(m.tracked); }));
}

bool MiniMap::markerShown(const Transform& t) const {
    for (const Marker& m : markers_)
        if (m.tracked.get() == &t) return m.dot && m.dot->activeSelf() && t.gameObject().activeInHierarchy();
    return false;
}

Vec2 MiniMap::mapPosition(const Vec3& world) const {
    const auto* rt = getComponent<RectTransform>();
    const Vec2 size = rt ? rt->size() : Vec2(100.0f);
    // Stands in for a zero or negative worldSize, so the division is always by a positive span.
    const float span = worldSize > 0 ? worldSize : 1.0f;
    // World height plays no part. With worldSize 100, centre 0 and a 200 unit map, (25, 0, -80)
    // gives (0.25, -0.8), clamped to (0.25, -0.5), so (50, -100) from the map's centre.
    Vec2 f((world.x - worldCenter.x) / span, (world.z - worldCenter.z) / span);
    f = glm::clamp(f, Vec2(-0.5f), Vec2(0.5f));
    // The pivot may sit anywhere in the rectangle: positions count from the rectangle's centre.
    const Vec2 centre = rt ? rt->rect().center() : Vec2(0.0f);
    return centre + f * size;
}

void MiniMap::place(GameObject& dot, const Transform& tracked, bool turn) {
    dot.transform().setLocalPosition(Vec3(mapPosition(tracked.position()), 0.0f));
    if (turn) {
        // Heading: the world's forward (+Z) is up on the map; a turn to the right turns the marker clockwise.
        const Vec3 f = tracked.rotation() * Vec3(0, 0, 1);
        const float yaw = std::atan2(f.x, f.z) * kRad2Deg;
        // Facing +X gives yaw 90 and a z angle of -45.
        dot.transform().setLocalEulerAngles(Vec3(0, 0, -yaw + 45.0f));   // a square drawn as a diamond, corner first
    }
}

void MiniMap::lateUpdate() {
    for (auto it = markers_.begin(); it != markers_.end();) {
        Transform* t = it->tracked.get();
        GameObject* d = it->dot.get();
        // Either side may vanish first; a dot left without its object is destroyed along with the
        // entry.
        if (!t || !d) {
            if (d) destroy(d);
            it = markers_.erase(it);
            continue;
        }
        const bool live = t->gameObject().activeInHierarchy();
        // Compares the dot's own flag, so hiding the whole map doesn't count as a change.
        if (d->activeSelf() != live) d->setActive(live);
        if (live) place(*d, *t, false);
        ++it;
    }
    Transform* t = target.get();
    // Made on first need, and again if the marker was destroyed. Without a target the existing one
    // is only hidden.
    if (t && !targetDot_) {
        targetDot_ = makeDot("TargetMarker", targetColor, targetMarkerSize);
    }
    if (GameObject* d = targetDot_.get()) {
        const bool live = t && t->gameObject().activeInHierarchy();
        if (d->activeSelf() != live) d->setActive(live);
        if (live) {
            place(*d, *t, true);
            // Repeated each frame because dots added later may come after it among the children.
            d->transform().setSiblingIndex(transform().childCount() - 1);   // over the dots
        }
    }
}

void MiniMap::reflect(TypeInfo<MiniMap>& t) {
    t.field("target", &MiniMap::target)
        .field("worldCenter", &MiniMap::worldCenter)
        .field("worldSize", &MiniMap::worldSize)
        .field("targetColor", &MiniMap::targetColor)
        .field("targetMarkerSize", &MiniMap::targetMarkerSize)
        .field("markerSize", &MiniMap::markerSize)
        .method("markerCount", &MiniMap::markerCount);
}

} // namespace engine
