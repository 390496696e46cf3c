/*
 * Paints the menu pictures in memory and returns them as textures chosen by path. paintPicture()
 * parses the path, runs one of the scene painters and has the resulting canvas converted. The
 * painters draw on a Canvas from back to front, since each shape blends over what is already
 * there, so the order of calls decides what covers what. Small helpers such as car() and
 * stripedRamp() build the recurring motifs from the canvas's polygons, discs and rectangles.
 * Coordinates run downwards until the conversion flips the rows.
 */
#include "game/content/mode_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace game {

using namespace engine;

namespace {

// The scene painters use literal coordinates for this size, such as 256 for the right edge, so
// changing it means redrawing them.
constexpr int kWide = 256, kHigh = 160;   // the tiles' pictures
constexpr int kSquare = 128;              // the padlock

// Takes 0xRRGGBB with alpha apart, so one colour can be used solid or translucent: hex(0xffffff,
// 0.45f) is the gem's highlight.
Color hex(unsigned v, float a = 1) {
    return Color(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f, a);
}

// A small painter: a canvas in picture coordinates (x right, y down) with alpha blending.
class Canvas {
public:
    // Starts fully transparent, so whatever a painter leaves uncovered stays clear in the texture.
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), Color(0, 0, 0, 0)) {}
    int w() const { return w_; }
    int h() const { return h_; }

    // Blends c over the pixel and drops points outside the canvas, which lets shapes hang over the
    // edges. White at alpha 0.5 over opaque black gives 0.5 grey, still opaque.
    void plot(int x, int y, const Color& c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Color& d = px_[size_t(y) * size_t(w_) + size_t(x)];
        const float a = c.a, ia = 1 - a;
        d = Color(c.r * a + d.r * ia, c.g * a + d.g * ia, c.b * a + d.b * ia, a + d.a * ia);
    }
    // Top to bottom from `top` to `bottom` over rows y0..y1.
    void gradient(float y0, float y1, const Color& top, const Color& bottom) {
        // y1 is exclusive: for 0..120 the last row is 119, with t just under 1. The fill spans the
        // full width and also paints over whatever was drawn in those rows.
        for (int y = std::max(0, int(y0)); y < std::min(h_, int(std::ceil(y1))); ++y) {
            const float t = y1 > y0 ? (float(y) - y0) / (y1 - y0) : 0;
            const Color c(top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                          top.a + (bottom.a - top.a) * t);
            for (int x = 0; x < w_; ++x) plot(x, y, c);
        }
    }
    // Fractional edges grow outwards to whole pixels, with no soft edge: x from 2.5 to 4.2 fills
    // columns 2, 3 and 4.
    void rect(float x0, float y0, float x1, float y1, const Color& c) {
        for (int y = std::max(0, int(y0)); y < std::min(h_, int(std::ceil(y1))); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(w_, int(std::ceil(x1))); ++x) plot(x, y, c);
    }
    void disc(float cx, float cy, float r, const Color& c) { ring(cx, cy, 0, r, c); }
    void ring(float cx, float cy, float inner, float outer, const Color& c) {
        for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y)
            for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                // How much of the pixel is covered, estimated from its centre's distance: it fades
                // over one pixel at each rim, so a centre exactly on the outer radius gets 0.5.
                // That smooths the circles, whereas poly() leaves hard edges.
                const float cover = std::clamp(outer - d + 0.5f, 0.0f, 1.0f) * std::clamp(d - inner + 0.5f, 0.0f, 1.0f);
                if (cover > 0) plot(x, y, Color(c.r, c.g, c.b, c.a * cover));
            }
    }
    // A filled polygon (even-odd), sampled at pixel centres.
    void poly(const std::vector<Vec2>& p, const Color& c) {
        if (p.size() < 3) return;
        float minY = p[0].y, maxY = p[0].y;
        for (const Vec2& v : p) minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        std::vector<float> xs;
        for (int y = std::max(0, int(minY)); y <= std::min(h_ - 1, int(maxY)); ++y) {
            const float sy = float(y) + 0.5f;
            xs.clear();
            for (size_t i = 0; i < p.size(); ++i) {
                // The modulo joins the last point back to the first, so callers don't repeat the
                // starting point.
                const Vec2 a = p[i], b = p[(i + 1) % p.size()];
                // Each edge includes its upper end but not its lower one, so a scanline through a
                // shared corner doesn't count it twice where the outline passes straight on.
                // Horizontal edges fail both tests, which also keeps the division from hitting
                // zero.
                if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            // Sorted crossings pair up as entry and exit, and the loop below fills between each
            // pair. Rounding picks the pixels whose centres lie inside: crossings at 2.3 and 5.7
            // fill columns 2 to 5.
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = std::max(0, int(std::lround(xs[i]))); x < std::min(w_, int(std::lround(xs[i + 1]))); ++x) plot(x, y, c);
        }
    }
    void line(Vec2 a, Vec2 b, float width, const Color& c) {
        const Vec2 d = b - a;
        const float len = std::hypot(d.x, d.y);
        // A line of no length has no direction, and going on would divide by zero.
        if (len <= 0) return;
        // The unit normal scaled to half the width; offsetting both ends by it to either side
        // gives the four corners of the stroke.
        const Vec2 n = Vec2(-d.y, d.x) / len * (width * 0.5f);
        poly({a + n, b + n, b - n, a - n}, c);
    }

    // Copies the canvas into a new texture and leaves the canvas unchanged. The picture's colours
    // are altered only in the copy.
    std::shared_ptr<Texture> texture(bool grey, const std::string& name) const {
        auto t = Texture::create(w_, h_, Color(0, 0, 0, 0), name);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                Color c = px_[size_t(y) * size_t(w_) + size_t(x)];
                if (grey) {
                    // Weighted brightness, squeezed so black becomes 0.08 and white 0.78. The
                    // locked look is therefore flat and dim, and the slightly raised blue below
                    // makes it cool.
                    const float l = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 0.7f + 0.08f;
                    c = Color(l, l, l * 1.05f, c.a);
                }
                t->setPixel(x, h_ - 1 - y, c);   // the texture's row 0 is the bottom
            }
        t->wrap = TextureWrap::Clamp;
        return t;
    }

