#include "engine/render/gles/ui_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace engine::gles {

namespace {

// Where a ray from `c` (inside or on the unit square) along `d` leaves the square. A ray along an edge
// the centre sits on has a component of rounding noise across it, which must not count as leaving.
Vec2 exitPoint(Vec2 c, Vec2 d) {
    float t = 1e9f;
    const float noise = 1e-5f * std::max(std::abs(d.x), std::abs(d.y));
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] > noise) t = std::min(t, (1.0f - c[axis]) / d[axis]);
        else if (d[axis] < -noise) t = std::min(t, (0.0f - c[axis]) / d[axis]);
    }
    return c + d * t;
}

// Angle turned from `from` to `to` in the sweep's direction, in [0, 360).
float sweepDegrees(Vec2 from, Vec2 to, bool clockwise) {
    float a = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y) * kRad2Deg;
    if (clockwise) a = -a;
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec2 turn(Vec2 v, float degrees) {
    const float a = degrees * kDeg2Rad;
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

void pushRect(std::vector<Vec2>& out, Vec2 lo, Vec2 hi) {
    out.insert(out.end(), {lo, {lo.x, hi.y}, hi, lo, hi, {hi.x, lo.y}});
}

} // namespace

std::vector<Vec2> fillTriangles(FillMethod method, int origin, bool clockwise, float amount) {
    std::vector<Vec2> out;
    if (!(amount > 0.0f)) return out;
    amount = std::min(amount, 1.0f);
    const int o = ((origin % 4) + 4) % 4;
    if (method == FillMethod::Horizontal) {
        if (o % 2 == 0) pushRect(out, {0, 0}, {amount, 1});
        else pushRect(out, {1 - amount, 0}, {1, 1});
        return out;
    }
    if (method == FillMethod::Vertical) {
        if (o % 2 == 0) pushRect(out, {0, 0}, {1, amount});
        else pushRect(out, {0, 1 - amount}, {1, 1});
        return out;
    }
    if (amount >= 1.0f) {
        pushRect(out, {0, 0}, {1, 1});
        return out;
    }
    // The sweep as the image model defines it: a centre, a start direction and a full turn.
    const float sign = clockwise ? 1.0f : -1.0f;
    Vec2 centre, start;
    float span;
    if (method == FillMethod::Radial90) {
        static const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        centre = corners[o];
        start = turn(Vec2(0.5f) - centre, 45.0f * sign);
        span = 90.0f;
    } else if (method == FillMethod::Radial180) {
        static const Vec2 mids[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        centre = mids[o];
        start = turn(Vec2(0.5f) - centre, 90.0f * sign);
        span = 180.0f;
    } else {
        static const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        centre = Vec2(0.5f);
        start = dirs[o];
        span = 360.0f;
    }
    const float sweep = amount * span;
    // Boundary points in sweep order: the start ray, every square corner the sweep passes, the end ray.
    std::vector<std::pair<float, Vec2>> rim;
    rim.emplace_back(0.0f, exitPoint(centre, start));
    for (Vec2 corner : {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}) {
        const Vec2 d = corner - centre;
        if (std::abs(d.x) < 1e-6f && std::abs(d.y) < 1e-6f) continue;
        const float a = sweepDegrees(start, d, clockwise);
        if (a > 1e-4f && a < sweep - 1e-4f) rim.emplace_back(a, corner);
    }
    rim.emplace_back(sweep, exitPoint(centre, turn(start, -sweep * sign)));
    std::sort(rim.begin() + 1, rim.end() - 1, [](auto& a, auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < rim.size(); ++i) out.insert(out.end(), {centre, rim[i].second, rim[i + 1].second});
    return out;
}

NineSlice nineSlice(Vec2 size, Vec4 border, Vec2 uvMin, Vec2 uvMax, Vec4 uvBorder) {
    NineSlice s;
    border = glm::max(border, Vec4(0.0f));
    float l = border.x, b = border.y, r = border.z, t = border.w;
    if (size.x > 0 && l + r > size.x) {
        const float k = size.x / (l + r);
        l *= k, r *= k;
    }
    if (size.y > 0 && b + t > size.y) {
        const float k = size.y / (b + t);
        b *= k, t *= k;
    }
    const float w = size.x > 0 ? size.x : 1.0f, h = size.y > 0 ? size.y : 1.0f;
    s.x = {0.0f, l / w, 1.0f - r / w, 1.0f};
    s.y = {0.0f, b / h, 1.0f - t / h, 1.0f};
    s.u = {uvMin.x, uvMin.x + uvBorder.x, uvMax.x - uvBorder.z, uvMax.x};
    s.v = {uvMin.y, uvMin.y + uvBorder.y, uvMax.y - uvBorder.w, uvMax.y};
    return s;
}

} // namespace engine::gles
