/*
 * Makes icon textures from geometry instead of image files. shapeOf() turns a name into a Shape,
 * built from primitives such as polygon() and roundRect() and combined with any(), both() and
 * minus(). make() samples that test over a pixel grid and stores the covered share as alpha on
 * white, so a tint gives the icon its colour. The closures hold their points and parts by value,
 * so a Shape stays valid after the function that built it returns.
 */
#include "engine/render/icons.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/texture.hpp"

namespace engine::icons {
namespace {

// A shape is a test of a point in the unit square (x right, y up).
using Shape = std::function<bool(float, float)>;

// Counts the edges crossed by a ray going right from the point; an odd number means inside. An
// edge counts when exactly one end lies above y, so a shared corner is not counted twice and a
// level edge is skipped before its zero height could be a divisor. j starts at the last point to
// close the outline, and an empty list returns false.
bool inPolygon(const std::vector<Vec2>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
}

Shape polygon(std::vector<Vec2> pts) {
    return [pts = std::move(pts)](float x, float y) { return inPolygon(pts, x, y); };
}
Shape disc(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Shape ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        return d >= r0 && d <= r1;
    };
}
Shape roundRect(float x0, float y0, float x1, float y1, float r) {
    return [=](float x, float y) {
        // qx and qy tell how far the point lies outside the rectangle inset by r, and both are
        // above zero just in the corners. In a unit box with r 0.1, the point (0.02, 0.02) gives
        // 0.08 twice; 0.0128 exceeds 0.01, so it is cut off. With r 0 the corners stay square.
        const float qx = std::max({x0 + r - x, x - (x1 - r), 0.0f}), qy = std::max({y0 + r - y, y - (y1 - r), 0.0f});
        return x >= x0 && x <= x1 && y >= y0 && y <= y1 && qx * qx + qy * qy <= r * r;
    };
}
// Everything in `a` not in `b`.
Shape minus(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}
Shape any(std::vector<Shape> parts) {
    return [=](float x, float y) {
        for (const Shape& s : parts)
            if (s(x, y)) return true;
        return false;
    };
}
// Between two angles (degrees, 0 along +x, counter-clockwise) about a centre.
Shape sector(float cx, float cy, float a0, float a1) {
    return [=](float x, float y) {
        // atan2 gives -180..180, moved here to 0..360. A range across 0 cannot be written as a0 to
        // a1; "respawn" gets one-sided gaps by subtracting a sector instead.
        float a = std::atan2(y - cy, x - cx) * kRad2Deg;
        if (a < 0) a += 360;
        return a >= a0 && a <= a1;
    };
}
Shape both(Shape a, Shape b) {
    return [=](float x, float y) { return a(x, y) && b(x, y); };
}

// Coordinates run from 0 to 1 with y up. An unknown name ends in an empty function, which make()
// tests for.
Shape shapeOf(std::string_view name) {
    if (name == "left") return polygon({{0.18f, 0.5f}, {0.62f, 0.86f}, {0.62f, 0.64f}, {0.84f, 0.64f}, {0.84f, 0.36f}, {0.62f, 0.36f}, {0.62f, 0.14f}});
    if (name == "right") return polygon({{0.82f, 0.5f}, {0.38f, 0.86f}, {0.38f, 0.64f}, {0.16f, 0.64f}, {0.16f, 0.36f}, {0.38f, 0.36f}, {0.38f, 0.14f}});
    if (name == "gas") {
        // A tall pedal with its grip ribs.
        Shape pad = roundRect(0.3f, 0.1f, 0.7f, 0.9f, 0.1f);
        std::vector<Shape> ribs;
        // Ribs are 0.07 high and 0.17 apart, the last from 0.73 to 0.80, so they stay inside the
        // pad that ends at 0.9.
        for (int i = 0; i < 4; ++i) ribs.push_back(roundRect(0.38f, 0.22f + 0.17f * float(i), 0.62f, 0.29f + 0.17f * float(i), 0.03f));
        return minus(pad, any(ribs));
    }
    if (name == "brake") {
        Shape pad = roundRect(0.14f, 0.26f, 0.86f, 0.74f, 0.1f);
        std::vector<Shape> ribs;
        // The three ribs start at 0.34, 0.46 and 0.58; the last ends at 0.64, below the pad's top
        // at 0.74.
        for (int i = 0; i < 3; ++i) ribs.push_back(roundRect(0.24f, 0.34f + 0.12f * float(i), 0.76f, 0.40f + 0.12f * float(i), 0.03f));
        return minus(pad, any(ribs));
    }
    if (name == "nitro")
        // A flame: an outer tongue with an inner one cut out.
        return minus(polygon({{0.5f, 0.94f}, {0.62f, 0.7f}, {0.78f, 0.6f}, {0.8f, 0.36f}, {0.68f, 0.14f}, {0.5f, 0.06f}, {0.32f, 0.14f},
                              {0.2f, 0.36f}, {0.24f, 0.58f}, {0.36f, 0.66f}, {0.4f, 0.8f}}),
                     polygon({{0.52f, 0.56f}, {0.62f, 0.36f}, {0.58f, 0.2f}, {0.5f, 0.16f}, {0.42f, 0.2f}, {0.38f, 0.34f}}));
    if (name == "pause") return any({roundRect(0.26f, 0.2f, 0.44f, 0.8f, 0.04f), roundRect(0.56f, 0.2f, 0.74f, 0.8f, 0.04f)});
    // The inner ring is kept from x 0.46 rightwards as the bowl of the letter, and the two small
    // rectangles close the joints between it and the stem.
    if (name == "handbrake")
        // A "P" (for parking) in a ring, as the dashboard lamp shows it.
        return any({ring(0.5f, 0.5f, 0.34f, 0.44f), roundRect(0.38f, 0.26f, 0.49f, 0.74f, 0.02f),
                    both(ring(0.5f, 0.6f, 0.08f, 0.16f), [](float x, float) { return x >= 0.46f; }),
                    roundRect(0.44f, 0.66f, 0.52f, 0.76f, 0.0f), roundRect(0.44f, 0.44f, 0.52f, 0.54f, 0.0f)});
    // Subtracting the sector from a shape that is true everywhere inverts it, which leaves the
    // ring from 80 to 360 degrees, with the head at the 0 degree end.
    if (name == "respawn")
        // A round arrow: three quarters of a ring with a head.
        return any({both(ring(0.5f, 0.5f, 0.24f, 0.36f), minus([](float, float) { return true; }, sector(0.5f, 0.5f, 0, 80))),
                    polygon({{0.72f, 0.72f}, {0.94f, 0.5f}, {0.64f, 0.46f}})});
    if (name == "clock")
        return any({ring(0.5f, 0.5f, 0.32f, 0.42f), roundRect(0.46f, 0.46f, 0.54f, 0.76f, 0.03f), roundRect(0.46f, 0.46f, 0.7f, 0.54f, 0.03f)});
    if (name == "coin") return any({ring(0.5f, 0.5f, 0.3f, 0.42f), roundRect(0.44f, 0.32f, 0.56f, 0.68f, 0.03f)});
    if (name == "cash") return minus(roundRect(0.08f, 0.26f, 0.92f, 0.74f, 0.06f), any({disc(0.5f, 0.5f, 0.13f), ring(0.5f, 0.5f, 0.26f, 0.3f)}));
    // Two lobes over a point: the vehicle's health.
    if (name == "heart")
        return any({disc(0.33f, 0.62f, 0.2f), disc(0.67f, 0.62f, 0.2f), polygon({{0.14f, 0.56f}, {0.86f, 0.56f}, {0.5f, 0.12f}})});
    if (name == "dial") return both(ring(0.5f, 0.5f, 0.38f, 0.48f), sector(0.5f, 0.5f, 0, 180));
    if (name == "dialTicks") {
        std::vector<Shape> ticks;
        // The bound is inclusive: nine ticks, 22.5 degrees apart, with the first and last on the
        // ends of the half circle that "dial" draws.
        for (int i = 0; i <= 8; ++i) {
            const float a = kPi * float(i) / 8.0f, c = std::cos(a), s = std::sin(a);
            // A short bar along the radius, as a thin quadrilateral.
            const Vec2 n(-s * 0.012f, c * 0.012f);
            // The ticks reach from radius 0.3 to 0.36, just inside the dial's inner edge at 0.38.
            // n is at right angles to the radius, which makes a bar 0.024 wide.
            const Vec2 p0(0.5f + c * 0.3f, 0.5f + s * 0.3f), p1(0.5f + c * 0.36f, 0.5f + s * 0.36f);
            ticks.push_back(polygon({p0 - n, p1 - n, p1 + n, p0 + n}));
        }
        return any(ticks);
    }
    return nullptr;
}

} // namespace

