/*
 * Turns the content descriptions into the JSON files the game loads. Each track, vehicle, prop and
 * screen is built as live objects in a scene of its own, written out as text, read back through
 * the loader, stored, and cleared away before the next one. generateAll drives this in an order
 * that matters: levels and their manifests, then vehicles and props, then the scenes, which look
 * up those templates through the Resources root set in between. Manifests go straight to
 * writeIfChanged, with no read-back. A failure throws and ends the run, and the files stored
 * before it stay.
 */
#include "tools/levelgen/generate.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tools/levelgen/vocabulary.hpp"
#include "tools/levelgen/gameplay_scene.hpp"
#include "tools/levelgen/garage_scenes.hpp"
#include "tools/levelgen/menu_scenes.hpp"
#include "tools/levelgen/mode_selection_scene.hpp"
#include "tools/levelgen/selection_scenes.hpp"
#include "tools/levelgen/vehicle_builder.hpp"

namespace levelgen {

namespace fs = std::filesystem;
using namespace engine;

// Compares bytes with the file already there, both streams in binary mode so that line endings are
// not translated on the way. New text goes to path + ".tmp" and is then renamed over the target,
// so when opening or writing reports a failure the old file is still in place.
void writeIfChanged(const std::string& path, const std::string& text) {
    std::error_code ec;
    // The error code keeps this call from throwing. A folder that could not be made shows up
    // below, when the temporary file does not open.
    fs::create_directories(fs::path(path).parent_path(), ec);
    {
        // The block closes this reader before the rename, because Windows can refuse to replace a
        // file that is still open.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str() == text) return;
        }
    }
    const std::string tmp = path + ".tmp";
    {
        // Leaving the block flushes and closes the stream, so the rename moves a closed file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(path + ": cannot write");
        out << text;
        if (!out) throw std::runtime_error(path + ": write failed");
    }
    fs::rename(tmp, path, ec);
    if (ec) throw std::runtime_error(path + ": " + ec.message());
}

// raceTrack follows the catalogue's list and not the mode, while startUnderFirstChild is set for
// mode 0 alone.
BuildOptions buildOptionsFor(const Catalogue& c, const LevelDesc& l) {
    BuildOptions o;
    o.raceTrack = c.isRaceTrack(l.number);
    o.startUnderFirstChild = l.mode == 0;
    return o;
}

// Lists the levels in the order given. The race table goes in whole, whichever levels are passed,
// so it is repeated in each mode's manifest. The library's default object keeps its keys sorted,
// so equal input gives equal text and writeIfChanged can leave the file alone.
std::string manifestText(const std::vector<LevelInfo>& levels, const Catalogue& c) {
    using nlohmann::json;
    auto vec = [](const Vec3& v) { return json::array({v.x, v.y, v.z}); };
    json out;
    // An explicit array, since a default json value is null: a mode without levels is written as
    // [] and not as null.
    json list = json::array();
    for (const LevelInfo& l : levels) {
        json j;
        j["number"] = l.number;
        j["mode"] = l.mode;
        j["look"] = l.look;
        j["name"] = l.name;
        j["resource"] = l.resourcePath;
        j["installed"] = l.installed;
        j["file"] = l.file;
        j["raceTrack"] = l.raceTrack;
        j["startUnderFirstChild"] = l.startUnderFirstChild;
        j["time"] = l.time;
        j["reward"] = l.reward;
        // Rounded to a whole number, so 412.6 is stored as 413.0.
        j["length"] = std::round(l.length);
        j["start"] = vec(l.start);
        j["startYaw"] = l.startYaw;
        j["finish"] = vec(l.finish);
        j["source"] = l.loc.str();
        json jumps = json::array();
        for (const JumpInfo& ji : l.jumps)
            jumps.push_back({{"takeoff", vec(ji.takeoff)}, {"landing", vec(ji.landing)}, {"yaw", ji.yaw},
                             {"speed", ji.speedKmh}, {"final", ji.final}, {"source", ji.loc.str()}});
        j["jumps"] = jumps;
        list.push_back(j);
    }
    out["levels"] = list;
    json races = json::array();
    for (const RaceEntry& r : c.races) races.push_back({{"race", r.race}, {"track", r.track}});
    out["races"] = races;
    return out.dump(1) + "\n";
}

