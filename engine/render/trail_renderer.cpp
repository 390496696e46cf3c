/*
 * Keeps a moving object's trail as a list of aged points and gives the width and colour for an
 * age. RenderWorld holds the component while it is enabled, and sample() ages, expires and adds
 * points. Both the list's oldest-first order and the fade rely on age.
 */
#include "engine/render/trail_renderer.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"

namespace engine {

// With time 5 and widths 1 to 0, age 2 gives t = 0.4 and width 0.6. A time of zero or less would
// break the division, so it yields the end width.
float TrailRenderer::widthAt(float age) const {
    const float t = time > 0 ? clamp01(age / time) : 1.0f;
    return lerp(startWidth, endWidth, t);
}

Color TrailRenderer::colorAt(float age) const {
    const float t = time > 0 ? clamp01(age / time) : 1.0f;
    return Color::lerp(startColor, endColor, t);
}

void TrailRenderer::sample(float dt) {
    // Written as a negated test so that NaN counts as 0 too, not just negative steps.
    if (!(dt >= 0)) dt = 0;
    for (TrailPoint& p : points_) p.age += dt;
    // Oldest first, so the expired ones are a prefix.
    const float keep = time > 0 ? time : 0;
    auto firstKept = std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) { return p.age <= keep; });
    points_.erase(points_.begin(), firstKept);
    // Checked after ageing, so a trail that stops emitting still fades out.
    if (!emitting || !(time > 0)) return;
    const Vec3 here = transform().position();
    // The empty test must come first, as back() needs a point. A distance of 0 or less adds a
    // point every call, even at rest.
    if (points_.empty() || glm::distance(points_.back().position, here) >= std::max(minVertexDistance, 0.0f))
        points_.push_back({here, 0});
}

void TrailRenderer::onEnable() {
    points_.clear();
    RenderWorld::current().add(this);
}

void TrailRenderer::onDisable() {
    points_.clear();
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void TrailRenderer::reflect(TypeInfo<TrailRenderer>& t) {
    t.field("time", &TrailRenderer::time)
        .field("startWidth", &TrailRenderer::startWidth)
        .field("endWidth", &TrailRenderer::endWidth)
        .field("startColor", &TrailRenderer::startColor)
        .field("endColor", &TrailRenderer::endColor)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .field("emitting", &TrailRenderer::emitting)
        .field("material", &TrailRenderer::material)
        .property("positionCount", &TrailRenderer::positionCount)
        .method("clear", &TrailRenderer::clear);
}

} // namespace engine
