// What the build generated: the gameplay and loading scenes load and fill every field the game
// reads, and each vehicle template carries what the game looks up and the tuning of its figures.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content_test_support.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/render/world_look.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "game/content/content_scenes.hpp"
#include "game/gameplay/loading_scene.hpp"
#include "game/gameplay/main_script.hpp"
#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/generate.hpp"
#include "tools/levelgen/vehicle_builder.hpp"

using namespace engine;

namespace {

class Generated : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        synth::registerSynthClips();   // the scene's sounds, as the game makes them
        Resources::setRoot(SKYRAMP_CONTENT_OUT);
    }
    GameObject* loadScene(const std::string& name) {
        const std::string err = loadSceneFileInto(staging, std::string(SKYRAMP_CONTENT_OUT) + "/scenes/" + name + ".json");
        EXPECT_EQ(err, "");
        return staging.rootObjects().empty() ? nullptr : staging.rootObjects().front();
    }
};

// Reference fields that the run fills, not the scene.
const std::set<std::string> kFilledAtRun = {"Player", "Opponent", "PreviousCheckPoint", "CampPos", "CutsceneObj", "Obj",
                                            "StartingPosition", "instance"};

// Every reference (and list of references) of a record reachable from `cls` is set, except those the
// run fills; names the first that is not.
void expectFilled(const RecordInfo& rec, void* self, const std::string& path, std::vector<std::string>& empty) {
    for (const FieldInfo& f : rec.fields) {
        if (kFilledAtRun.count(f.name) || f.isProperty) continue;
        void* addr = f.access->address(self);
        const TypeDesc& t = *f.type;
        if (t.kind == Kind::Ref && !t.refGet(addr)) empty.push_back(path + f.name);
        if (t.kind == Kind::Asset && !t.assetGet(addr)) empty.push_back(path + f.name);
        if (t.kind == Kind::Record) expectFilled(*t.record(), addr, path + f.name + ".", empty);
        if (t.kind == Kind::List) {
            const size_t n = t.listSize(addr);
            const TypeDesc& e = *t.element();
            // Lists indexed by vehicle number are filled as vehicles are created.
            if (n == 0 && f.name != "AllPlayers" && f.name != "mainBodyOfCars") empty.push_back(path + f.name + " (empty)");
            if (f.name == "AllPlayers" || f.name == "mainBodyOfCars") continue;
            for (size_t i = 0; i < n; ++i) {
                void* at = t.listAt(addr, i);
                if (e.kind == Kind::Ref && !e.refGet(at)) empty.push_back(path + f.name + "[" + std::to_string(i) + "]");
                if (e.kind == Kind::Asset && !e.assetGet(at)) empty.push_back(path + f.name + "[" + std::to_string(i) + "]");
                if (e.kind == Kind::Record) expectFilled(*e.record(), at, path + f.name + "[" + std::to_string(i) + "].", empty);
            }
        }
    }
}

