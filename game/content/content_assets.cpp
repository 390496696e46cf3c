/*
 * Answers requests for meshes, textures, materials and sprites by path, building each from code
 * instead of reading a file. registerContentAssets hooks one loader per asset type into Assets; a
 * loader looks the path up in a table of makers or reads a name or colour out of the path itself.
 * Textured materials fetch their texture back through Assets when they are made, so the loaders
 * have to be registered before such a material is requested. A loader returns null for a path it
 * does not know and throws when the prefix is known but the rest is wrong.
 */
#include "game/content/content_assets.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "engine/io/assets.hpp"
#include "engine/render/icons.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/image.hpp"
#include "game/content/garage_assets.hpp"
#include "game/content/mode_pictures.hpp"

namespace game {

using namespace engine;

namespace {

// Reads exactly six hex digits, either case, without a leading '#', into an opaque colour. `out`
// is written after the last digit has passed, so on false the caller's colour is untouched.
// Example: "ffc61a" splits into 255, 198 and 26, giving about (1, 0.78, 0.10).
bool parseHex(std::string_view hex, Color& out) {
    if (hex.size() != 6) return false;
    unsigned v = 0;
    for (char c : hex) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        // Six digits fill 24 bits, so the length check above also rules out overflow here.
        v = v * 16 + unsigned(d);
    }
    out = Color(float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f, 1);
    return true;
}

// For literals in the code: parseHex's result is ignored, so a mistyped literal goes unreported
// and yields whatever a default Color holds. Text from an asset path goes through parseHex
// directly, where failure can be thrown.
Color hex(const char* h) {
    Color c;
    parseHex(h, c);
    return c;
}

// Fetches a texture through the asset system instead of calling its maker. The error text is
// dropped; the cast gives null if no Texture comes back.
std::shared_ptr<Texture> texture(const std::string& path) {
    std::string err;
    return std::dynamic_pointer_cast<Texture>(Assets::resolve(path, Texture::kAssetType, err));
}

// ---- textures: small, tiling, deterministic ----------------------------------------------------

using TextureMaker = std::function<std::shared_ptr<Texture>()>;

// Asphalt-like noise with a bright edge band on both sides, so every road reads as a road.
std::shared_ptr<Texture> roadTexture(const Color& base, const Color& speck, const Color& edge, uint32_t seed) {
    auto t = Texture::noise(64, 64, 6, seed, base, speck);
    // Three columns on each side are painted over the noise, so the noise has to come first.
    for (int y = 0; y < 64; ++y)
        for (int x : {0, 1, 2, 61, 62, 63}) t->setPixel(x, y, edge);
    // A dashed centre line.
    for (int y = 0; y < 32; ++y)
        for (int x : {31, 32}) t->setPixel(x, y, edge);
    return t;
}

// Keys are whole asset paths, matched exactly. The table holds functions, so building it paints
// nothing; a texture is painted when the loader calls its maker. The road seeds differ (11 to 18)
// so that the roads do not share one noise pattern.
const std::map<std::string, TextureMaker>& textureMakers() {
    static const std::map<std::string, TextureMaker> makers = {
        {"Textures/City", [] { return roadTexture(hex("4a5260"), hex("6b7484"), hex("e8ecf2"), 11); }},
        {"Textures/Galaxy", [] { return roadTexture(hex("2a1850"), hex("5b3aa0"), hex("d08cff"), 12); }},
        {"Textures/Mountain", [] { return roadTexture(hex("5a4a32"), hex("6f8a3c"), hex("f0e6c8"), 13); }},
        {"Textures/Last", [] { return roadTexture(hex("b8662a"), hex("e0a050"), hex("fff0c8"), 14); }},
        {"Textures/Dragon", [] { return roadTexture(hex("2a0c0c"), hex("7a1a10"), hex("ff6a1a"), 15); }},
        {"Textures/Jungle", [] { return roadTexture(hex("5c4630"), hex("7a5f3e"), hex("b6e05a"), 16); }},
        {"Textures/Stunt", [] { return roadTexture(hex("30343c"), hex("4a505c"), hex("ffd21a"), 17); }},
        {"Textures/Scifi", [] { return roadTexture(hex("0c1020"), hex("18204a"), hex("28f0ff"), 18); }},
        {"Textures/Wood", [] { return Texture::stripes(32, 32, 4, hex("8a5a2e"), hex("a8743e"), false); }},
        {"Textures/Finish", [] { return Texture::checker(32, 32, 8, hex("111111"), hex("f4f4f4")); }},
        // The ramp colours the game rotates through, one per run.
        {"Textures/Ramp0", [] { return Texture::stripes(64, 64, 8, hex("ff7a1a"), hex("ffd23a")); }},
        {"Textures/Ramp1", [] { return Texture::stripes(64, 64, 8, hex("1a8cff"), hex("7ad0ff")); }},
        {"Textures/Ramp2", [] { return Texture::stripes(64, 64, 8, hex("e0284a"), hex("ff9ab0")); }},
        {"Textures/Ramp3", [] { return Texture::stripes(64, 64, 8, hex("2ab84a"), hex("b6f07a")); }},
        {"Textures/Ramp4", [] { return Texture::stripes(64, 64, 8, hex("8a3aff"), hex("d4a8ff")); }},
    };
    return makers;
}

// ---- materials ---------------------------------------------------------------------------------

using MaterialMaker = std::function<std::shared_ptr<Material>(const std::string& name)>;

// Returns a maker, not a material. It keeps the bare pointers, so `colour` and `tex` must outlive
// it; string literals do. The texture is resolved when the maker runs, which lets the material
// table be built before any texture loader exists.
MaterialMaker lit(const char* colour, const char* tex = nullptr, Vec2 tiling = Vec2(1)) {
    return [colour, tex, tiling](const std::string& name) {
        auto m = std::make_shared<Material>("Lit", name);
        m->setColor(hex(colour));
        m->setFloat("_Glossiness", 0.2f);
        if (tex) {
            auto t = texture(tex);
            m->setMainTexture(t);
            m->setMainTextureScale(tiling);
            // The world dressing writes the same texture into these slots too.
            m->setTexture("_DetailAlbedoMap", t);
            m->setTexture("_DetailMask", t);
        }
        return m;
    };
}

// `strength` scales the emission and leaves the base colour alone. Coin at 0.8 keeps its base of
// about (1, 0.78, 0.10) and emits about (0.8, 0.62, 0.08); above 1, as Fire at 1.6, the emission
// passed on exceeds the colour itself. The pointer rule of lit() holds here too.
MaterialMaker glow(const char* colour, float strength = 1.0f) {
    return [colour, strength](const std::string& name) {
        auto m = std::make_shared<Material>("Lit", name);
        const Color c = hex(colour);
        m->setColor(c);
        m->setColor("_EmissionColor", Color(c.r * strength, c.g * strength, c.b * strength, 1));
        m->enableKeyword("_EMISSION");
        return m;
    };
}

// Three colours and an exposure for the gradient sky. The capture copies the pointers, not the
// text, so these too must be literals or live as long as the table.
MaterialMaker sky(const char* top, const char* horizon, const char* bottom, float exposure = 1.0f) {
    return [=](const std::string& name) {
        auto m = std::make_shared<Material>("Sky/Gradient", name);
        m->setColor("_TopColor", hex(top));
        m->setColor("_HorizonColor", hex(horizon));
        m->setColor("_BottomColor", hex(bottom));
        m->setFloat("_Exposure", exposure);
        return m;
    };
}

// Each maker receives the requested path and uses it as the material's name. Built on the first
// call and kept for the whole run, so references to it stay valid.
const std::map<std::string, MaterialMaker>& materialMakers() {
    static const std::map<std::string, MaterialMaker> makers = {
        // Shared by the ramp and dragon tracks: the world dressing swaps its texture.
        {"Materials/Track", lit("ffffff", "Textures/City", Vec2(1, 4))},
        // The kickers and ramps of every track; its texture rotates from run to run.
        {"Materials/Ramp", lit("ffffff", "Textures/Ramp0", Vec2(1, 2))},
        // Sources the galaxy/city material switch copies from.
        {"Materials/CityTrack", lit("ffffff", "Textures/City", Vec2(1, 4))},
        {"Materials/GalaxyTrack", lit("e8d8ff", "Textures/Galaxy", Vec2(1, 4))},
        // The two other worlds' roads, for the world selection's pictures.
        {"Materials/MountainTrack", lit("ffffff", "Textures/Mountain", Vec2(1, 4))},
        {"Materials/DesertTrack", lit("ffffff", "Textures/Last", Vec2(1, 4))},
        {"Materials/JungleRoad", lit("ffffff", "Textures/Jungle", Vec2(1, 4))},
        {"Materials/StuntRoad", lit("ffffff", "Textures/Stunt", Vec2(1, 4))},
        {"Materials/ScifiRoad", lit("ffffff", "Textures/Scifi", Vec2(1, 4))},
        {"Materials/Wood", lit("ffffff", "Textures/Wood", Vec2(1, 6))},
        {"Materials/Finish", lit("ffffff", "Textures/Finish", Vec2(2, 1))},
        {"Materials/Coin", glow("ffc61a", 0.8f)},
        {"Materials/Checkpoint", glow("28e07a", 0.6f)},
        {"Materials/Waypoint", glow("28c8ff", 0.6f)},
        {"Materials/HeadLight", glow("fff6d0", 1.5f)},
        {"Materials/TailLight", glow("ff2a1a", 1.2f)},
        {"Materials/Tyre", lit("1a1a1e")},
        {"Materials/Glass", lit("24364a")},
        {"Materials/Chrome", lit("c8ccd4")},
        {"Materials/Nitro", glow("3ab4ff", 1.5f)},
        {"Materials/Fire", glow("ff5a10", 1.6f)},
        {"Materials/Neon", glow("28f0ff", 1.4f)},
        {"Materials/NeonPink", glow("ff3ad0", 1.4f)},
        {"Materials/Mine", lit("3a3a3a")},
        {"Materials/Shield", glow("5adcff", 1.0f)},
        {"Materials/Gem", glow("ff3a8a", 1.2f)},
        // Skies, indexed by world (0 city, 1 galaxy, 2 mountain, 3 desert, 4 sunset, 5 noon, 6 night).
        {"Skies/0", sky("3d78d8", "cfe0f4", "5a6270")},
        {"Skies/1", sky("12062e", "6a34b8", "1a0c3a")},
        {"Skies/2", sky("4a90d8", "e4f0e0", "4a6a34")},
        {"Skies/3", sky("d8802a", "ffe0a0", "a0582a")},
        {"Skies/4", sky("3a2a6a", "ff8a4a", "4a2a3a")},
        {"Skies/5", sky("2a9aff", "f4fcff", "8ab0c8", 1.1f)},
        {"Skies/6", sky("02040c", "1a2a4a", "040608", 0.8f)},
        {"Skies/Dragon", sky("1a0404", "c8381a", "200606")},
        {"Skies/Dry", sky("c8a06a", "f4e0b8", "8a6a40")},
    };
    return makers;
}

// A five-pointed star with a darker rim on a transparent ground, 4 × 4 samples a pixel for smooth edges.
std::shared_ptr<Sprite> starSprite(const std::string& name, const Color& fill, const Color& rim) {
    // The star's outer radius of 31 below is chosen to fit half of this size; changing one means
    // changing the other.
    constexpr int kSize = 64;
    auto tex = Texture::create(kSize, kSize, Color(0, 0, 0, 0), name);
    auto inside = [](float x, float y, float outer) {
        // Even-odd test against the ten corners, the star's tip up.
        Vec2 pts[10];
        // Corners lie 36° apart, starting straight up: even ones are tips at the full radius, odd
        // ones notches at 0.45 of it. For a radius of 31 the first is (0, 31) and the second about
        // (8.2, 11.3).
        for (int k = 0; k < 10; ++k) {
            const float a = float(k) * 3.14159265f / 5.0f;
            const float r = k % 2 == 0 ? outer : outer * 0.45f;
            pts[k] = Vec2(std::sin(a) * r, std::cos(a) * r);
        }
        // j trails i and starts at 9, which closes the outline from the last corner to the first.
        // The two `>` tests pass just for edges with ends on different sides of y, so the division
        // never meets a level edge.
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((pts[i].y > y) != (pts[j].y > y) && x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) in = !in;
        return in;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Counts of the 16 samples inside the full star and inside the smaller one that forms
            // the fill. Both share a centre, so a sample in the core is in the outer star as well.
            int outer = 0, core = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float px = (float(x) + (float(sx) + 0.5f) / 4.0f) - kSize / 2.0f;
                    // The added 2 puts the centre at y = 30. A star reaches 31 up but about 25
                    // down, so this evens the margins: it spans roughly y = 5 to 61.
                    const float py = (float(y) + (float(sy) + 0.5f) / 4.0f) - kSize / 2.0f + 2.0f;
                    outer += inside(px, py, 31.0f);
                    core += inside(px, py, 25.0f);
                }
            if (outer == 0) continue;
            // Fill where all 16 samples hit the core, rim where none do, a mix in between: 8 hits
            // give the halfway colour.
            Color c = core == 16 ? fill : core == 0 ? rim : Color(rim.r + (fill.r - rim.r) * float(core) / 16.0f,
                                                              rim.g + (fill.g - rim.g) * float(core) / 16.0f,
                                                              rim.b + (fill.b - rim.b) * float(core) / 16.0f, 1);
            // Coverage becomes the alpha, whatever alpha fill and rim came with: 4 of 16 samples
            // give 0.25.
            c.a = float(outer) / 16.0f;
            tex->setPixel(x, y, c);
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = tex;
    sprite->rect = UiRect{Vec2(0), Vec2(float(kSize))};
    return sprite;
}

} // namespace

