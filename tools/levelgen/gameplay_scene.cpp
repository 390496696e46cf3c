/*
 * Turns the arena's text description into data, and assembles the loading scene and the gameplay
 * scene as trees of objects. In the gameplay scene one controller is the hub: objects are created
 * in stages and references to them stored in its fields and lists, where an index often carries
 * meaning, such as a vehicle number. The arena passes from text through parseArena into an
 * ArenaDesc, which buildArena turns into geometry and behaviour records. The HUD comes before the
 * panels, mode HUD and introductions, since those reuse objects made earlier. A template that does
 * not load, or a control that does not take touches, ends the build with an exception.
 */
#include "tools/levelgen/hud_icons.hpp"
#include "tools/levelgen/world_looks.hpp"
#include "tools/levelgen/gameplay_scene.hpp"

#include <sstream>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/dashboard.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/gameplay/hud_clock.hpp"
#include "game/gameplay/loading_scene.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/gameplay/speed_dial.hpp"
#include "game/gameplay/start_shots.hpp"
#include "game/gameplay/steering_wheel.hpp"
#include "game/gameplay/materials_handling.hpp"
#include "game/gameplay/resume_time.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/modes/secret_timer.hpp"
#include "game/modes/set_surprise_level.hpp"
#include "tools/levelgen/arena_modes.hpp"
#include "tools/levelgen/check.hpp"
#include "tools/levelgen/mode_selection_scene.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vocabulary.hpp"