namespace {

void clearScene(Scene& scene) {
    // The roots are held in a vector of their own, so the loop does not walk the scene's list
    // while objects are being destroyed.
    const std::vector<GameObject*> roots = scene.rootObjects();
    for (GameObject* g : roots) destroyImmediate(g);
}

} // namespace

// Fails in two stages: text that does not parse throws before there is a scene, and a build error
// is kept in err until the scratch scene has been emptied.
void loadBack(const std::string& path, const std::string& text, bool prefab) {
    const SceneParseResult parsed = parseSceneText(text, path);
    if (!parsed.data) throw std::runtime_error(parsed.error);
    Scene scratch("Load back", false);
    std::string err;
    // The two builders report differently: buildPrefab fills err, buildScene returns the message.
    // Empty means success in both cases.
    if (prefab) buildPrefab(*parsed.data, scratch, err);
    else err = buildScene(*parsed.data, scratch);
    clearScene(scratch);
    if (!err.empty()) throw std::runtime_error(err);
}

namespace {

// Writes a generated file once it reads back as the game will read it, so a file the game would
// refuse stops the build with the loader's message and is never installed.
void writeChecked(const std::string& path, const std::string& text, bool prefab) {
    loadBack(path, text, prefab);
    writeIfChanged(path, text);
}

// The crates the controller hands out on the first levels: the same build as the track's crates,
// in three sizes.
GameObject* woodBoxProp(int variant, Scene& scene) {
    std::string err;
    auto box = std::dynamic_pointer_cast<Mesh>(Assets::resolve("Meshes/box", Mesh::kAssetType, err));
    auto wood = std::dynamic_pointer_cast<Material>(Assets::resolve("Materials/Wood", Material::kAssetType, err));
    // Variants 0, 1 and 2 give edges of 1.4, 1.7 and 2.0.
    const float s = 1.4f + 0.3f * float(variant);
    GameObject* root = GameObject::create("woodBox", scene);
    root->setTag("woodBox");
    auto* bc = root->addComponent<BoxCollider>();
    // The root's trigger reaches 0.1 past the crate on each side, so it is touched before the
    // inner trigger on Planks.
    bc->setSize(Vec3(s + 0.2f));
    bc->setIsTrigger(true);
    attachItem(*root, "woodBox", {{"AutoDestroyScript", "enabled", Value(false)}, {"AutoDestroyScript", "timeToDestroy", Value(3.0)}});
    GameObject* planks = GameObject::create("Planks", &root->transform());
    auto* pc = planks->addComponent<BoxCollider>();
    pc->setSize(Vec3(s));
    pc->setIsTrigger(true);
    for (int k = 0; k < 4; ++k) {
        GameObject* p = GameObject::create("Plank", &planks->transform());
        // Four slabs at a pitch of a quarter of the edge, each 0.22 of it high, which leaves thin
        // gaps. For s = 2 the centres lie at -0.75, -0.25, 0.25 and 0.75, with slabs 0.44 high and
        // gaps of 0.06.
        p->transform().setLocalPosition(Vec3(0, -s * 0.375f + s * 0.25f * float(k), 0));
        p->transform().setLocalScale(Vec3(s, s * 0.22f, s));
        p->addComponent<MeshFilter>()->mesh = box;
        p->addComponent<MeshRenderer>()->setSharedMaterial(wood);
    }
    // The same crate in one piece, filling the space of the four planks as their sibling under the
    // root.
    GameObject* whole = GameObject::create("Whole", &root->transform());
    whole->transform().setLocalScale(Vec3(s));
    whole->addComponent<MeshFilter>()->mesh = box;
    whole->addComponent<MeshRenderer>()->setSharedMaterial(wood);
    return root;
}

} // namespace