private:
    int w_, h_;
    std::vector<Color> px_;
};

// A side view of a car, `s` pixels long, facing right, its wheels' bottom at `ground`.
void car(Canvas& c, float x, float ground, float s, const Color& body, bool super = false, float tilt = 0) {
    // The outline is given in hundredths of the car's length, so s = 70 makes one unit 0.7 pixels.
    const float u = s / 100.0f;
    // Turns a point about the rear ground point (x, ground), then scales and places it. Height is
    // negative because y runs down, so a negative tilt lifts the nose: -0.35 on a 70-pixel car
    // raises it by about 24 pixels. Near pi the car extends left of x and hangs below ground, as
    // on the loop.
    auto at = [&](float px, float py) {
        const float ca = std::cos(tilt), sa = std::sin(tilt);
        return Vec2(x + (px * ca - py * sa) * u, ground + (px * sa + py * ca) * u);
    };
    if (super) {
        c.poly({at(0, -12), at(8, -26), at(52, -34), at(78, -28), at(100, -18), at(100, -8), at(0, -8)}, body);
        c.poly({at(40, -32), at(54, -44), at(72, -42), at(80, -30)}, hex(0x9ad8ff));
        c.poly({at(2, -26), at(-6, -38), at(10, -36), at(14, -28)}, body);   // the wing
    } else {
        c.poly({at(0, -10), at(2, -28), at(22, -30), at(34, -50), at(70, -50), at(84, -30), at(100, -26), at(100, -10)}, body);
        c.poly({at(38, -46), at(52, -46), at(52, -32), at(30, -32)}, hex(0x9ad8ff));
        c.poly({at(56, -46), at(68, -46), at(78, -32), at(56, -32)}, hex(0x9ad8ff));
    }
    for (float wx : {22.0f, 78.0f}) {
        // Only the wheel centres go through the tilt; a disc looks the same at any angle.
        const Vec2 w = at(wx, -10);
        c.disc(w.x, w.y, 11 * u, hex(0x15181e));
        c.disc(w.x, w.y, 5 * u, hex(0xc8ccd4));
    }
}