TEST_F(Generated, GamePlaySceneFillsEveryFieldOfTheController) {
    loadScene("GamePlay");
    game::MainScript* ms = nullptr;
    for (GameObject* g : staging.rootObjects())
        if ((ms = g->getComponent<game::MainScript>())) break;
    ASSERT_NE(ms, nullptr);
    std::vector<std::string> empty;
    expectFilled(*Reflection::of<game::MainScript>(), static_cast<Object*>(ms), "", empty);
    EXPECT_TRUE(empty.empty()) << empty.size() << " unset, first: " << empty.front();

    const levelgen::Catalogue cat = levelgen::readCatalogue(SKYRAMP_CONTENT_SRC);
    ASSERT_EQ(ms->GameThings.size(), 50u);
    for (int n = 0; n < 50; ++n) {
        EXPECT_EQ(ms->GameThings[size_t(n)].Time, cat.level(n)->time) << n;
        EXPECT_EQ(ms->GameThings[size_t(n)].RewardCash, cat.level(n)->reward) << n;
    }
    ASSERT_EQ(ms->multiLevelsIndex.size(), 20u);
    for (const auto& r : cat.races) EXPECT_EQ(ms->multiLevelsIndex[size_t(r.race)], r.track);
    EXPECT_EQ(ms->SkyBox_Unique.size(), 7u);
    EXPECT_EQ(ms->LevelCarSpecValues.size(), 6u);
    EXPECT_EQ(ms->CanvasObj.failGuid.size(), 3u);
    EXPECT_EQ(ms->CanvasObj.VehicleInput.size(), 3u);
    EXPECT_EQ(ms->MultiplayerCars.size(), 3u);
    EXPECT_GE(ms->LevelStartingAnimation.size(), 24u);
    EXPECT_GE(ms->AllPlayers.size(), 19u) << "super cars come as their number + 15";
    // The nitro button is NOSFillBar's grandparent, its second child carries the particles.
    Transform* nitro = ms->NOSFillBar->transform().parent()->parent();
    ASSERT_NE(nitro, nullptr);
    EXPECT_NE(nitro->gameObject().getComponent<Button>(), nullptr);
    ASSERT_GE(nitro->childCount(), 2);
    EXPECT_NE(nitro->child(1)->gameObject().getComponent<ParticleSystem>(), nullptr);
}

TEST_F(Generated, ButtonsAreThumbSized) {
    loadScene("GamePlay");
    int buttons = 0;
    for (GameObject* root : staging.rootObjects())
        root->visit([&](GameObject& g) {
            if (auto* b = g.getComponent<Button>()) {
                auto* rt = g.getComponent<RectTransform>();
                if (!rt || rt->anchorMin != rt->anchorMax) return false;   // stretched: as big as its parent
                ++buttons;
                EXPECT_GE(rt->sizeDelta.x, 96.0f) << g.path();
                EXPECT_GE(rt->sizeDelta.y, 96.0f) << g.path();
                (void)b;
            }
            return false;
        });
    EXPECT_GT(buttons, 20);
}

// The driving controls show drawn icons (never told apart by colour alone) that take no touches, and
// the speed shows on a dial that the speed bar's fill sweeps.
TEST_F(Generated, HudControlsShowIconsThatTakeNoTouches) {
    loadScene("GamePlay");
    auto find = [&](const std::string& name) -> GameObject* {
        GameObject* found = nullptr;
        for (GameObject* root : staging.rootObjects())
            root->visit([&](GameObject& g) {
                if (!found && g.name() == name && g.transform().parent() &&
                    g.transform().parent()->gameObject().name() == "GamePlayScreen")
                    found = &g;
                return found != nullptr;
            });
        return found;
    };
    for (const char* name : {"Left", "Right", "Gas", "Brake", "HandBrake", "NitroButton", "PauseButton", "Respawn", "RewardVideo"}) {
        GameObject* control = find(name);
        ASSERT_NE(control, nullptr) << name;
        Transform* icon = control->transform().find("Icon");
        ASSERT_NE(icon, nullptr) << name;
        auto* im = icon->gameObject().getComponent<Image>();
        ASSERT_NE(im, nullptr) << name;
        EXPECT_NE(im->sprite, nullptr) << name;
        EXPECT_FALSE(im->raycastTarget) << name << ": the icon would take the control's touches";
    }
    GameObject* speed = find("Speed");
    ASSERT_NE(speed, nullptr);
    auto* bar = speed->transform().find("SpeedBar")->gameObject().getComponent<Image>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type, ImageType::Filled);
    EXPECT_EQ(bar->fillMethod, FillMethod::Radial180);
    EXPECT_NE(bar->sprite, nullptr);
}

TEST_F(Generated, LoadingSceneHasItsBar) {
    loadScene("Loading");
    game::LoadingScene* ls = nullptr;
    for (GameObject* g : staging.rootObjects())
        if ((ls = g->getComponent<game::LoadingScene>())) break;
    if (!Reflection::find("LoadingScene")) GTEST_SKIP();
    ASSERT_NE(ls, nullptr);
    EXPECT_TRUE(ls->FillBar);
}