namespace levelgen {

using namespace engine;
using game::MainScript;

namespace {

// ---- the arena ---------------------------------------------------------------------------------

// The camera shake a collapsing track switches on: a short jolt that dies away, off until then.
// It plays once and holds still at rest (the collapse restarts it; the end of a ride switches it off).
void cameraShake(Animator& anim) {
    // The animator gets a single state with a single clip. Sixteen steps over 1.2 s make seventeen
    // keys, 0.075 s apart.
    AnimState st;
    st.name = "Shake";
    st.clip.name = "Shake";
    st.clip.length = 1.2f;
    AnimTrack pos;
    pos.property = AnimProperty::LocalPosition;
    AnimTrack rot;
    rot.property = AnimProperty::LocalRotation;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const float t = st.clip.length * float(i) / float(steps);
        // The strength falls in a straight line from 1 to 0, and the last key is set to exactly 0
        // so that the camera ends in its rest pose. At i = 4, t is 0.3 and the fade 0.75, which
        // gives x = -0.2625 and y = -0.1875.
        const float fade = i == steps ? 0.0f : 1.0f - float(i) / float(steps);
        // The sideways sign flips at every key, while the vertical one is positive at every third
        // key. Together they repeat only after six keys, so the jolt does not swing along one
        // fixed diagonal.
        const float sx = (i % 2 ? 1.0f : -1.0f), sy = (i % 3 == 0 ? 1.0f : -1.0f);
        pos.x.keys.push_back({t, 0.35f * fade * sx});
        pos.y.keys.push_back({t, 0.25f * fade * sy});
        pos.z.keys.push_back({t, 0.0f});
        rot.x.keys.push_back({t, 1.2f * fade * sy});
        rot.y.keys.push_back({t, 0.0f});
        // The roll has the opposite sign to the sideways shift of the same key, so the camera
        // leans against its own movement.
        rot.z.keys.push_back({t, 1.6f * fade * -sx});
    }
    st.clip.tracks = {pos, rot};
    anim.states.push_back(st);
    anim.setEnabled(false);
}

// Builds the ground, walls and ramps first, then the free mode, then the derby, and at the end
// gives the three roots to the controller. The lists of spawns, mines, pickups and so on are
// gathered while their objects are made, because attachItem is handed them complete. The arena and
// both mode roots start inactive.
void buildArena(const ArenaDesc& a, GameObject* sceneRoot, MainScript& ms) {
    GameObject* env = node("AreenaEnv", sceneRoot, Vec3(0), false);
    addWorldLook(*env, "arena");
    // Half the side: the walls stand at plus and minus this distance from the centre, and the coin
    // circle is scaled from it.
    const float h = a.size * 0.5f;
    // The slab is 1 thick and centred at -0.5, so its top lies at height 0. The heights used below
    // are measured from that level.
    solid("Ground", env, Vec3(0, -0.5f, 0), Vec3(0), Vec3(a.size, 1, a.size), "Materials/StuntRoad");
    for (int i = 0; i < 4; ++i) {
        // Walls 0 and 1 run along X at the two Z edges, 2 and 3 along Z at the two X edges. The
        // even one of each pair takes the negative side. Raising the centre by half the height
        // stands the wall on the ground.
        const bool alongX = i < 2;
        const float s = (i % 2) ? 1.0f : -1.0f;
        solid("Wall " + std::to_string(i), env, alongX ? Vec3(0, a.wall * 0.5f, s * h) : Vec3(s * h, a.wall * 0.5f, 0), Vec3(0),
              alongX ? Vec3(a.size, a.wall, 2) : Vec3(2, a.wall, a.size), i % 2 ? "Colors/ffd21a" : "Colors/e0284a");
    }
    // One counter numbers both the ramp and its supports. It is raised in the last use inside the
    // loop, so both get the same number.
    int k = 0;
    // Ramps as tilted slabs: a box collider then has the ramp's true shape.
    for (const auto& r : a.ramps) {
        // The length in the description is the run along the ground, so the slab itself must be as
        // long as the slope. A run of 20 with a rise of 5 gives a pitch of about 14 degrees and a
        // slab about 20.6 long.
        const float pitch = std::atan2(r.height, r.length) * kRad2Deg;
        const float len = std::sqrt(r.length * r.length + r.height * r.height);
        const Quat q = quatFromEuler(Vec3(-pitch, r.yaw, 0));
        // The slab is 1 thick, so its centre is moved half of that along its own tilted normal.
        // This puts the middle of the top face, not of the body, at half the ramp's height;
        // without it the driving surface would lie too high.
        const Vec3 centre = Vec3(r.x, r.height * 0.5f, r.z) - q * Vec3(0, 0.5f, 0);
        solid("Ramp " + std::to_string(k), env, centre, eulerFromQuat(q), Vec3(r.width, 1.0f, len), "Materials/Ramp");
        rampSupports(env, r.x, r.z, r.yaw, r.length, r.height, r.width, k++);
    }
    // The start point is lifted 1 above the ground level given in the description, and carries the
    // heading the vehicle is to face.
    GameObject* start = node("FreemodeStartPos", env, a.start + Vec3(0, 1.0f, 0));
    start->transform().setLocalEulerAngles(Vec3(0, a.startYaw, 0));
    ms.FreemodeStartPos = &start->transform();

    // Free mode: coins lying about, pickup sets laid out one after another.
    GameObject* free = node("FreeModeEnv", env, Vec3(0), false);
    GameObject* coinParent = node("Coins", free);
    for (int i = 0; i < 24; ++i) {
        // Twenty-four coins stand 15 degrees apart on a circle of 0.6 times the half side. An
        // arena 200 across has a half side of 100, so its circle has a radius of 60.
        const float ang = float(i) / 24.0f * 2 * kPi;
        GameObject* holder = node("Coin " + std::to_string(i), coinParent, Vec3(std::cos(ang) * h * 0.6f, 1.3f, std::sin(ang) * h * 0.6f));
        // The flat cylinder is turned by 90 degrees so the coin stands on its edge. Its turn and
        // scale are on this child, which leaves the holder with the plain position.
        GameObject* c = solid("coin", holder, Vec3(0), Vec3(0, 0, 90), Vec3(1.1f, 0.2f, 1.1f), "Materials/Coin", "cylinder", false);
        c->setTag("coin");
        auto* sc = c->addComponent<SphereCollider>();
        // A trigger reports the contact without pushing back, so the vehicle drives through the
        // coin.
        sc->setIsTrigger(true);
        sc->setRadius(0.9f);
        attachItem(*c, "coin");
    }
    Value::List posers, pickups, effects;
    GameObject* sets = node("DiamondSets", free);
    for (size_t s = 0; s < a.gemSets.size(); ++s) {
        const auto& g = a.gemSets[s];
        GameObject* set = node("Set " + std::to_string(s), sets, Vec3(g.x, 1.2f, g.z));
        // Eleven places: five on the way in, the gem (index 5) at the centre, five on the way out.
        for (int j = 0; j < 11; ++j) {
            // t runs from -1 to 1 and is 0 at index 5. The places form a shallow V with its point
            // at the centre: a radius of 10 puts index 0 at (-10, 4), index 5 at (0, 0) and index
            // 10 at (10, 4) in X and Z.
            const float t = float(j - 5) / 5.0f;
            node("P" + std::to_string(j), set, Vec3(t * g.radius, 0, std::fabs(t) * g.radius * 0.4f));
        }
        posers.push_back(Value(static_cast<Object*>(&set->transform())));
    }
    GameObject* pickParent = node("Pickups", free);
    // One group of eleven pickups serves all the sets, matching the eleven places of each. They
    // are created at the same spot and need a set's places to spread them out. ID is the index, so
    // it must keep agreeing with the place number and with the gem at 5.
    for (int j = 0; j < 11; ++j) {
        GameObject* p = solid(j == 5 ? "Gem" : "Pickup " + std::to_string(j), pickParent, Vec3(0, 1.2f, 0), Vec3(0),
                              j == 5 ? Vec3(1.6f) : Vec3(0.9f), j == 5 ? "Materials/Gem" : "Materials/Coin", j == 5 ? "sphere" : "box", false);
        // The gem does not carry the coin tag, so a test for that tag passes it by.
        p->setTag(j == 5 ? "Untagged" : "coin");
        auto* sc = p->addComponent<SphereCollider>();
        sc->setIsTrigger(true);
        sc->setRadius(1.2f);
        attachItem(*p, "pickup", {{"PickUpScript", "ID", Value(j)}});
        pickups.push_back(Value(static_cast<Object*>(&p->transform())));
        // Every pickup has its own effect, appended in the same order, so the same index finds
        // both in their lists.
        GameObject* fx = node("PickupFx " + std::to_string(j), pickParent);
        particles(fx, j == 5 ? 0xff3a8a : 0xffc61a, 0);
        effects.push_back(Value(static_cast<Object*>(fx->getComponent<ParticleSystem>())));
    }
    attachItem(*free, "freeMode", {{"FreemodeManager", "ParentDiamondPosers", Value(posers)},
                                   {"FreemodeManager", "Picksups", Value(pickups)},
                                   {"FreemodeManager", "pickupParticles", Value(effects)},
                                   {"FreemodeManager", "CoinParent", Value(static_cast<Object*>(coinParent))}});

    // Derby: spawn points, mines, the shield pickups, five AI templates.
    GameObject* derby = node("DerbiModeEnv", env, Vec3(0), false);
    // The five lists fill in the order of the description and are attached to the derby's root
    // together at the end.
    Value::List spawns, mines, shields, cars, levels;
    for (size_t i = 0; i < a.spawns.size(); ++i) {
        GameObject* s = node("AiPos " + std::to_string(i), derby, Vec3(a.spawns[i].x, 1.0f, a.spawns[i].z));
        s->transform().setLocalEulerAngles(Vec3(0, a.spawns[i].yaw, 0));
        spawns.push_back(Value(static_cast<Object*>(&s->transform())));
    }
    for (size_t i = 0; i < a.mines.size(); ++i) {
        // Mines are made for every place in the description but start inactive. The derby levels
        // carry their own number of mines, so the places here are a stock to draw from.
        GameObject* m = node("LandMine " + std::to_string(i), derby, a.mines[i] + Vec3(0, 0.2f, 0), false);
        m->setTag("LandMine");
        auto* bc = m->addComponent<BoxCollider>();
        bc->setIsTrigger(true);
        // The trigger is 2.5 wide, more than the widest drawn part at 1.8, so contact is noticed
        // slightly before a vehicle reaches the visible mine.
        bc->setSize(Vec3(2.5f, 1.5f, 2.5f));
        // The body, the lamp on top and the ring are separate objects because the mine's record
        // refers to each of them by its own field.
        GameObject* m1 = solid("Mesh1", m, Vec3(0), Vec3(0), Vec3(1.6f, 0.3f, 1.6f), "Materials/Mine", "cylinder", false);
        GameObject* m2 = solid("Mesh2", m, Vec3(0, 0.25f, 0), Vec3(0), Vec3(0.5f, 0.2f, 0.5f), "Glow/ff2a1a", "cylinder", false);
        GameObject* m3 = solid("Mesh3", m, Vec3(0, 0.1f, 0), Vec3(0), Vec3(1.8f, 0.05f, 1.8f), "Colors/ffd21a", "cylinder", false);
        // The explosion is a child of the mine and starts inactive. Its burst count is set on the
        // particle system that the helper returns.
        GameObject* fx = node("Explosion", m, Vec3(0), false);
        particles(fx, 0xff5a10, 0, true)->burstCount = 60;
        attachItem(*m, "landMine", {{"LandMine", "Explosion", Value(static_cast<Object*>(fx))},
                                    {"LandMine", "mesh1", Value(static_cast<Object*>(m1))},
                                    {"LandMine", "mesh2", Value(static_cast<Object*>(m2))},
                                    {"LandMine", "mesh3", Value(static_cast<Object*>(m3))}});
        mines.push_back(Value(static_cast<Object*>(m)));
    }
    for (size_t i = 0; i < a.shields.size(); ++i) {
        GameObject* s = solid("Sheild " + std::to_string(i), derby, a.shields[i] + Vec3(0, 1.5f, 0), Vec3(0), Vec3(1.5f),
                              "Materials/Shield", "sphere", false);
        // Shields wait inactive like the mines, and the derby's record holds the references
        // through which they can be switched on.
        s->setActive(false);
        s->setTag("Sheild");
        auto* sc = s->addComponent<SphereCollider>();
        sc->setIsTrigger(true);
        attachItem(*s, "shield");
        shields.push_back(Value(static_cast<Object*>(s)));
    }
    // Five templates match the upper limit of five opponents that parseArena accepts. A template
    // that does not load stops the build with the loader's reason, so no empty slot enters the
    // list.
    for (int i = 0; i < 5; ++i) {
        std::string err;
        GameObject* t = Resources::load("Vehicles/Derby/" + std::to_string(i), err);
        if (!t) throw std::runtime_error("derby template " + std::to_string(i) + ": " + err);
        cars.push_back(Value(static_cast<Object*>(t)));
    }
    for (const auto& d : a.derby)
        levels.push_back(Value(Value::Map{{"NumberOfMines", Value(d.mines)}, {"NumberOfAi", Value(d.ai)}, {"HealthFactor", Value(d.healthFactor)}}));
    attachItem(*derby, "derby", {{"DerbiModeLvlManager", "Levels", Value(levels)},
                                 {"DerbiModeLvlManager", "LandMines", Value(mines)},
                                 {"DerbiModeLvlManager", "Sheilds", Value(shields)},
                                 {"DerbiModeLvlManager", "AiCars", Value(cars)},
                                 {"DerbiModeLvlManager", "AiPos", Value(spawns)}});
    // The controller receives the whole arena and the two mode roots separately. Since the modes
    // are children of the arena, a mode is visible only while the arena is active as well.
    ms.AreenaEnv = env;
    ms.FreeModeEnv = free;
    ms.DerbiModeEnv = derby;
}


} // namespace