// Lists the table's materials in the map's sorted order. The Colors/, Glow/ and Paints/ families
// are absent, since their paths are open-ended. The list is made once, from the keys, without
// creating a material.
const std::vector<std::string>& namedMaterialPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const auto& [path, make] : materialMakers()) out.push_back(path);
        return out;
    }();
    return paths;
}

// The same for textures: sorted keys, gathered once, nothing painted.
const std::vector<std::string>& namedTexturePaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> out;
        for (const auto& [path, make] : textureMakers()) out.push_back(path);
        return out;
    }();
    return paths;
}

void registerContentAssets() {
    registerGarageAssets();
    Assets::registerLoader(Mesh::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        if (!path.starts_with("Meshes/")) return nullptr;
        std::string err;
        // 7 is the length of "Meshes/"; the remainder is handed to the shape library, whose error
        // text becomes the exception's message.
        auto m = shapes::byName(std::string_view(path).substr(7), err);
        if (!m) throw std::runtime_error(err);
        m->name = path;
        return m;
    });
    Assets::registerLoader(Texture::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        // No prefix test here: an unknown name under Textures/ gives null, not an exception.
        auto it = textureMakers().find(path);
        if (it == textureMakers().end()) return nullptr;
        auto t = it->second();
        t->name = path;
        return t;
    });
    Assets::registerLoader(Material::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        Color c;
        if (path.starts_with("Colors/")) {
            if (!parseHex(std::string_view(path).substr(7), c)) throw std::runtime_error("expected Colors/RRGGBB");
            auto m = std::make_shared<Material>("Lit", path);
            m->setColor(c);
            m->setFloat("_Glossiness", 0.15f);
            return m;
        }
        if (path.starts_with("Glow/")) {
            if (!parseHex(std::string_view(path).substr(5), c)) throw std::runtime_error("expected Glow/RRGGBB");
            auto m = std::make_shared<Material>("Lit", path);
            m->setColor(c);
            // Emission equals the base colour, as glow() gives at strength 1.
            m->setColor("_EmissionColor", c);
            m->enableKeyword("_EMISSION");
            return m;
        }
        if (path.starts_with("Paints/")) {
            // A vehicle's own body paint: one material per vehicle, so repainting one car in the
            // garage leaves every other object of that colour alone.
            const size_t slash = path.rfind('/');
            // The slash that ends "Paints/" has index 6, so "Paints/ff0000" (6) and
            // "Paints//ff0000" (7) are refused for lacking a vehicle, while "Paints/a/ff0000" (8)
            // passes. The vehicle name itself is not checked against anything.
            if (slash <= 7 || !parseHex(std::string_view(path).substr(slash + 1), c))
                throw std::runtime_error("expected Paints/<vehicle>/RRGGBB");
            auto m = std::make_shared<Material>("Lit", path);
            m->setColor(c);
            m->setFloat("_Glossiness", 0.6f);
            m->setFloat("_Metallic", 0.3f);
            return m;
        }
        auto it = materialMakers().find(path);
        if (it == materialMakers().end()) return nullptr;
        return it->second(path);
    });
    // Portraits: a disc-like badge in the opponent's colour over a dark tile. Stars: the level
    // selection's earned (gold) and empty (grey) star.
    Assets::registerLoader(Sprite::kAssetType, [](const std::string& path) -> std::shared_ptr<Asset> {
        if (path == "Sprites/Star" || path == "Sprites/StarEmpty")
            return starSprite(path, path == "Sprites/Star" ? hex("ffc21a") : hex("4a5670"), path == "Sprites/Star" ? hex("8a5a00") : hex("222a3a"));
        // The heads-up display's icons (engine/render/icons.hpp); the dial's are its upper half.
        if (path.starts_with("Sprites/Icons/")) {
            const std::string name = path.substr(14);
            auto tex = icons::make(name);
            if (!tex) throw std::runtime_error("no icon \"" + name + "\" (" + icons::knownNames() + ")");
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = tex;
            const bool half = name == "dial" || name == "dialTicks";
            sprite->rect = UiRect{Vec2(0, half ? 64 : 0), Vec2(128)};
            return sprite;
        }
        // Pictures are tried before the portraits; a null result falls through to them. The rect
        // follows the picture's own size instead of assuming one.
        if (auto picture = paintPicture(path)) {
            auto sprite = std::make_shared<Sprite>();
            sprite->texture = picture;
            sprite->rect = UiRect{Vec2(0), Vec2(float(picture->width()), float(picture->height()))};
            return sprite;
        }
        static const std::map<std::string, const char*> portraits = {
            {"Sprites/Player", "28c8ff"}, {"Sprites/Avatar0", "ff5a8a"}, {"Sprites/Avatar1", "ffb21a"},
            {"Sprites/Avatar2", "7ad04a"}, {"Sprites/Avatar3", "a87aff"}};
        auto it = portraits.find(path);
        if (it == portraits.end()) return nullptr;
        const Color face = hex(it->second), back = hex("1a2030");
        auto tex = Texture::create(64, 64, back, path);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float dx = float(x) - 31.5f, dy = float(y) - 27.5f;
                // Two ellipses. The head is centred on (31.5, 27.5) and covers rows 16 to 39. The
                // shoulders are centred below the tile, at y = -4, so just their top shows:
                // columns 5 to 58 on row 0, narrowing to row 16, where they meet the head.
                const float head = dx * dx + dy * dy * 1.1f, body = dx * dx * 0.35f + (float(y) + 4) * (float(y) + 4) * 0.6f;
                if (head < 150.0f || (body < 260.0f && y < 20)) tex->setPixel(x, y, face);
            }
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = tex;
        sprite->rect = UiRect{Vec2(0), Vec2(64)};
        return sprite;
    });
}

} // namespace game