TEST_F(Generated, VehiclesCarryWhatTheGameLooksUp) {
    const levelgen::Catalogue cat = levelgen::readCatalogue(SKYRAMP_CONTENT_SRC);
    std::set<float> topSpeeds;
    for (const levelgen::VehicleDesc& v : cat.vehicles) {
        std::string err;
        GameObject* t = Resources::load(v.resourcePath(), err);
        ASSERT_NE(t, nullptr) << v.resourcePath() << ": " << err;
        EXPECT_EQ(t->tag(), v.kind == "vehicle" || v.kind == "super" ? "Player" : "Ai") << v.resourcePath();
        GameObject& model = t->transform().child(0)->gameObject();
        Transform* body = model.transform().find("CarMainBody");
        ASSERT_NE(body, nullptr) << v.resourcePath();
        EXPECT_NE(body->gameObject().getComponent<MeshRenderer>(), nullptr);
        for (const char* name : {"Trail", "NOSParticles", "boxPosition", "sphereCollider", "ThirdPersonView", "HoodView"})
            EXPECT_NE(t->transform().find(name), nullptr) << v.resourcePath() << " lacks " << name;
        EXPECT_NE(t->transform().find("Trail")->gameObject().getComponent<TrailRenderer>(), nullptr);
        EXPECT_NE(t->transform().find("NOSParticles")->gameObject().getComponent<ParticleSystem>(), nullptr);
        auto* vc = t->getComponent<VehicleController>();
        ASSERT_NE(vc, nullptr);
        EXPECT_NE(t->getComponent<Rigidbody>(), nullptr);
        const levelgen::VehicleTuning tune = levelgen::tuningFor(v);
        EXPECT_FLOAT_EQ(vc->maxspeed, tune.maxspeed) << v.resourcePath();
        // Torque through wheels of the vehicle's size (the player's are built at the crash rule's).
        const float k = t->transform().localScale().x;
        EXPECT_FLOAT_EQ(vc->engineTorque, tune.engineTorque * k) << v.resourcePath();
        EXPECT_EQ(vc->wheels.size(), 4u);
        for (const auto& w : vc->wheels) EXPECT_TRUE(w.visual) << v.resourcePath() << ": each wheel has its visual";
        // A soft shadow where the wheels touch the road (their lowest point at rest), as wide as the body.
        Transform* shadow = t->transform().find("ContactShadow");
        ASSERT_NE(shadow, nullptr) << v.resourcePath();
        auto* cs = shadow->gameObject().getComponent<ContactShadow>();
        ASSERT_NE(cs, nullptr) << v.resourcePath();
        const WheelSettings& w0 = vc->wheels[0];
        EXPECT_NEAR(shadow->localPosition().y * k, w0.position.y - vc->suspensionRestLength - w0.radius, 0.06f) << v.resourcePath();
        EXPECT_GT(cs->size.x, 1.5f);
        EXPECT_GT(cs->size.y, cs->size.x);
        if (v.kind == "vehicle") topSpeeds.insert(vc->maxspeed);
    }
    EXPECT_GE(topSpeeds.size(), 8u) << "the garage's vehicles differ";
    // Faster in the garage means faster on the road.
    levelgen::VehicleDesc slow, fast;
    slow.speed = 30;
    fast.speed = 80;
    slow.mass = fast.mass = 1500;
    EXPECT_LT(levelgen::tuningFor(slow).maxspeed, levelgen::tuningFor(fast).maxspeed);
}

