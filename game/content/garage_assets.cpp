/*
 * Draws the garage's textures from formulas and puts them, with thumbnail sprites and materials,
 * into the asset registry. Each pattern function hands paint() a lambda that turns a point of the
 * unit square into a colour, and paint() samples it into a new texture. registerGarageAssets()
 * adds the textures first, because the materials it builds next look theirs up in the registry by
 * path. Paths already present are left alone, so a repeated call keeps the existing assets.
 */
#include "game/content/garage_assets.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/io/assets.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"

namespace game {

using namespace engine;

namespace {

// Takes 0xRRGGBB, with alpha apart: 0xffc21a gives 255, 194 and 26 over 255, about (1, 0.76,
// 0.10).
Color hexColour(unsigned v, float a = 1) {
    return Color(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f, a);
}

using Painter = std::function<Color(float u, float v)>;   // u, v in 0..1

// Samples p at pixel centres, so u and v never reach 0 or 1 exactly: at width 64 the first column
// has u = 0.5 / 64, about 0.008.
std::shared_ptr<Texture> paint(const std::string& name, int w, int h, const Painter& p) {
    auto t = Texture::create(w, h, Color::white(), name);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, p((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h)));
    return t;
}

// Rounds down for negatives too, so fract(-0.25) is 0.75. stage() relies on this for angles below
// zero.
float fract(float x) { return x - std::floor(x); }

// ---- tyres: a rubber tread around the cylinder (u runs round it) and a coloured wall ----

std::shared_ptr<Texture> tyre(int k) {
    const Color rubber = hexColour(0x1c1c20), groove = hexColour(0x0a0a0c);
    // k indexes this table unchecked, so it must stay within 0..kGarageTyres - 1.
    const unsigned walls[kGarageTyres] = {0x3a3a40, 0xffffff, 0xffc21a, 0xe0284a, 0x28c8ff, 0x2ae05a};
    const Color wall = hexColour(walls[k]);
    return paint("Textures/Tyres/" + std::to_string(k), 64, 64, [=](float u, float v) {
        // The band near the wall (v near 0 or 1) shows the tyre's colour.
        if (v < 0.12f || v > 0.88f) return k == 0 ? rubber : wall;
        // b stretches the tread between the walls to 0..1, and a counts 16 repeats round the tyre.
        // The patterns using a repeat a whole number of times (8 for the diagonal sipes), so they
        // join up where u wraps.
        const float a = u * 16, b = (v - 0.12f) / 0.76f;
        bool cut = false;
        switch (k) {
        case 0: cut = fract(a) < 0.2f; break;                                     // plain grooves
        // The added offset falls from 1 at either wall to 0 in the middle, which bends each groove
        // into a V.
        case 1: cut = std::fabs(fract(a + std::fabs(b - 0.5f) * 2) - 0.5f) < 0.12f; break;   // chevrons
        // The != swaps block and gap between the two halves of the tread, so the blocks are
        // staggered.
        case 2: cut = (fract(a) < 0.5f) != (b < 0.5f); break;                    // off-road blocks
        case 3: cut = std::fabs(b - 0.33f) < 0.05f || std::fabs(b - 0.66f) < 0.05f; break;   // racing slick
        case 4: cut = fract(a * 0.5f + b) < 0.25f; break;                        // diagonal sipes
        default: cut = std::hypot(fract(a) - 0.5f, fract(b * 4) - 0.5f) < 0.3f; break;        // knobs
        }
        return cut ? groove : rubber;
    });
}

// ---- stickers: a motif on a clear ground, drawn over the body's sides ----

std::shared_ptr<Texture> sticker(int k) {
    const Color clear(1, 1, 1, 0);
    // As with the tyres, k must be a valid index here; the last sticker is drawn by the default
    // case.
    const unsigned inks[kGarageStickers] = {0xffffff, 0xff5a10, 0xffc21a, 0x111111, 0x28c8ff, 0xff3a8a};
    const Color ink = hexColour(inks[k]);
    return paint("Textures/Stickers/" + std::to_string(k), 128, 64, [=](float u, float v) {
        bool on = false;
        switch (k) {
        case 0: on = std::fabs(v - 0.3f) < 0.12f || std::fabs(v - 0.68f) < 0.12f; break;   // twin racing stripes
        case 1: {   // flames licking back from the front
            const float tip = 0.2f + 0.6f * u;
            // The flame's half-height shrinks from at most 0.45 at u = 0 to nothing at u = 1, and
            // the sine ripples it between 0.2 and 1 times that.
            on = std::fabs(v - 0.5f) < 0.45f * (1 - u) * (0.6f + 0.4f * std::sin(v * 18 + u * 6)) && u < tip + 0.4f;
            break;
        }
        case 2: {   // three stars
            for (int s = 0; s < 3; ++s) {
                // The texture is twice as wide as it is high, so doubling u keeps the stars
                // undistorted. The centres fall at u = 0.18, 0.50 and 0.82.
                const float cx = 0.18f + 0.32f * float(s), dx = (u - cx) * 2, dy = v - 0.5f;
                const float r = std::hypot(dx, dy), ang = std::atan2(dy, dx);
                // cos(5 * ang) gives five points: the radius limit is 0.36 at a tip and 0.036 in a
                // notch.
                on = on || r < 0.36f * (0.55f + 0.45f * std::cos(5 * ang));
            }
            break;
        }
        case 3: on = v > 0.3f && v < 0.7f && ((int(u * 16) + int(v * 8)) % 2 == 0); break;   // chequered band
        case 4: {   // lightning bolt
            // A triangle wave with three periods: 0.375 where fract(u * 3) is 0, rising to 0.625
            // at one half and falling back.
            const float zig = 0.5f + 0.25f * (fract(u * 3) < 0.5f ? fract(u * 3) * 2 - 0.5f : 1.5f - fract(u * 3) * 2);
            on = std::fabs(v - zig) < 0.16f;
            break;
        }
        default: {   // number 7 in a roundel
            const float dx = (u - 0.5f) * 2, dy = v - 0.5f, r = std::hypot(dx, dy);
            // A top bar and a slanted stem, whose centre moves from dx = -0.05 at v = 0.28 to 0.16
            // at v = 0.7, under the bar's right end.
            const bool seven = (v > 0.62f && v < 0.72f && dx > -0.22f && dx < 0.22f) ||
                               (std::fabs(dx - (v - 0.28f) * 0.5f + 0.05f) < 0.06f && v > 0.28f && v < 0.7f);
            on = (r < 0.42f && r > 0.34f) || seven;
            break;
        }
        }
        return on ? ink : clear;
    });
}

// ---- the heroes: each hero's suit colours (skins and stages follow them) ----

struct HeroColours {
    unsigned main, trim;
};
constexpr HeroColours kHeroes[kHeroSkins] = {
    {0xd81e2a, 0xffc21a},   // 0 crimson and gold
    {0x1a5ad8, 0xf4f4f4},   // 1 cobalt and white
    {0x1e9a3a, 0x111111},   // 2 emerald and black
    {0x2a1a4a, 0xa87aff},   // 3 midnight and violet
    {0xff7a1a, 0xffe04a},   // 4 sunset orange and yellow
};

std::shared_ptr<Texture> skin(int k) {
    const Color main = hexColour(kHeroes[k].main), trim = hexColour(kHeroes[k].trim);
    return paint("Textures/Skins/" + std::to_string(k), 64, 64, [=](float u, float v) {
        // The sash is centred where u + v / 2 is a whole number plus one half: u = 0.5 at v = 0,
        // sliding to u = 0 at v = 1. Since u counts once, it closes where u wraps.
        const float band = std::fabs(fract(u + v * 0.5f) - 0.5f);   // a diagonal sash round the body
        if (band < 0.08f) return trim;
        const float emblem = std::hypot(u - 0.5f, v - 0.55f);
        if (emblem < 0.12f) return trim;
        return main;
    });
}

std::shared_ptr<Texture> stage(int k) {
    const Color main = hexColour(kHeroes[k].main), trim = hexColour(kHeroes[k].trim), dark = hexColour(0x14161c);
    return paint("Textures/Stages/" + std::to_string(k), 128, 128, [=](float u, float v) {
        // r is 1 at the middle of a side and about 1.41 in a corner, so the corners take the trim
        // colour.
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        if (r > 0.96f) return trim;
        // Thin rings at r = 0.125, 0.375, 0.625 and 0.875. They are tested before the spokes, so
        // the innermost ring cuts across them.
        if (std::fabs(fract(r * 4) - 0.5f) < 0.06f) return main;
        const float ang = std::atan2(v - 0.5f, u - 0.5f);
        // Eight short spokes, one per eighth of a turn.
        if (r < 0.3f && std::fabs(fract(ang / 6.2832f * 8) - 0.5f) < 0.12f) return trim;
        return dark;
    });
}

// Black, fading out from the middle: the soft shadow under a car.
std::shared_ptr<Texture> shadow() {
    return paint("Textures/Shadow", 64, 64, [](float u, float v) {
        const float r = std::hypot((u - 0.5f) * 2, (v - 0.5f) * 2);
        const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        // A smoothstep falloff: alpha is 0.75 in the middle, 0.375 at r = 0.5 and 0 from r = 1 on,
        // so the square's border never shows.
        return Color(0, 0, 0, 0.75f * a * a * (3 - 2 * a));
    });
}

std::shared_ptr<Texture> floorTiles() {
    return paint("Textures/GarageFloor", 64, 64, [](float u, float v) {
        // A tile is 16 pixels, so the 0.04 limit catches only its first pixel (0.5 / 16 = 0.031;
        // the next is 0.094).
        const bool seam = fract(u * 4) < 0.04f || fract(v * 4) < 0.04f;
        const float shade = 0.5f + 0.5f * std::sin(u * 25.1f) * std::sin(v * 17.3f);
        const Color a = hexColour(0x3a4254), b = hexColour(0x465066);
        return seam ? hexColour(0x22262e) : Color(a.r + (b.r - a.r) * shade, a.g + (b.g - a.g) * shade, a.b + (b.b - a.b) * shade, 1);
    });
}

// The first asset at a path wins. Callers build theirs beforehand, so a duplicate is simply
// dropped.
void add(const std::string& path, std::shared_ptr<Asset> a) {
    if (!Assets::find(path)) Assets::add(path, std::move(a));
}

// make runs only when the path is free. If the texture already exists, its sprite is not added
// either.
void addTexture(const std::string& path, const std::function<std::shared_ptr<Texture>()>& make, const char* sprite = nullptr) {
    if (Assets::find(path)) return;
    auto t = make();
    Assets::add(path, t);
    if (!sprite) return;
    auto s = std::make_shared<Sprite>();
    s->texture = t;
    s->rect = UiRect{Vec2(0), Vec2(float(t->width()), float(t->height()))};
    add(sprite, s);
}

// Null when the path is absent or holds another kind of asset; material() then sets no texture.
std::shared_ptr<Texture> texture(const std::string& path) { return std::dynamic_pointer_cast<Texture>(Assets::find(path)); }

std::shared_ptr<Material> material(const std::string& name, const char* shader, const Color& c, std::shared_ptr<Texture> tex) {
    auto m = std::make_shared<Material>(shader, name);
    m->setColor(c);
    if (tex) m->setMainTexture(std::move(tex));
    return m;
}

} // namespace

