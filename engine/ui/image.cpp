/*
 * Works out where an image's picture lies and which points of it a partial fill leaves visible.
 * drawRect() gives the area in the local frame; fillShows() takes fractions of that area, so it
 * needs no sizes. Straight fills compare one coordinate, while radial fills compare an angle swept
 * around a centre.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

Vec2 rotateDeg(Vec2 v, float deg) {
    const float a = deg * kDeg2Rad;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Angle in degrees from `from` to `to`, turning in the sweep's direction, in [0, 360).
float sweepAngle(Vec2 from, Vec2 to, bool clockwise) {
    // atan2 of cross and dot gives the signed counter-clockwise angle, whatever the vectors'
    // lengths.
    float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y) * kRad2Deg;
    if (clockwise) a = -a;
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must fold back to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

} // namespace

// std::clamp would pass NaN through, hence the separate test.
void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

UiRect Image::drawRect() const {
    UiRect r;
    uilayout::Frame f;
    if (uilayout::frameOf(gameObject(), f)) r = f.rect;
    else if (const auto* rt = getComponent<RectTransform>()) r = rt->rect();
    if (!preserveAspect || type == ImageType::Sliced || !sprite) return r;
    const Vec2 s = sprite->size();
    if (s.x <= 0 || s.y <= 0 || r.width() <= 0 || r.height() <= 0) return r;
    const float spriteAspect = s.x / s.y;
    Vec2 size = r.size();
    // A 200x100 sprite in a 100x100 rectangle has aspect 2 against 1, so the height drops to 50.
    if (spriteAspect > size.x / size.y) size.y = size.x / spriteAspect;
    else size.x = size.y * spriteAspect;
    const Vec2 c = r.center();
    return {c - size * 0.5f, c + size * 0.5f};
}

bool Image::fillShows(Vec2 uv) const {
    if (type != ImageType::Filled) return true;
    const float f = fillAmount_;
    if (f <= 0.0f) return false;
    // Wraps any integer into 0..3, negatives included: -1 becomes 3.
    const int o = ((fillOrigin % 4) + 4) % 4;
    switch (fillMethod) {
    case FillMethod::Horizontal: return (o % 2 == 0) ? uv.x <= f : uv.x >= 1.0f - f;
    case FillMethod::Vertical: return (o % 2 == 0) ? uv.y <= f : uv.y >= 1.0f - f;
    default: break;
    }
    if (f >= 1.0f) return true;
    // A radial fill: a centre, the direction the sweep starts in and how far a full fill turns.
    Vec2 centre, start;
    float span;
    const float turn = fillClockwise ? 1.0f : -1.0f;   // positive angles turn counter-clockwise
    if (fillMethod == FillMethod::Radial90) {
        static const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = corners[o];
        // Clockwise from the lower-left corner, the 45 degree diagonal turns to 90, straight up,
        // and the sweep runs down to the right edge.
        start = rotateDeg(Vec2(0.5f) - centre, 45.0f * turn);   // the inward diagonal, turned onto an edge
        span = 90.0f;
    } else if (fillMethod == FillMethod::Radial180) {
        static const Vec2 mids[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = mids[o];
        start = rotateDeg(Vec2(0.5f) - centre, 90.0f * turn);   // the inward normal, turned onto the edge
        span = 180.0f;
    } else {
        static const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        centre = Vec2(0.5f);
        start = dirs[o];
        span = 360.0f;
    }
    const Vec2 d = uv - centre;
    // The centre has no direction to measure, so it shows in any non-empty radial fill.
    if (d.x == 0 && d.y == 0) return true;
    return sweepAngle(start, d, fillClockwise) <= f * span + 1e-3f;
}

void Image::reflect(TypeInfo<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount, true)
        .field("preserveAspect", &Image::preserveAspect);
}

} // namespace engine