// A crash brings the player's vehicle back at the crash rule's size; the templates are built at that
// size, wheels and all: each tyre is drawn where its physical wheel is and as big, so neither the
// first start nor a respawn shows wheels sticking out of the body.
TEST_F(Generated, PlayerVehiclesAreBuiltAtTheSizeACrashBringsThemBackAt) {
    const levelgen::Catalogue cat = levelgen::readCatalogue(SKYRAMP_CONTENT_SRC);
    int scaled = 0, whole = 0;
    for (const levelgen::VehicleDesc& v : cat.vehicles) {
        if (v.kind != "vehicle" && v.kind != "super") continue;
        std::string err;
        GameObject* t = Resources::load(v.resourcePath(), err);
        ASSERT_NE(t, nullptr) << v.resourcePath() << ": " << err;
        const float k = game::Vehicles::crashScale(v.number);
        EXPECT_FLOAT_EQ(t->transform().localScale().x, k) << v.resourcePath();
        (k < 1 ? scaled : whole)++;
        auto* vc = t->getComponent<VehicleController>();
        ASSERT_NE(vc, nullptr);
        for (const WheelSettings& w : vc->wheels) {
            ASSERT_TRUE(w.visual);
            // At rest the wheel hangs the suspension's length below its top.
            const Vec3 drawn = t->transform().rotation() * (w.visual->position() - t->transform().position());
            const Vec3 physical = w.position - Vec3(0, vc->suspensionRestLength, 0);
            EXPECT_LT(glm::length(drawn - physical), 0.02f) << v.resourcePath() << ": " << w.visual->gameObject().name();
            Transform* tyre = w.visual->find("Tyre");
            ASSERT_NE(tyre, nullptr);
            auto* mf = tyre->gameObject().getComponent<MeshFilter>();
            ASSERT_TRUE(mf && mf->mesh);
            EXPECT_NEAR(mf->mesh->bounds().max.x * tyre->lossyScale().x, w.radius, 0.02f)
                << v.resourcePath() << ": tyre and wheel differ in size";
        }
    }
    EXPECT_EQ(whole, 2) << "vehicles 3 and 4 keep their full size";
    EXPECT_GT(scaled, 10);
}

TEST_F(Generated, InstalledAndPackLevelsAreWhereTheGameLooks) {
    for (int m = 0; m < 5; ++m) {
        std::ifstream in(std::string(SKYRAMP_CONTENT_OUT) + "/levels-" + std::to_string(m) + ".json");
        ASSERT_TRUE(in) << m;
        const auto j = nlohmann::json::parse(in);
        for (const auto& l : j["levels"]) {
            const int n = l["number"];
            const bool installed = (n >= 20 && n <= 24) || n == 27;
            EXPECT_EQ(l["installed"].get<bool>(), installed) << n;
            if (installed) {
                std::string err;
                EXPECT_NE(Resources::load(l["resource"].get<std::string>(), err), nullptr) << n << ": " << err;
            } else {
                EXPECT_EQ(l["file"].get<std::string>().find("content-pack/" + std::to_string(n) + ".json") != std::string::npos, true) << n;
            }
        }
    }
}

// The scene calls of the components under `root` (event fields of their own), each as invoke() finds it.
size_t checkCallsUnder(GameObject& root, std::vector<std::string>& broken) {
    size_t calls = 0;
    root.visit([&](GameObject& g) {
        for (const auto& c : g.components()) {
            const ClassInfo* cls = Reflection::classOf(*c);
            if (!cls) continue;
            for (const FieldInfo* f : cls->allFields()) {
                if (f->type->kind != Kind::Event || !f->access->address(static_cast<Object*>(c.get()))) continue;
                const auto& e = *static_cast<const SceneEvent*>(f->access->address(static_cast<Object*>(c.get())));
                calls += e.calls.size();
                std::string err;
                if (!checkSceneEvent(e, err)) broken.push_back(g.path() + ": " + cls->name + "." + f->name + ": " + err);
            }
        }
        return false;
    });
    return calls;
}