void clouds(Canvas& c, float y, unsigned colour, float alpha) {
    // Fixed positions for a 256-pixel width. The middle cloud sits 10 pixels lower, and
    // translucent puffs look denser where they overlap.
    const float xs[] = {30, 120, 200};
    for (int i = 0; i < 3; ++i) {
        const float x = xs[i], yy = y + float(i % 2) * 10;
        c.disc(x, yy, 12, hex(colour, alpha));
        c.disc(x + 14, yy - 5, 14, hex(colour, alpha));
        c.disc(x + 30, yy, 11, hex(colour, alpha));
    }
}

// The sequence depends only on the seed, so a picture gets the same stars every time it is
// painted.
void stars(Canvas& c, int count, float maxY, unsigned seed) {
    unsigned s = seed;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps on overflow, which this generator relies on; a signed type
        // would make the overflow undefined.
        s = s * 1664525u + 1013904223u;
        const float x = float(s % unsigned(c.w()));
        s = s * 1664525u + 1013904223u;
        // The floor of 1 keeps the modulo from dividing by zero when maxY is below 1.
        const float y = float(s % unsigned(std::max(1.0f, maxY)));
        c.disc(x, y, (s >> 8) % 3 == 0 ? 1.6f : 1.0f, hex(0xffffff, 0.9f));
    }
}

// A ramp of stripes rising from (x0, y0) to (x1, y1) on a base line at y0.
void stripedRamp(Canvas& c, float x0, float y0, float x1, float y1, unsigned a, unsigned b) {
    const int bands = 8;
    for (int i = 0; i < bands; ++i) {
        const float t0 = float(i) / bands, t1 = float(i + 1) / bands;
        // Each band is one eighth of the run. From (10, 128) to (150, 60) a band is 17.5 pixels
        // wide and climbs 8.5.
        const float xa = x0 + (x1 - x0) * t0, xb = x0 + (x1 - x0) * t1;
        const float ya = y0 + (y1 - y0) * t0, yb = y0 + (y1 - y0) * t1;
        // Every band reaches down to 14 pixels below y0, so even the low end has some thickness.
        c.poly({Vec2(xa, ya), Vec2(xb, yb), Vec2(xb, y0 + 14), Vec2(xa, y0 + 14)}, hex(i % 2 ? b : a));
    }
    // A post closing off the high end, drawn last so it covers the edge of the final stripe.
    c.rect(x1 - 6, y1, x1, y0 + 14, hex(0x4a3020));
}

void palm(Canvas& c, float x, float ground, float h) {
    c.line(Vec2(x, ground), Vec2(x + h * 0.15f, ground - h), h * 0.09f, hex(0x6a4a2a));
    // Must match the upper end of the trunk line above, or the leaves come away from it.
    const Vec2 top(x + h * 0.15f, ground - h);
    for (int i = 0; i < 6; ++i) {
        // Six leaves fan from -2.7 to 0.05 radians, which with y down sweeps from the left over
        // the top to the right. The 0.6 flattens the fan and the 0.25 lets the tips droop.
        const float a = -2.7f + float(i) * 0.55f;
        const Vec2 tip = top + Vec2(std::cos(a), std::sin(a) * 0.6f + 0.25f) * (h * 0.55f);
        c.poly({top, tip, top + Vec2(std::cos(a + 0.3f), std::sin(a + 0.3f) * 0.6f) * (h * 0.2f)}, hex(i % 2 ? 0x2e8a2a : 0x4ab83a));
    }
}