void registerGarageAssets() {
    // The c_str() pointers come from temporaries that live until the call ends, so addTexture must
    // not keep them.
    for (int k = 0; k < kGarageTyres; ++k)
        addTexture("Textures/Tyres/" + std::to_string(k), [k] { return tyre(k); }, ("Sprites/Tyres/" + std::to_string(k)).c_str());
    for (int k = 0; k < kGarageStickers; ++k)
        addTexture("Textures/Stickers/" + std::to_string(k), [k] { return sticker(k); },
                   ("Sprites/Stickers/" + std::to_string(k)).c_str());
    for (int k = 0; k < kHeroSkins; ++k) {
        addTexture("Textures/Skins/" + std::to_string(k), [k] { return skin(k); }, ("Sprites/Skins/" + std::to_string(k)).c_str());
        addTexture("Textures/Stages/" + std::to_string(k), [k] { return stage(k); });
    }
    addTexture("Textures/Shadow", shadow);
    addTexture("Textures/Stickers/None", [] { return Texture::create(4, 4, Color(1, 1, 1, 0), "Textures/Stickers/None"); });
    addTexture("Textures/GarageFloor", floorTiles);

    // One set of materials per vehicle number (garage 0..11, super cars 15..18): what the view
    // writes into stays on that vehicle alone. The sticker colour's alpha just under 1 draws it
    // blended, so the clear ground of a sticker shows the paint beneath.
    for (int v = 0; v <= 18; ++v) {
        // Every number from 0 to 18 gets a set, 12 to 14 included, starting with tyre 0, no
        // sticker and skin 0.
        const std::string n = std::to_string(v);
        add("Garage/Tyre/" + n, material("Garage/Tyre/" + n, "Lit", hexColour(0xffffff), texture("Textures/Tyres/0")));
        add("Garage/Sticker/" + n, material("Garage/Sticker/" + n, "Lit", Color(1, 1, 1, 0.999f), texture("Textures/Stickers/None")));
        add("Garage/Skin/" + n, material("Garage/Skin/" + n, "Lit", hexColour(0xffffff), texture("Textures/Skins/0")));
    }
    add("Garage/Stage", material("Garage/Stage", "Lit", hexColour(0xffffff), texture("Textures/Stages/0")));
    add("Garage/Shadow", material("Garage/Shadow", "Unlit", Color(1, 1, 1, 0.999f), texture("Textures/Shadow")));
    auto floor = material("Garage/Floor", "Lit", hexColour(0xffffff), texture("Textures/GarageFloor"));
    floor->setMainTextureScale(Vec2(6));
    floor->setFloat("_Glossiness", 0.7f);
    add("Garage/Floor", floor);
}

} // namespace game
