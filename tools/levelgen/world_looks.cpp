#include "tools/levelgen/world_looks.hpp"

#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "engine/render/world_look.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace levelgen {

using namespace engine;

namespace {

struct LookRow {
    const char* name;
    bool ownSky;                       // else the sky the game picks for the world stays
    unsigned top, horizon;             // own sky
    unsigned ground, ambientSky, ambientGround, sunTint, hills;
    float fogDensity, hillHeight, clouds;
    bool hasGround;
};

// `ground` is the colour of the level's ground plane, so the far ground continues it. Chosen to read well: the road and the cars stand out against a hazier distance of the world's
// own colour; the haze is thin enough that the next jump is always in view.
const LookRow kLooks[] = {
    // City ramps: the game's own sky of the chosen world (city, galaxy, mountain, desert) stays.
    {"city", false, 0, 0, 0x3a4050, 0x9aaac4, 0x4a4a50, 0xfff4e0, 0x6a7a90, 0.0026f, 3.0f, 0.4f, true},
    {"dragon", false, 0, 0, 0x6a1a08, 0xc05a40, 0x3a1008, 0xffb080, 0x4a1410, 0.0034f, 5.0f, 0.25f, true},
    // A humid green valley: warm light, blue-green haze, tall hills.
    {"jungle", true, 0x3a7fd0, 0xc4dcd6, 0x2a5a1e, 0x9ec4b8, 0x4a5a2a, 0xfff0d0, 0x3f6a44, 0.0025f, 6.0f, 0.55f, true},
    // A stadium in the sun: a clear deep sky, little haze, low sandy hills.
    {"stunt", true, 0x2a74e0, 0xd8e8f8, 0x30343c, 0xa8bcd8, 0x6a5a40, 0xfff8ec, 0x9a8a70, 0.0022f, 2.5f, 0.3f, true},
    // Floating in a dusk-coloured void: no ground, a magenta horizon, faint violet hills far off.
    {"scifi", true, 0x0a0a2a, 0x8a3aa8, 0x100820, 0x7a6ab0, 0x2a1a40, 0xd8e0ff, 0x2a1a4a, 0.0024f, 2.0f, 0.15f, false},
    // The arena: late afternoon over a dusty plain.
    {"arena", true, 0x4a7ac8, 0xf0d8b8, 0x8a7050, 0xb0b8d0, 0x6a5038, 0xffe2b8, 0x8a6a50, 0.0036f, 4.0f, 0.35f, true},
};

} // namespace

const std::vector<std::string>& worldLookNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const LookRow& r : kLooks) out.push_back(r.name);
        return out;
    }();
    return names;
}

void addWorldLook(GameObject& object, const std::string& name) {
    const LookRow* row = nullptr;
    for (const LookRow& r : kLooks)
        if (name == r.name) row = &r;
    if (!row) {
        std::string known;
        for (const std::string& n : worldLookNames()) known += (known.empty() ? "" : ", ") + n;
        throw std::invalid_argument("no world look \"" + name + "\" (" + known + ")");
    }
    auto* look = object.addComponent<WorldLook>();
    look->ownSky = row->ownSky;
    if (row->ownSky) {
        look->skyTop = rgb(row->top);
        look->skyHorizon = rgb(row->horizon);
    }
    look->groundColor = rgb(row->ground);
    look->ambientSky = rgb(row->ambientSky);
    look->ambientGround = rgb(row->ambientGround);
    look->sunTint = rgb(row->sunTint);
    look->hillColor = rgb(row->hills);
    look->fogDensity = row->fogDensity;
    look->hillHeight = row->hillHeight;
    look->clouds = row->clouds;
    look->ground = row->hasGround;
}

} // namespace levelgen