void gem(Canvas& c, float x, float y, float s, unsigned colour) {
    c.poly({Vec2(x - s, y - s * 0.3f), Vec2(x - s * 0.5f, y - s), Vec2(x + s * 0.5f, y - s), Vec2(x + s, y - s * 0.3f), Vec2(x, y + s)},
           hex(colour));
    // A translucent facet over the upper part, so it lightens the gem's own colour whatever that
    // is.
    c.poly({Vec2(x - s * 0.5f, y - s), Vec2(x + s * 0.5f, y - s), Vec2(x, y - s * 0.3f)}, hex(0xffffff, 0.45f));
}

void flag(Canvas& c, float x, float y, float cell) {
    // The pole is nine cells long and the cloth four, so with 10-pixel cells they are 90 and 40
    // pixels high.
    c.line(Vec2(x, y), Vec2(x, y + cell * 9), 3, hex(0xdddddd));
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 6; ++k) {
            // Depends on the column alone, so a column of squares shifts as one piece, by at most
            // about a third of a cell.
            const float wave = std::sin(float(k) * 0.8f) * cell * 0.35f;
            c.rect(x + 2 + float(k) * cell, y + float(r) * cell + wave, x + 2 + float(k + 1) * cell, y + float(r + 1) * cell + wave,
                   hex((r + k) % 2 ? 0x111111 : 0xf4f4f4));
        }
}

void spark(Canvas& c, float x, float y, float r, unsigned colour) {
    for (int i = 0; i < 8; ++i) {
        // Steps of about 45 degrees. Odd rays are shortened to 0.55, so the long ones lie along
        // the axes and the short ones on the diagonals.
        const float a = float(i) * 0.785f;
        c.line(Vec2(x, y), Vec2(x + std::cos(a) * r * (i % 2 ? 0.55f : 1.0f), y + std::sin(a) * r * (i % 2 ? 0.55f : 1.0f)), 3,
               hex(colour));
    }
    c.disc(x, y, r * 0.3f, hex(0xffffff));
}