// The mode option filters levels and manifests and nothing else. Vehicles, props and scenes depend
// on shared alone, so a run for a single mode still writes them unless shared is off.
std::vector<LevelInfo> generateAll(const GenerateOptions& o) {
    const Catalogue cat = readCatalogue(o.contentDir);
    std::vector<LevelInfo> infos;

    for (const LevelDesc& l : cat.levels) {
        if (o.mode >= 0 && l.mode != o.mode) continue;
        Scene scene("Level " + std::to_string(l.number), false);
        LevelInfo info;
        GameObject* root = buildLevel(l, buildOptionsFor(cat, l), scene, info);
        const std::string text = writePrefabText(*root);
        const std::string path = info.installed ? (fs::path(o.outDir) / (info.resourcePath + ".json")).string()
                                                : (fs::path(o.packDir) / (std::to_string(l.number) + ".json")).string();
        writeChecked(path, text, true);
        // Stored relative to outDir with forward slashes. With outDir "build/content" and packDir
        // "build/packs", level 12 in the packs becomes "../packs/12.json".
        info.file = fs::relative(path, o.outDir).generic_string();
        clearScene(scene);
        infos.push_back(std::move(info));
    }

    // A run for one mode replaces that mode's manifest and leaves the other four alone. With a
    // negative mode all five are written, even those with no levels.
    if (o.mode >= 0 && o.mode < 5) writeIfChanged((fs::path(o.outDir) / ("levels-" + std::to_string(o.mode) + ".json")).string(), manifestText(infos, cat));
    if (o.mode < 0)
        for (int m = 0; m < 5; ++m) {
            std::vector<LevelInfo> part;
            for (const LevelInfo& l : infos)
                if (l.mode == m) part.push_back(l);
            writeIfChanged((fs::path(o.outDir) / ("levels-" + std::to_string(m) + ".json")).string(), manifestText(part, cat));
        }
    if (!o.shared) return infos;

    for (const VehicleDesc& v : cat.vehicles) {
        Scene scene("Vehicle", false);
        GameObject* root = buildVehicle(v, scene);
        // Other kinds are written just as buildVehicle made them, without track equipment or
        // garage dress.
        if (v.kind == "vehicle" || v.kind == "super") {
            equipForTrack(*root);
            dressVehicle(*root, v);   // the garage's tyres and stickers ride along
        }
        writeChecked((fs::path(o.outDir) / (v.resourcePath() + ".json")).string(), writePrefabText(*root), true);
        clearScene(scene);
    }
    for (int i = 0; i < 3; ++i) {
        Scene scene("Prop", false);
        GameObject* root = woodBoxProp(i, scene);
        writeChecked((fs::path(o.outDir) / ("Props/woodBox" + std::to_string(i) + ".json")).string(), writePrefabText(*root), true);
        clearScene(scene);
    }
    // The scene refers to the templates just written.
    Resources::setRoot(o.outDir);

    {
        Scene scene("GamePlay", false);
        const std::string arenaPath = (fs::path(o.contentDir) / "arena" / "arena.tbl").string();
        std::ifstream in(arenaPath, std::ios::binary);
        if (!in) throw DescriptionError(SourceLoc{arenaPath, 0}, "cannot read the file");
        std::stringstream ss;
        ss << in.rdbuf();
        buildGameplayScene(cat, parseArena(ss.str(), arenaPath), scene);
        writeChecked((fs::path(o.outDir) / "scenes" / "GamePlay.json").string(), writeSceneText(scene), false);
        clearScene(scene);
    }
    {
        Scene scene("Loading", false);
        buildLoadingScene(scene);
        writeChecked((fs::path(o.outDir) / "scenes" / "Loading.json").string(), writeSceneText(scene), false);
        clearScene(scene);
    }
    // The screens before a run.
    for (const auto& [name, build] : {std::pair{"Splash", &buildSplashScene}, std::pair{"UserConsent", &buildUserConsentScene},
                                      std::pair{"MainMenu", &buildMainMenuScene},
                                      std::pair{"ModeSelection", &buildModeSelectionScene}, std::pair{"EnvSelection", &buildEnvSelectionScene},
                                      std::pair{"LevelSelection", &buildLevelSelectionScene}, std::pair{"Selection", &buildSelectionScene},
                                      std::pair{"SuperSelection", &buildSuperSelectionScene}}) {
        Scene scene(name, false);
        // Every builder in the table has the same signature, which the braced list needs to deduce
        // one element type. The loading scene takes no catalogue and is therefore built on its own
        // above.
        build(cat, scene);
        writeChecked((fs::path(o.outDir) / "scenes" / (std::string(name) + ".json")).string(), writeSceneText(scene), false);
        clearScene(scene);
    }
    return infos;
}

} // namespace levelgen