// Reads one entry per line: a word, then numbers. Errors are thrown with the file and line they
// were found on, and the totals are checked after the last line, so a description that is returned
// has its size, five spawns, ten derby levels and at least one mine, shield and gem set.
ArenaDesc parseArena(const std::string& text, const std::string& path) {
    ArenaDesc a;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    bool sized = false;
    while (std::getline(in, raw)) {
        // The counter is raised before the empty-line test below, so skipped lines count too and
        // the number in an error matches the file.
        SourceLoc loc{path, ++n};
        auto t = tokenizeLine(raw, loc);
        if (t.empty()) continue;
        std::vector<float> v;
        // Everything after the first word is converted before the word itself is examined. An
        // unknown word followed by text is therefore reported as a bad number, not as an unknown
        // line.
        for (size_t i = 1; i < t.size(); ++i) {
            char* end = nullptr;
            const float f = std::strtof(t[i].c_str(), &end);
            // strtof stops at the first character it cannot use. If any text is left over the
            // token is refused, so 12m is an error and not read as 12.
            if (!end || *end) throw DescriptionError(loc, t[0] + ": \"" + t[i] + "\" is not a number");
            v.push_back(f);
        }
        // The count must match exactly, so both missing and extra numbers are errors. The text
        // passed in doubles as the message that shows the right form.
        auto need = [&](size_t k, const char* shape) {
            if (v.size() != k) throw DescriptionError(loc, std::string("expected: ") + shape);
        };
        // Tests the entry's own point against the walls with a margin of 4. In an arena 200
        // across, coordinates from -96 to 96 are accepted.
        auto inside = [&](float x, float z) {
            if (std::fabs(x) > a.size * 0.5f - 4 || std::fabs(z) > a.size * 0.5f - 4)
                throw DescriptionError(loc, t[0] + " lies outside the arena's walls");
        };
        const std::string& op = t[0];
        if (op == "size") {
            need(2, "size SIDE WALLHEIGHT");
            if (v[0] < 100 || v[0] > 2000 || v[1] < 1) throw DescriptionError(loc, "the arena is 100..2000 m across, walls at least 1 m");
            a.size = v[0];
            a.wall = v[1];
            // Remembers that the size was read, which the other entries depend on.
            sized = true;
            continue;
        }
        // The bounds test uses the size, so an entry above that line would be measured against a
        // value the file did not give.
        if (!sized) throw DescriptionError(loc, "\"size\" comes first");
        // The commas run their parts from left to right. The count is checked before any element
        // of v is read, and the position is checked before the entry is stored; changing that
        // order could read past the end of a short line.
        if (op == "start") need(3, "start X Z YAW"), inside(v[0], v[1]), a.start = Vec3(v[0], 0, v[1]), a.startYaw = v[2];
        else if (op == "ramp") need(6, "ramp X Z YAW LENGTH HEIGHT WIDTH"), inside(v[0], v[1]), a.ramps.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        else if (op == "mine") need(2, "mine X Z"), inside(v[0], v[1]), a.mines.push_back(Vec3(v[0], 0, v[1]));
        else if (op == "shield") need(2, "shield X Z"), inside(v[0], v[1]), a.shields.push_back(Vec3(v[0], 0, v[1]));
        else if (op == "spawn") need(3, "spawn X Z YAW"), inside(v[0], v[1]), a.spawns.push_back({v[0], v[1], v[2]});
        else if (op == "gems") need(3, "gems X Z RADIUS"), inside(v[0], v[1]), a.gemSets.push_back({v[0], v[1], v[2]});
        else if (op == "derby") {
            need(3, "derby MINES AI HEALTHFACTOR");
            // The lower limit keeps every derby level from being without an opponent, the upper
            // one matches the five slots.
            if (v[1] < 1 || v[1] > 5) throw DescriptionError(loc, "a derby has 1..5 opponents");
            // The numbers were read as floats, and the casts drop any fraction of the mine and
            // opponent counts: 3.7 becomes 3. The order of these lines is the order of the derby
            // levels, the first being level 50.
            a.derby.push_back({int(v[0]), int(v[1]), v[2]});
        } else throw DescriptionError(loc, "unknown line \"" + op + "\"");
    }
    // Faults in the totals belong to no single entry, so they are reported at the last line read.
    const SourceLoc end{path, n};
    if (a.spawns.size() != 5) throw DescriptionError(end, "the derby needs five spawn points, one per opponent slot");
    if (a.derby.size() != 10) throw DescriptionError(end, "the derby needs ten levels (50..59)");
    if (a.shields.empty() || a.mines.empty() || a.gemSets.empty()) throw DescriptionError(end, "the arena needs mines, shields and gem sets");
    for (const auto& d : a.derby)
        if (d.ai > int(a.spawns.size())) throw DescriptionError(end, "a derby level has more opponents than spawn points");
    return a;
}

// A complete small scene of its own, with a canvas and one host object. The bar's image is created
// first because the record on the host needs a reference to it.
void buildLoadingScene(Scene& into) {
    GameObject* canvas = GameObject::create("Canvas", into);
    RectTransform::of(*canvas);
    canvas->addComponent<Canvas>()->referenceResolution = Vec2(1280, 720);
    GameObject* back = rect("Background", canvas, kStretch, Vec2(0), Vec2(0));
    image(back, 0x101828);
    label(canvas, "Title", "SKYRAMP", 110, kCentre, Vec2(0, 120), Vec2(900, 140), TextAnchor::MiddleCenter, kAccent);
    label(canvas, "Loading", "Loading", 44, kCentre, Vec2(0, -40), Vec2(600, 60));
    GameObject* frame = rect("BarFrame", canvas, kCentre, Vec2(0, -130), Vec2(820, 44));
    image(frame, 0x000000, 0.7f);
    // The fill stretches over its frame with a margin of 4 on each side and starts empty, so the
    // frame shows as a border.
    GameObject* fill = rect("FillBar", frame, kStretch, Vec2(0), Vec2(-8, -8));
    auto* im = image(fill, kAccent);
    im->type = ImageType::Filled;
    im->fillMethod = FillMethod::Horizontal;
    im->setFillAmount(0);
    GameObject* host = GameObject::create("LoadingScene", into);
    attachItem(*host, "loading", {{"LoadingScene", "FillBar", Value(static_cast<Object*>(im))}});
}