// Expects 0 to 7; any other number yields an empty, fully clear canvas. paintPicture() checks the
// digit before calling.
Canvas paintMode(int mode) {
    Canvas c(kWide, kHigh);
    switch (mode) {
    case 0:   // mega ramps over a summer sky
        c.gradient(0, 120, hex(0x2a7ae0), hex(0xa8dcff));
        clouds(c, 30, 0xffffff, 0.9f);
        c.rect(0, 120, 256, 160, hex(0x3f9f4a));
        stripedRamp(c, 10, 128, 150, 60, 0xff7a1a, 0xffd23a);
        stripedRamp(c, 200, 128, 256, 100, 0xff7a1a, 0xffd23a);
        // The car's rear stands near the ramp's upper end at (150, 60), with its nose tilted up as
        // if just leaving it.
        car(c, 150, 62, 70, hex(0xe0284a), false, -0.35f);
        break;
    case 1: {  // dragon: a red dusk, dark peaks and lava
        c.gradient(0, 110, hex(0x3a0606), hex(0xff6a1a));
        c.disc(190, 40, 22, hex(0xffd27a, 0.85f));
        c.poly({Vec2(0, 120), Vec2(40, 60), Vec2(80, 110), Vec2(130, 50), Vec2(180, 115), Vec2(220, 70), Vec2(256, 110), Vec2(256, 160),
                Vec2(0, 160)},
               hex(0x1a0606));
        // The lava has to come after the peaks, whose polygon runs to the bottom edge and would
        // otherwise hide it.
        c.gradient(135, 160, hex(0xff4a0a), hex(0xffc21a));
        // The dragon: body, wings and tail against the sky.
        c.poly({Vec2(60, 48), Vec2(90, 40), Vec2(120, 44), Vec2(96, 52)}, hex(0x120404));
        c.poly({Vec2(80, 44), Vec2(70, 12), Vec2(100, 34)}, hex(0x120404));
        c.poly({Vec2(96, 44), Vec2(120, 14), Vec2(112, 40)}, hex(0x120404));
        c.poly({Vec2(60, 48), Vec2(36, 58), Vec2(62, 52)}, hex(0x120404));
        c.disc(122, 42, 5, hex(0x120404));
        c.line(Vec2(20, 140), Vec2(236, 128), 10, hex(0x4a1a10));
        car(c, 120, 130, 56, hex(0xffb21a));
        break;
    }
    case 2:   // jungle: layered green, palms and a dirt road
        c.gradient(0, 90, hex(0x7ad0ff), hex(0xe8f8d0));
        c.poly({Vec2(0, 90), Vec2(70, 60), Vec2(150, 85), Vec2(210, 55), Vec2(256, 75), Vec2(256, 160), Vec2(0, 160)}, hex(0x2a7a2a));
        c.poly({Vec2(0, 115), Vec2(90, 95), Vec2(256, 110), Vec2(256, 160), Vec2(0, 160)}, hex(0x3a9a32));
        c.poly({Vec2(60, 160), Vec2(110, 110), Vec2(150, 110), Vec2(200, 160)}, hex(0x8a6a3e));
        c.line(Vec2(130, 112), Vec2(130, 158), 3, hex(0xf0e0a0, 0.8f));
        palm(c, 30, 140, 70);
        palm(c, 215, 145, 80);
        car(c, 100, 140, 58, hex(0x1a8cff));
        break;
    case 3:   // stunt: a loop over the arena's yellow and grey
        c.gradient(0, 120, hex(0x1a2a3a), hex(0x5a7a9a));
        stars(c, 12, 60, 3);
        c.ring(128, 78, 34, 46, hex(0xffd21a));
        c.ring(128, 78, 38, 42, hex(0x30343c));
        c.rect(0, 124, 256, 160, hex(0x30343c));
        c.rect(0, 122, 256, 126, hex(0xffd21a));
        car(c, 108, 38, 40, hex(0xe0284a), false, 3.1416f);
        car(c, 20, 122, 50, hex(0x2ab84a));
        break;
    case 4:   // sci-fi: night, a planet and a neon track
        c.gradient(0, 160, hex(0x04061a), hex(0x18204a));
        stars(c, 40, 110, 7);
        // The planet follows the stars so that none shine through it.
        c.disc(200, 40, 26, hex(0x8a3aff));
        c.ring(200, 40, 30, 36, hex(0xd4a8ff, 0.6f));
        // The track narrows from 176 pixels at the bottom to 20 at y = 80 for perspective. The
        // neon lines below reuse these corners and must move with them.
        c.poly({Vec2(40, 160), Vec2(118, 80), Vec2(138, 80), Vec2(216, 160)}, hex(0x0c1020));
        c.line(Vec2(40, 160), Vec2(118, 80), 3, hex(0x28f0ff));
        c.line(Vec2(216, 160), Vec2(138, 80), 3, hex(0x28f0ff));
        for (int i = 0; i < 4; ++i) c.line(Vec2(128, 90 + 18 * float(i)), Vec2(128, 100 + 18 * float(i)), 2, hex(0x28f0ff, 0.7f));
        car(c, 96, 150, 64, hex(0x28c8ff), true);
        break;
    case 5:   // the race: two cars under the chequered flag
        c.gradient(0, 110, hex(0x3d78d8), hex(0xcfe0f4));
        c.rect(0, 110, 256, 160, hex(0x4a5260));
        // Dashes of 18 pixels every 34: the eighth starts at 238 and ends at 256, right at the
        // picture's edge.
        for (int i = 0; i < 8; ++i) c.rect(float(i) * 34, 132, float(i) * 34 + 18, 136, hex(0xe8ecf2));
        flag(c, 18, 14, 10);
        car(c, 90, 128, 70, hex(0xe0284a));
        car(c, 150, 150, 80, hex(0x1a8cff));
        break;
    case 6:   // free ride: an open arena full of gems
        c.gradient(0, 100, hex(0x4a90d8), hex(0xe4f0e0));
        c.rect(0, 100, 256, 160, hex(0x6f8a3c));
        stripedRamp(c, 150, 132, 240, 96, 0x2ab84a, 0xb6f07a);
        gem(c, 40, 60, 12, 0x28e0ff);
        gem(c, 110, 40, 10, 0xff5ad0);
        gem(c, 200, 58, 11, 0xffd21a);
        car(c, 40, 146, 70, hex(0xffb21a));
        break;
    case 7:   // derby: trucks colliding in the dust
        c.gradient(0, 110, hex(0xc8a06a), hex(0xf4e0b8));
        c.rect(0, 110, 256, 160, hex(0x8a6a40));
        car(c, 40, 146, 80, hex(0x5a6a84), false, 0.12f);
        car(c, 220, 146, 80, hex(0xe0284a), false, 3.1416f - 0.12f);
        spark(c, 128, 110, 26, 0xffc21a);
        spark(c, 150, 90, 14, 0xff6a1a);
        break;
    default: break;
    }
    return c;
}