// Every scene and prefab the build generated (and the hand-written scenes beside them) loads through
// the loader, which refuses a scene event calling an operation its target lacks; the pack's tracks
// are loaded by the per-level validation (content.level.*).
TEST_F(Generated, EveryFileOfTheContentFolderLoadsWithItsSceneEventsChecked) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(SKYRAMP_CONTENT_OUT))
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            entry.path().filename().string().rfind("levels-", 0) != 0)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    size_t scenes = 0, prefabs = 0, calls = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const bool scene = file.parent_path().filename() == "scenes";
        const SceneParseResult parsed = parseSceneFile(file.string());
        ASSERT_TRUE(parsed.data) << parsed.error;
        Scene into("check", false);
        std::string err;
        if (scene) err = buildScene(*parsed.data, into);
        else buildPrefab(*parsed.data, into, err);
        EXPECT_EQ(err, "");
        std::vector<std::string> broken;
        for (GameObject* root : into.rootObjects()) calls += checkCallsUnder(*root, broken);
        EXPECT_TRUE(broken.empty()) << broken.front();
        for (GameObject* g : std::vector<GameObject*>(into.rootObjects())) destroyImmediate(g);
        ++(scene ? scenes : prefabs);
    }
    EXPECT_GE(scenes, 3u) << "GamePlay, Loading, Demo";
    EXPECT_GE(prefabs, 20u) << "vehicles, props, installed levels";
    EXPECT_GT(calls, 50u) << "the gameplay scene's buttons";
}

// The generator reads each file back before installing it; a scene whose button calls a misspelled
// operation stops it with the loader's message.
TEST_F(Generated, TheGeneratorRefusesAFileWhoseButtonCallsAMisspelledOperation) {
    const std::string path = std::string(SKYRAMP_CONTENT_FIXTURES) + "/misspelled_button/MisspelledButton.json";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    std::string message;
    try {
        levelgen::loadBack(path, text.str(), true);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message, path + ": MisspelledButton/Panel/Play: Button.onClick: call 0: no operation \"setActve\" in GameObject");
    EXPECT_TRUE(staging.rootObjects().empty());
    EXPECT_TRUE(templateScene().rootObjects().empty());

    // The same file with the operation spelled right reads back.
    std::string fixed = text.str();
    fixed.replace(fixed.find("setActve"), 8, "setActive");
    EXPECT_NO_THROW(levelgen::loadBack(path, fixed, true));
}

TEST_F(Generated, GamePlaySceneRunsAndAVehicleDrivesInTheArena) {
    // Every generated scene is registered (screens added later only lengthen the list).
    const std::string registered = " " + game::registerContentScenes(SKYRAMP_CONTENT_OUT) + " ";
    for (const char* scene : {"Loading", "GamePlay", "Splash", "UserConsent", "MainMenu", "ModeSelection", "EnvSelection", "LevelSelection"})
        EXPECT_NE(registered.find(std::string(" ") + scene + " "), std::string::npos) << scene << " in" << registered;
    SceneManager::loadScene("GamePlay");
    for (int i = 0; i < 5; ++i) eng->step(1.0f / 60);
    ASSERT_EQ(SceneManager::activeSceneName(), "GamePlay");
    game::MainScript* ms = game::MainScript::Instance();
    ASSERT_NE(ms, nullptr);
    ms->AreenaEnv->setActive(true);   // what the set-up does in the free and derby modes
    std::string err;
    GameObject* tmpl = Resources::load("Vehicles/0", err);
    ASSERT_NE(tmpl, nullptr) << err;
    GameObject* car = instantiate(*tmpl, ms->FreemodeStartPos->position(), ms->FreemodeStartPos->rotation(), &ms->VehiclesParent->transform());
    auto* vc = car->getComponent<VehicleController>();
    const Vec3 from = car->transform().position();
    vc->holdInputs(1, 0, 0, 0);
    for (int i = 0; i < 150; ++i) eng->step(0.02f);
    const Vec3 to = car->transform().position();
    EXPECT_GT(to.y, -0.5f) << "on the arena floor";
    EXPECT_GT(glm::length(to - from), 15.0f) << "drove off";
    EXPECT_GT(car->transform().up().y, 0.8f) << "upright";
}

} // namespace