// Builds the scene in one pass whose order matters: the controller first, because every later
// stage writes into it, then the world, cameras, looks and sounds, and the canvas near the end. It
// throws when a resource template is missing or when the final touch check fails.
void buildGameplayScene(const Catalogue& c, const ArenaDesc& arenaDesc, Scene& into) {
    GameObject* ctrl = GameObject::create("MainScript", into);
    auto* ms = ctrl->addComponent<MainScript>();
    // The world switch of the shared track materials. The one track material is also re-textured per
    // world by the controller itself, so no record points at it (a record would undo that texture).
    ctrl->addComponent<game::MaterialsHandling>();

    // ---- catalogue ----
    for (const LevelDesc& l : c.levels) {
        // Levels are appended in catalogue order, so the index in GameThings follows the catalogue
        // and not a number stored in the entry.
        game::LevelData d;
        d.Name = l.name;
        d.Time = l.time;
        d.RewardCash = l.reward;
        ms->GameThings.push_back(d);
    }
    // The race tracks and the navigation nodes below are both filled from the race list in the
    // same order, so one index finds the track and the node of a race.
    for (const RaceEntry& r : c.races) ms->multiLevelsIndex.push_back(r.track);
    GameObject* world = GameObject::create("World", into);
    ms->LevelsParent = node("LevelsParent", world);
    ms->VehiclesParent = node("VehiclesParent", world);
    GameObject* navs = node("Navmeshes", world);
    for (const RaceEntry& r : c.races) ms->Navmesh.push_back(node("Navmesh " + std::to_string(r.race), navs, Vec3(0), false));
    GameObject* opp = node("OpponentStart", world);
    ms->OpponentStartingPos = &opp->transform();
    GameObject* secret = node("SecretThings", world);
    // All three entries must exist before the HUD is built, because the one at index 1 is replaced
    // there by the secret mode's countdown label.
    for (int i = 0; i < 3; ++i) ms->SecretThings.push_back(node("Secret " + std::to_string(i), secret, Vec3(0), false));
    GameObject::create("SurpriseLevel", into)->addComponent<game::SetSurpriseLevel>();

    // ---- vehicles ----
    int maxVehicle = 0;
    // The highest number is found first so that the lists below can be sized once and addressed
    // directly by vehicle number. Opponents are left out, as they have a list and a numbering of
    // their own.
    for (const VehicleDesc& v : c.vehicles)
        if (v.kind == "vehicle" || v.kind == "super") maxVehicle = std::max(maxVehicle, v.number);
    // The three lists get the same length, one more than the highest number: a highest number of
    // 15 gives 16 entries. The first two are only sized here and their entries stay empty, while
    // the paints are filled in below.
    ms->AllPlayers.resize(size_t(maxVehicle + 1));
    ms->mainBodyOfCars.resize(size_t(maxVehicle + 1));
    ms->mainBodyMaterials.resize(size_t(maxVehicle + 1));
    for (const VehicleDesc& v : c.vehicles) {
        if (v.kind == "vehicle" || v.kind == "super")
            ms->mainBodyMaterials[size_t(v.number)] = asset<Material>("Paints/" + v.kind + std::to_string(v.number) + "/" + v.paint);
        if (v.kind == "opponent") {
            std::string err;
            GameObject* t = Resources::load(v.resourcePath(), err);
            if (!t) throw std::runtime_error(v.resourcePath() + ": " + err);
            // Opponents may come in any order in the catalogue. If number 2 comes first the list
            // grows to three, and slots 0 and 1 stay empty until their entries arrive.
            if (ms->MultiplayerCars.size() <= size_t(v.number)) ms->MultiplayerCars.resize(size_t(v.number) + 1);
            ms->MultiplayerCars[size_t(v.number)] = t;
        }
    }
    // Numbers between the garage and the super cars have no vehicle; a plain paint keeps the list whole.
    for (auto& m : ms->mainBodyMaterials)
        if (!m) m = asset<Material>("Paints/none/8a8a8a");
    // The first levels are gentler: a lower top speed and a steadier body.
    for (int i = 0; i <= 5; ++i) ms->LevelCarSpecValues.push_back({120.0f + 12.0f * float(i), 1.5f - 0.25f * float(i)});

    // ---- cameras, light ----
    GameObject* rig = GameObject::create("CameraRig", into);
    // The chase component sits on the rig and the real camera on a child. The shake moves the
    // child's local position and rotation, so it adds to the rig's motion and does not replace it.
    auto* chase = rig->addComponent<ChaseCamera>();
    GameObject* mcam = node("Main Camera", rig);
    mcam->setTag("MainCamera");
    auto* cam = mcam->addComponent<Camera>();
    // The effects source the sound manager plays buttons and one-shot effects on.
    mcam->addComponent<AudioSource>()->playOnAwake = false;
    cam->farClipPlane = 1500;
    cam->fieldOfView = 60;
    cameraShake(*mcam->addComponent<Animator>());
    chase->cameraComponent = cam;
    GameObject* fixedCam = node("FixedCamera", world);
    chase->fixedPoint = &fixedCam->transform();
    // As a child of the camera, 4 in front of it, the effect stays in view wherever the camera
    // turns.
    GameObject* speed = node("SpeedLines", mcam, Vec3(0, 0, 4));
    // Thin faint streaks along the view rather than round blobs.
    ParticleSystem* lines = particles(speed, 0xffffff, 60);
    lines->startColor.a = 0.35f;
    lines->startSize = 0.05f;
    lines->shapeRadius = 1.5f;
    lines->stretch = 0.25f;
    lines->blendMode = ParticleBlend::Additive;
    ms->Camera = chase;
    ms->Mcamera = mcam;
    ms->SpeedEffect = speed;
    GameObject* arenaCam = GameObject::create("ArenaCamera", into);
    // The view is from 60 up, looking down by 35 degrees. The distance scales with the arena: a
    // side of 200 puts it at Z = -90, just inside the wall at -100. It starts disabled so that it
    // does not draw beside the main camera.
    arenaCam->transform().setPosition(Vec3(0, 60, -arenaDesc.size * 0.45f));
    arenaCam->transform().setLocalEulerAngles(Vec3(35, 0, 0));
    auto* acam = arenaCam->addComponent<Camera>();
    acam->setEnabled(false);
    ms->CameraRef = acam;
    GameObject* uiCam = GameObject::create("UICamera", into);
    auto* ucam = uiCam->addComponent<Camera>();
    // Only depth is cleared, so the picture already drawn stays and the interface is laid over it.
    // The depth of 5 places this camera later in the drawing order.
    ucam->clearFlags = CameraClearFlags::Depth;
    ucam->depth = 5;
    ms->UICam = uiCam;
    GameObject* sun = GameObject::create("Sun", into);
    sun->transform().setLocalEulerAngles(Vec3(50, -30, 0));
    sun->addComponent<Light>()->type = LightType::Directional;
    GameObject* dragonFx = node("DragonParticles", world, Vec3(0, 40, 0), false);
    particles(dragonFx, 0xff5a10, 40, true);
    ms->dragonModeParticles = dragonFx;

    // ---- looks ----
    for (int i = 0; i < 7; ++i) ms->SkyBox_Unique.push_back(asset<Material>("Skies/" + std::to_string(i)));
    ms->dragonModeSkyBox = asset<Material>("Skies/Dragon");
    ms->DrySky = asset<Material>("Skies/Dry");
    ms->TrackMaterial = asset<Material>("Materials/Track");
    ms->cityTexture = asset<Texture>("Textures/City");
    ms->glaxyTexture = asset<Texture>("Textures/Galaxy");
    ms->mountainTexture = asset<Texture>("Textures/Mountain");
    ms->lastTexture = asset<Texture>("Textures/Last");
    ms->dragonTexture = asset<Texture>("Textures/Dragon");
    ms->rampMaterial = asset<Material>("Materials/Ramp");
    for (int i = 0; i < 5; ++i) ms->rampTextures.push_back(asset<Texture>("Textures/Ramp" + std::to_string(i)));

    // ---- sounds ----
    GameObject* sounds = GameObject::create("Sounds", into);
    // Every source becomes a child of the one Sounds object. The loop after this block visits
    // those children, so a sound created elsewhere would not follow the volume and pause rules.
    ms->NosSound = sound(sounds, "NosSound", "Audio/nitro", true);
    ms->powerUpSound = sound(sounds, "PowerUp", "Audio/nitro", true);
    ms->brackSound = sound(sounds, "Brake", "Audio/brake");
    ms->planeBlastSound = sound(sounds, "Blast", "Audio/blast");
    ms->fanBreakingSound = sound(sounds, "FanBreak", "Audio/fan");
    ms->checkPointSound2 = sound(sounds, "CheckPoint", "Audio/checkpoint");
    ms->autoJumpSound = sound(sounds, "AutoJump", "Audio/nitro");
    ms->coinSound = sound(sounds, "Coin", "Audio/coin");
    ms->splineSound = sound(sounds, "Spline", "Audio/fan", true);
    ms->woodBreakSound = sound(sounds, "WoodBreak", "Audio/woodBreak");
    ms->rewardSound = sound(sounds, "Reward", "Audio/reward");
    // Effects follow the effects volume and fall silent while the run is paused or over.
    for (Transform* t : sounds->transform().children()) t->gameObject().addComponent<game::ApplySound>()->SoundType = game::soundEnum::Audio;
    // The reward jingle plays once the level is complete, when in-run effects are silenced.
    ms->rewardSound->getComponent<game::ApplySound>()->OnlyInGamePlay = false;

    // ---- props handed out on the first levels ----
    for (int i = 0; i < 3; ++i) {
        // The prop's index in the list is the number in its resource name. As with the vehicles, a
        // failed load ends the build and leaves no gap.
        std::string err;
        GameObject* t = Resources::load("Props/woodBox" + std::to_string(i), err);
        if (!t) throw std::runtime_error("Props/woodBox" + std::to_string(i) + ": " + err);
        ms->woodenPrope.push_back(t);
    }

    // ---- arena ----
    buildArena(arenaDesc, world, *ms);

    // ---- intro objects ----
    GameObject* intros = node("Intros", world);
    for (int i = 0; i < 10; ++i) ms->startingAnim.push_back(node("Intro " + std::to_string(i), intros, Vec3(0), false));
    // The starting animations: a camera circling the waiting vehicle during the countdown, each
    // index its own way round, distance and height.
    for (int i = 0; i < 24; ++i) {
        // The animation and its camera are two objects, and the whole shot is switched by its
        // parent, which starts inactive.
        GameObject* anim = node("StartAnim " + std::to_string(i), intros, Vec3(0), false);
        GameObject* camObj = node("Camera", anim);
        auto* shotCam = camObj->addComponent<Camera>();
        shotCam->farClipPlane = 1500;
        shotCam->fieldOfView = 55;
        auto* shot = anim->addComponent<game::StartingShot>();
        shot->Cam = shotCam;
        // The remainders mix direction, speed, angle, distance and height. Index 5 turns at -18
        // degrees per second from 150 degrees, at a radius of 13 and a height of 5.5. The pattern
        // comes round again after twelve indices.
        shot->degreesPerSecond = (i % 2 ? -1.0f : 1.0f) * (10.0f + float(i % 3) * 4.0f);
        shot->startAngle = 120.0f + float(i % 4) * 30.0f;
        shot->radius = 9.0f + float(i % 3) * 2.0f;
        shot->height = 3.5f + float(i % 2) * 2.0f;
        ms->LevelStartingAnimation.push_back(anim);
    }
    // These introductions are created empty here and get their camera and behaviour in
    // buildCutscenes, called at the end. That function passes over a field that is still empty, so
    // a node left out here would lose its introduction without an error.
    ms->CutScenelvl3 = node("CutSceneLevel2", intros, Vec3(0), false);
    ms->Mode0CutScene = node("Mode0CutScene", intros, Vec3(0), false);
    ms->Mode1CutScene = node("Mode1CutScene", intros, Vec3(0), false);
    ms->Mode2CutScene = node("Mode2CutScene", intros, Vec3(0), false);
    ms->Mode3CutScene = node("Mode3CutScene", intros, Vec3(0), false);
    ms->Mode4CutScene = node("Mode4CutScene", intros, Vec3(0), false);
    GameObject* startFx = node("StartingParticles", world, Vec3(0, 2, 0));
    ms->startingParticles = particles(startFx, kAccent, 0);

    // ---- the canvas ----
    GameObject* canvas = GameObject::create("Canvas", into);
    RectTransform::of(*canvas);
    auto* cv = canvas->addComponent<Canvas>();
    cv->referenceResolution = Vec2(1280, 720);
    cv->matchWidthOrHeight = 1.0f;   // landscape phones: keep the height, let wide screens add room
    ms->MainCanvas = cv;
    // The keys point to buttons by their path in the object tree. Renaming the canvas, the
    // gameplay screen or one of these buttons, or moving it to another parent, breaks its key
    // unless the path is changed too.
    GameObject* inputObj = GameObject::create("VehicleInput", into);
    // Keyboard: Shift the nitro button, Space the hand brake, P pause (the buttons' own handlers run).
    inputObj->addComponent<VehicleInput>()->keyBindings = {{"Shift", "Canvas/GamePlayScreen/NitroButton"},
                                                           {"Space", "Canvas/GamePlayScreen/HandBrake"},
                                                           {"P", "Canvas/GamePlayScreen/PauseButton"}};
    // A reference, not a copy, so everything assigned to it below lands in the controller.
    game::UIObj& ui = ms->CanvasObj;
    ui.MainCavas = canvas;

    // HUD: timer top-left, cash top-right, pause top-centre, driving controls in the lower corners.
    GameObject* hud = rect("GamePlayScreen", canvas, kStretch, Vec2(0), Vec2(0));
    ui.GamePlayScreen = hud;
    // The clock against the level's limit: the time left big, under it a bar that drains from full
    // and the seconds granted ("/ 01:30"); HudClock colours and blinks them as time runs low.
    GameObject* timeUi = rect("TimeUi", hud, kTopLeft, Vec2(150, -56), Vec2(260, 100));
    image(timeUi, kPanel, 0.7f);
    // The middle of a box's left edge. Positions given with this anchor count to the right from
    // there, so icons keep their distance from the edge if the box becomes wider.
    const Anchor left{{0, 0.5f}, {0, 0.5f}};
    ui.TimeText = label(timeUi, "TimeText", "00:00", 46, left, Vec2(150, 14), Vec2(196, 60));
    hudIcon(timeUi, "clock", left, Vec2(32, 14), Vec2(46));
    GameObject* timeBar = rect("TimeBar", timeUi, left, Vec2(80, -30), Vec2(136, 14));
    image(timeBar, 0x000000, 0.6f);
    auto* timeFill = image(rect("Fill", timeBar, kStretch, Vec2(0), Vec2(-4, -4)), 0xf0f4ff);
    timeFill->type = ImageType::Filled;
    timeFill->fillMethod = FillMethod::Horizontal;
    auto* clock = timeUi->addComponent<game::HudClock>();
    clock->Clock = ui.TimeText;
    clock->Bar = timeFill;
    clock->Limit = label(timeUi, "Limit", "/ 00:00", 24, left, Vec2(206, -30), Vec2(140, 30), TextAnchor::MiddleCenter, 0xc8d2e6);
    ms->TimeUi = timeUi;
    // The secret mode's countdown under the bars while it runs.
    ms->SecretThings[1] = secretTimerLabel("SecretCountdown", hud, kTopLeft, Vec2(150, -200), "SECRET MODE IN", 0.75f);
    ms->SecretThings[1]->getComponent<game::SecretTimerLabel>()->hideWhenOpen = true;
    // The vehicle's health: a heart before the bar, so it reads as health without its colour.
    GameObject* health = rect("Health", hud, kTopLeft, Vec2(166, -128), Vec2(228, 26));
    image(health, 0x000000, 0.6f);
    auto* hb = image(rect("HealthBar", health, kStretch, Vec2(0), Vec2(-6, -6)), 0x3ae05a);
    hb->type = ImageType::Filled;
    ui.HealthBar = hb;
    hudIcon(health, "heart", left, Vec2(-16, 0), Vec2(34), 0xff4a5a)->gameObject().setName("HealthIcon");
    // The speed dial, bottom centre between the thumbs: a half ring that fills from the left as the
    // speed rises, over a dark ring with its marks, a needle on the ring and the km/h in the middle.
    GameObject* speedBox = rect("Speed", hud, kBottom, Vec2(0, 80), Vec2(250, 125));
    // The same sprite is used twice: dark and complete at the back, coloured and partly filled in
    // front. The marks are created after both and so are drawn on top of the arc.
    image(speedBox, 0x000000, 0.55f)->sprite = asset<Sprite>("Sprites/Icons/dial");
    auto* sb = image(rect("SpeedBar", speedBox, kStretch, Vec2(0), Vec2(0)), 0x28c8ff);
    sb->sprite = asset<Sprite>("Sprites/Icons/dial");
    sb->type = ImageType::Filled;
    sb->fillMethod = FillMethod::Radial180;
    sb->fillOrigin = 0;
    hudIcon(speedBox, "dialTicks", kStretch, Vec2(0), Vec2(0));
    sb->setFillAmount(0);
    ui.SpeedBar = sb;
    // The ring's centre is the box's bottom edge (the dial sprite is the upper half of a ring). The
    // needle turns about it and reaches from inside the ticks across the ring, leaving the middle to
    // the digits.
    GameObject* needle = rect("Needle", speedBox, kBottom, Vec2(0), Vec2(0));
    // The parent has no size and sits at the centre of the ring, so turning it swings this bar
    // around. The bar is 48 long and centred at 86, reaching from 62 to 110, within the ring's
    // outer radius of 125.
    image(rect("Hand", needle, kCentre, Vec2(0, 86), Vec2(7, 48)), 0xffd21a);
    auto* dial = speedBox->addComponent<game::SpeedDial>();
    dial->Arc = sb;
    dial->Needle = needle;
    dial->Digits = label(speedBox, "Digits", "0", 40, kBottom, Vec2(0, 42), Vec2(110, 44));
    label(speedBox, "Caption", "KM/H", 18, kBottom, Vec2(0, 11), Vec2(100, 22), TextAnchor::MiddleCenter, 0xc8d2e6);
    GameObject* cashBox = rect("Cash", hud, kTopRight, Vec2(-150, -50), Vec2(260, 80));
    image(cashBox, kPanel, 0.7f);
    // The text area is 56 narrower than the box and shifted right by 28, so the whole space is
    // taken from the left, where the icon stands.
    ui.TotalCash = label(cashBox, "TotalCash", "0$", 44, kStretch, Vec2(28, 0), Vec2(-56, 0), TextAnchor::MiddleCenter, 0xffd23a);
    hudIcon(cashBox, "cash", left, Vec2(38, 0), Vec2(60), 0xffd23a);
    GameObject* coins = rect("CoinsCount", hud, kTopRight, Vec2(-150, -126), Vec2(200, 60), false);
    image(coins, kPanel, 0.7f);
    ms->CoinsCountText = label(coins, "CoinsCountText", "0", 40, kStretch, Vec2(22, 0), Vec2(-44, 0), TextAnchor::MiddleCenter, 0xffc61a);
    hudIcon(coins, "coin", left, Vec2(32, 0), Vec2(46), 0xffc61a);
    ms->CoinsCount = coins;
    GameObject* coinPop = rect("CoinPopup", hud, kTopRight, Vec2(-150, -190), Vec2(160, 50));
    label(coinPop, "Text", "+1", 40, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffc61a);
    // "+1" pops up and shrinks away each time a coin is taken (the coin restarts the animator).
    coinPop->transform().setLocalScale(Vec3(0));
    // The popup is hidden by its zero scale and its object stays active. The animator can then
    // bring it up by itself, without anything having to activate the object first.
    ms->coinText = coinPop->addComponent<Animator>();
    {
        AnimationCurve pop;
        // Grows to 1.3 within 0.12 s, settles at full size by 0.25 s, holds until 0.8 s and is
        // gone at 1 s. The same curve drives all three axes, so the text keeps its proportions.
        pop.keys = {{0, 0}, {0.12f, 1.3f}, {0.25f, 1}, {0.8f, 1}, {1.0f, 0}};
        AnimTrack scale;
        scale.property = AnimProperty::LocalScale;
        scale.x = scale.y = scale.z = pop;
        AnimState state;
        state.name = "Pop";
        state.clip.name = "Pop";
        state.clip.tracks.push_back(scale);
        ms->coinText->states.push_back(state);
    }
    ms->coinText->setEnabled(false);
    iconButton(button("PauseButton", hud, kTop, Vec2(0, -60), Vec2(96, 96), 0x2a3a5a, "", ctrl, "MainScript", "PauseButton"), "pause", "");

    // Makes a control that is held, not clicked: pressing and releasing are two calls on the
    // button's own VehicleTouchButton, whose role says which input it is. The button is returned
    // so that a caller can add an icon or further calls.
    auto touch = [&](const std::string& name, const Anchor& a, Vec2 pos, Vec2 size, unsigned colour, const std::string& text, TouchRole role) {
        GameObject* b = button(name, hud, a, pos, size, colour, text);
        auto* tb = b->addComponent<VehicleTouchButton>();
        tb->role = role;
        auto* btn = b->getComponent<Button>();
        PersistentCall down, up;
        down.target = b;
        down.component = "VehicleTouchButton";
        down.method = "press";
        // Copies the target and component of the press, so only the method has to differ.
        up = down;
        up.method = "release";
        btn->onPointerDown.calls.push_back(down);
        btn->onPointerUp.calls.push_back(up);
        return b;
    };
    iconButton(touch("Left", kBottomLeft, Vec2(110, 110), Vec2(150, 150), 0x2a3a5a, "", TouchRole::Left), "left", "");
    iconButton(touch("Right", kBottomLeft, Vec2(290, 110), Vec2(150, 150), 0x2a3a5a, "", TouchRole::Right), "right", "");
    // The controller hears the pedals too (its flags, the brake sound) beside the kit's own touch roles.
    auto pointerCalls = [&](GameObject* b, GameObject* target, const char* component, const char* downOp, const char* upOp) {
        // Calls are appended, so those that touch() registered stay in front. A null name leaves
        // that event unchanged, which suits operations with a press but no release.
        auto* btn = b->getComponent<Button>();
        if (downOp) btn->onPointerDown.calls.push_back(PersistentCall{target, component, downOp, Value()});
        if (upOp) btn->onPointerUp.calls.push_back(PersistentCall{target, component, upOp, Value()});
    };
    GameObject* gas = touch("Gas", kBottomRight, Vec2(-110, 130), Vec2(150, 190), 0x2ab84a, "", TouchRole::Gas);
    iconButton(gas, "gas", "GAS");
    pointerCalls(gas, ctrl, "MainScript", "RacePressFun", "RaceReleaseFun");
    GameObject* brake = touch("Brake", kBottomRight, Vec2(-290, 100), Vec2(150, 130), 0xe0284a, "", TouchRole::Brake);
    iconButton(brake, "brake", "BRAKE");
    pointerCalls(brake, ctrl, "MainScript", "brakePressFun", "brakeReleaseFun");
    // This is a second press call on the controller, after brakePressFun, and it has no
    // counterpart on release.
    pointerCalls(brake, ctrl, "MainScript", "CarBrackBtn", nullptr);
    // The hand brake is the controller's toggle (it freezes the body), not a held kit input.
    GameObject* hand = button("HandBrake", hud, kBottomRight, Vec2(-290, 250), Vec2(130, 100), 0x5a6a84, "", ctrl, "MainScript",
                              "handBrakeBtnFUn");
    iconButton(hand, "handbrake", "HAND");
    // The two state pictures are separate child objects, so the toggle can be shown by activating
    // one and hiding the other. The released one has an alpha of 0: it exists to be switched but
    // draws nothing.
    ms->handbrakeBtn = hand;
    ms->handbrakePressedSprite = rect("Pressed", hand, kStretch, Vec2(0), Vec2(0), false);
    image(ms->handbrakePressedSprite, 0xffd21a, 0.6f);
    ms->handbrakeReleasedSprite = rect("Released", hand, kStretch, Vec2(0), Vec2(0));
    image(ms->handbrakeReleasedSprite, 0x000000, 0.0f);
    // The nitro button is NOSFillBar's grandparent; its second child carries the particles.
    GameObject* nitro = touch("NitroButton", kBottomRight, Vec2(-110, 330), Vec2(150, 150), 0x1a8cff, "", TouchRole::Nitro);
    nitro->addComponent<game::isNOSEnabledScript>();
    pointerCalls(nitro, nitro, "isNOSEnabledScript", "OnPointerDown", "OnPointerUp");
    // The gauge is the layer between the button and the fill bar. Removing it, or adding another,
    // would make a different object the fill bar's grandparent.
    GameObject* gauge = rect("Gauge", nitro, kStretch, Vec2(0), Vec2(-16, -16));
    GameObject* fillObj = rect("NOSFillBar", gauge, kStretch, Vec2(0), Vec2(0));
    // The gauge is drawn on the button and takes no touches of its own: the whole button presses.
    auto* nosFill = image(fillObj, 0x7ad0ff, 0.9f);
    nosFill->type = ImageType::Filled;
    nosFill->fillMethod = FillMethod::Vertical;
    fillObj->addComponent<Button>();
    GameObject* nosFx = node("NitroParticles", nitro);
    // New children go to the end, so the index is set explicitly and does not depend on how many
    // children came before. Anything later inserted ahead of it would move the particles away from
    // this place.
    nosFx->transform().setSiblingIndex(1);
    ms->NOSFillBar = nosFill;
    // The kit's dashboard fills the gauge from the player's nitro reserve; the controller watches it.
    hud->addComponent<VehicleDashboard>()->nitroGauge = nosFill;
    ms->NOSBtnParticles = particles(nosFx, 0x7ad0ff, 20);
    iconButton(nitro, "nitro", "NOS");
    // The steering wheel's touch area, where the < > buttons are; the controller shows it only under
    // the steering-wheel scheme (and the buttons only under the touch scheme).
    GameObject* drag = rect("MobileDrag", hud, kBottomLeft, Vec2(200, 200), Vec2(400, 400), false);
    // The area is fully transparent and serves for touch, not for show. It is 400 wide around a
    // wheel of 300, so a finger may stray 50 beyond the rim and still be on it.
    image(drag, 0xffffff, 0.0f, true);
    GameObject* wheel = rect("Wheel", drag, kCentre, Vec2(0), Vec2(300, 300));
    image(wheel, 0x2a3a5a, 0.75f);
    // The spoke, hub and marker are children of the wheel, so turning that one object turns them
    // all. The marker at the top makes the angle readable on an otherwise even shape.
    image(rect("Spoke", wheel, kCentre, Vec2(0), Vec2(280, 34)), 0x5a6a84);
    image(rect("Hub", wheel, kCentre, Vec2(0), Vec2(90, 90)), 0x2a3a5a);
    image(rect("Marker", wheel, kTop, Vec2(0, -30), Vec2(34, 60)), kAccent);
    // The component sits on the touch area and receives the wheel as a reference: the drag is
    // taken by the large rectangle while the picture inside it turns.
    drag->addComponent<game::SteeringWheel>()->Wheel = wheel;
    ms->mobileDrag = drag;
    // Tilt: the neutral position is taken when the scheme is chosen; this takes it again.
    GameObject* recal = button("Recalibrate", hud, kBottomLeft, Vec2(170, 110), Vec2(260, 110), 0x2a3a5a, "CALIBRATE", inputObj,
                               "VehicleInput", "calibrateTilt");
    recal->setActive(false);
    // The button has no click of its own yet. buildGameplayPanels adds the video component and its
    // reward, and therefore has to run after this line.
    ms->rewardVideoObjButton = button("RewardVideo", hud, kTopRight, Vec2(-360, -50), Vec2(120, 96), 0xffb21a, "");
    iconButton(ms->rewardVideoObjButton.get(), "clock", "+TIME");
    // Back to the last checkpoint on demand (stuck on a ledge, facing the wrong way).
    iconButton(button("Respawn", hud, kTopLeft, Vec2(370, -50), Vec2(150, 96), 0x5a6a84, "", ctrl, "MainScript", "GpRespawnBtn"), "respawn",
               "RESET");
    ms->skipBtn = button("SkipButton", canvas, kBottomRight, Vec2(-110, 60), Vec2(180, 96), 0x2a3a5a, "SKIP", ctrl, "MainScript",
                         "skipBtnFun");
    // The button is a child of the canvas and not of the HUD, so it can be shown while the HUD is
    // hidden. buildCutscenes later adds the behaviour that looks after it.
    ms->skipBtn->setActive(false);
    GameObject* prog = rect("ProgressBar", hud, kTop, Vec2(0, -130), Vec2(520, 24));
    image(prog, 0x000000, 0.6f);
    auto* progFill = image(rect("Fill", prog, kStretch, Vec2(0), Vec2(-6, -6)), kAccent);
    progFill->type = ImageType::Filled;
    // The fill starts empty. The field below holds the whole bar, not this image, so whoever
    // updates it must go through the child.
    progFill->setFillAmount(0);
    ui.ProgressBar = prog;
    ms->applyBrakesDialog = rect("ApplyBrakes", hud, kCentre, Vec2(0, 200), Vec2(560, 80), false);
    image(ms->applyBrakesDialog, kPanel, 0.8f);
    label(ms->applyBrakesDialog, "Text", "APPLY BRAKES!", 44, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffd21a);

    ui.canvas2 = rect("Canvas2", canvas, kStretch, Vec2(0), Vec2(0), false);
    GameObject* miniCanvas = rect("MiniMapCanvas", canvas, kTopRight, Vec2(-120, -280), Vec2(200, 200), false);
    image(miniCanvas, kPanel, 0.6f);
    ms->MiniMapCanvas = miniCanvas;
    ms->MiniMap = node("MiniMap", world);
    GameObject* ph = rect("PlayerHealth", canvas, kTop, Vec2(0, -200), Vec2(420, 40), false);
    image(ph, 0x000000, 0.6f);
    auto* phBar = image(rect("PlayerHealthBar", ph, kStretch, Vec2(0), Vec2(-8, -8)), 0xe0284a);
    phBar->type = ImageType::Filled;
    // This bar is separate from the one in the HUD. The controller gets both the frame, to show or
    // hide it, and the fill, to set its level.
    ms->PlayerHealth = ph;
    ms->PlayerHealthBar = phBar;

    // Start sequence.
    ms->StartCount = rect("StartCount", canvas, kCentre, Vec2(0), Vec2(900, 300), false);
    GameObject* countdown = rect("CountDown", ms->StartCount, kStretch, Vec2(0), Vec2(0));
    auto* countdownText = label(countdown, "Text", "GET READY", 120, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffd23a);
    // The display knows its own label and also the panel around it, so it has a way to put away
    // the whole countdown and not just the text.
    auto* countdownDisplay = countdown->addComponent<game::CountdownDisplay>();
    countdownDisplay->Label = countdownText;
    countdownDisplay->Panel = ms->StartCount;
    ms->countDownTimer.push_back(countdown);
    ms->bonusLevelText = rect("BonusLevel", canvas, kTop, Vec2(0, -220), Vec2(700, 90), false);
    label(ms->bonusLevelText, "Text", "BONUS LEVEL", 64, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffd23a);
    ms->fadeLayer = rect("FadeLayer", canvas, kStretch, Vec2(0), Vec2(0), false);
    // Solid black over the whole canvas, so the layer must start hidden. The panels created after
    // it are later children and are drawn above it; buildCutscenes adds its fade.
    image(ms->fadeLayer, 0x000000, 1.0f);
    ms->crashImage = rect("CrashImage", canvas, kCentre, Vec2(0, 120), Vec2(720, 120), false);
    label(ms->crashImage, "Text", "CRASHED!", 96, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xe0284a);

    GameObject* objective = panel("ObjectivePanel", canvas, "OBJECTIVE", Vec2(820, 420));
    GameObject* obox = &objective->transform().child(0)->gameObject();
    // The stretched label is 60 narrower and 180 lower than the box, and shifted up by 10. That
    // keeps the text clear of the title above and the PLAY button below.
    ms->ObjectiveText = label(obox, "ObjectiveText", "REACH THE FINISH LINE", 40, kStretch, Vec2(0, 10), Vec2(-60, -180));
    button("Play", obox, kBottom, Vec2(0, 80), Vec2(260, 100), 0x2ab84a, "PLAY", ctrl, "MainScript", "StartGameNow");
    ui.ObjectivePanel = objective;

    // Pause with the control-scheme choice.
    GameObject* pause = panel("PauseScreen", canvas, "PAUSED");
    GameObject* pbox = &pause->transform().child(0)->gameObject();
    button("Resume", pbox, kCentre, Vec2(-170, 40), Vec2(300, 110), 0x2ab84a, "RESUME", ctrl, "MainScript", "ResumeButton", Value(false));
    button("Home", pbox, kCentre, Vec2(170, 40), Vec2(300, 110), 0x5a6a84, "MENU", ctrl, "MainScript", "HomeButton", Value(false));
    // The position in this list is at once the number passed to CarControl, the index in
    // VehicleInput and the scheme number of the touch check at the end: 0 touch, 1 wheel, 2 tilt.
    // Reordering the captions alone would make the buttons choose the wrong scheme.
    const char* schemes[] = {"TOUCH", "WHEEL", "TILT"};
    for (int i = 0; i < 3; ++i) {
        GameObject* b = button(std::string("Control") + schemes[i], pbox, kBottom, Vec2(-240 + 240 * i, 90), Vec2(210, 100), 0x1a8cff,
                               schemes[i], ctrl, "MainScript", "CarControl", Value(i));
        ui.VehicleInput.push_back(b->getComponent<Button>());
    }
    ui.PauseScreen = pause;
    // Resuming takes two steps. The pause panel's button calls ResumeButton, and the controller's
    // ActualResume is registered here as what happens when this count is complete.
    ui.ResumeCount = rect("ResumeCount", canvas, kCentre, Vec2(0), Vec2(240, 240), false);
    Text* resumeText = label(ui.ResumeCount, "Text", "GO!", 120, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x2ae05a);
    auto* resume = ui.ResumeCount->addComponent<game::ResumeTime>();
    resume->timeText = resumeText;
    resume->OnComplete.calls.push_back(PersistentCall{ctrl, "MainScript", "ActualResume", Value()});

    // These three calls come after the HUD because they use it: the panels need the +TIME button
    // and the progress bar, the introductions need the skip button, the black layer and the empty
    // introduction nodes. What they add to the canvas is also drawn above what is already there.
    buildGameplayPanels(*ms, canvas);
    buildModeHud(arenaDesc, *ms, canvas);
    buildCutscenes(*ms, world, canvas);
    // The one-time announcements show over whichever panel is up when they come: drawn last.
    for (GameObject* p : {ms->newWorldOpenPopup.get(), ms->newVehicleOpenPopup.get(), ms->newModeOpenPopup.get()})
        p->transform().setSiblingIndex(canvas->transform().childCount() - 1);

    // Every control takes a touch anywhere on it, under each control scheme.
    std::string covered;
    for (int scheme = 2; scheme >= 0; --scheme) {   // ends with the touch scheme, the stored default
        // The scheme is switched before the check, since each scheme shows different controls and
        // the check looks at the canvas as it then stands.
        ms->showSchemeControls(scheme);
        for (const std::string& e : coveredControls(*canvas)) covered += "\n  scheme " + std::to_string(scheme) + ": " + e;
    }
    // The findings of all three schemes are collected before throwing, so one build reports every
    // blocked control together with its scheme.
    if (!covered.empty()) throw std::runtime_error("GamePlay: controls that do not take touches:" + covered);
}

} // namespace levelgen