Canvas paintDriver(bool super) {
    Canvas c(kWide, kHigh);
    if (super) {
        c.gradient(0, 160, hex(0x2a0a4a), hex(0xe0284a));
        stars(c, 20, 90, 11);
        // A lightning bolt behind the car.
        c.poly({Vec2(150, 0), Vec2(110, 70), Vec2(136, 70), Vec2(100, 150), Vec2(170, 56), Vec2(142, 56), Vec2(178, 0)}, hex(0xffd21a));
        c.rect(0, 136, 256, 160, hex(0x1a1030));
        car(c, 40, 138, 170, hex(0x1a1a2a), true);
        // A stripe along the body, placed by hand for this car's position and length; moving the
        // car means moving it too.
        c.line(Vec2(58, 116), Vec2(190, 106), 3, hex(0xffd21a));
    } else {
        c.gradient(0, 130, hex(0x1a6ad8), hex(0x9ad0ff));
        clouds(c, 26, 0xffffff, 0.85f);
        c.rect(0, 130, 256, 160, hex(0x3f9f4a));
        stripedRamp(c, 130, 138, 250, 80, 0xff7a1a, 0xffd23a);
        car(c, 20, 140, 130, hex(0xe0284a));
    }
    return c;
}

Canvas paintPadlock() {
    // No background is painted, so the padlock keeps clear surroundings and can lie over another
    // picture.
    Canvas c(kSquare, kSquare);
    c.ring(64, 50, 22, 34, hex(0xc8ccd4));
    // The body covers the ring's lower half, which leaves only the arch of the shackle showing.
    c.rect(26, 52, 102, 116, hex(0xffc21a));
    c.rect(26, 52, 102, 60, hex(0xffe07a));
    c.disc(64, 80, 9, hex(0x3a2a0a));
    c.poly({Vec2(59, 82), Vec2(69, 82), Vec2(72, 104), Vec2(56, 104)}, hex(0x3a2a0a));
    return c;
}

} // namespace

// Paints anew on each call and keeps nothing. Names outside the prefix, or with an unknown picture
// such as Mode8, give null.
std::shared_ptr<Texture> paintPicture(const std::string& name) {
    const std::string prefix = "Sprites/Pictures/";
    if (name.rfind(prefix, 0) != 0) return nullptr;
    std::string what = name.substr(prefix.size());
    bool grey = false;
    // Strips the suffix so both variants share one painter: Mode3/Gray becomes Mode3 with grey
    // set. The texture still gets the full name, which keeps the two apart.
    if (what.size() > 5 && what.compare(what.size() - 5, 5, "/Gray") == 0) {
        grey = true;
        what.resize(what.size() - 5);
    }
    // The length check allows exactly one digit after Mode, so Mode12 is refused and not read as
    // Mode1.
    if (what.size() == 5 && what.rfind("Mode", 0) == 0 && what[4] >= '0' && what[4] <= '7')
        return paintMode(what[4] - '0').texture(grey, name);
    if (what == "StuntDriver" || what == "SuperDriver") return paintDriver(what == "SuperDriver").texture(grey, name);
    if (what == "Padlock") return paintPadlock().texture(grey, name);
    return nullptr;
}

} // namespace game