// Written by hand, so a name added to shapeOf() has to be added here too.
const char* knownNames() { return "left, right, gas, brake, nitro, pause, handbrake, respawn, clock, coin, cash, heart, dial, dialTicks"; }

std::shared_ptr<Texture> make(std::string_view name, int size) {
    const Shape shape = shapeOf(name);
    if (!shape) return nullptr;
    // Limits the side before it sizes the buffer, so zero or negative requests give 8 pixels.
    size = std::clamp(size, 8, 1024);
    auto t = Texture::create(size, size, Color(1, 1, 1, 0));
    // Colour stays white even where alpha becomes 0, so filtering at the edges does not mix in a
    // dark tone.
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 255);
    // Four by four samples a pixel: smooth edges at any size the HUD draws them.
    constexpr int kSub = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples sit at the centres of the sub-cells, 0.125, 0.375, 0.625 and 0.875 of a
            // pixel. Row 0 has the smallest y, the bottom of the shape.
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    covered += shape((float(x) + (float(sx) + 0.5f) / kSub) / float(size), (float(y) + (float(sy) + 0.5f) / kSub) / float(size));
            // All 16 samples give 255, 8 give 127 and none gives 0.
            px[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(covered * 255 / (kSub * kSub));
        }
    t->setPixels(std::move(px));
    // Clamping keeps filtering at the border from blending in the opposite edge.
    t->wrap = TextureWrap::Clamp;
    t->name = "Icons/" + std::string(name);
    return t;
}

} // namespace engine::icons
