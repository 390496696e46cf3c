#include "app/host/host.hpp"
#include "app/host/startup_timeline.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/platform/register.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/bootstrap.hpp"
#include "game/content/content_scenes.hpp"
#include "game/gameplay/register.hpp"
#include "game/register_types.hpp"

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/scene_file.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_screen.hpp"
#include "engine/vehicle/register.hpp"

#include "engine/services/ad_network.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/notifications.hpp"
#include "engine/services/service_config.hpp"

#ifndef SKYRAMP_CONTENT_DIR
#define SKYRAMP_CONTENT_DIR "content"
#endif

namespace app {

using namespace engine;

namespace {

volatile std::sig_atomic_t gTerminate = 0;

extern "C" void onTerminationSignal(int) { gTerminate = 1; }

// The game clock as automation reaches it: `{"cmd":"static","class":"Time","field":"timeScale","value":0}`
// freezes the game the way its own panels do.
struct TimeControls {
    static float timeScale() { return Time::timeScale(); }
    static void setTimeScale(float s) { Time::setTimeScale(s); }
    static float time() { return Time::time(); }
    static float unscaledTime() { return Time::unscaledTime(); }
    static void reflect(TypeInfo<TimeControls>& t) {
        t.staticProperty("timeScale", &timeScale, &setTimeScale)
            .staticProperty("time", &time)
            .staticProperty("unscaledTime", &unscaledTime);
    }
};

// Every module's types, then the game's: scene files name components of all of them.
void registerAllTypes() {
    game::registerEngineAndGameTypes();
    synth::registerSynthClips();   // the game's sounds by name, made on first use
    // Before the settings files are read, so a value of the wrong kind is refused there.
    game::defineBootstrapSettings();
    Reflection::registerClass<TimeControls>("Time");
    // A key bound to an on-screen button acts as a finger on it: down and up, and a click on release,
    // only while the button could be pressed (shown, enabled, interactable).
    VehicleInput::setButtonHook([](GameObject& target, bool down) {
        Button* b = target.getComponent<Button>();
        if (!b || !b->isActiveAndEnabled() || !b->isInteractable()) return;
        if (down) {
            b->onPointerDown.invoke();
        } else {
            b->onPointerUp.invoke();
            b->onClick.invoke();
        }
    });
}

// The demo scene's 3D part: a camera, a sun and a row of boxes in the accent colours behind the menu.
void dressDemo(Scene& scene) {
    GameObject* cam = GameObject::create("Main Camera", scene);
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition({0, 1.5f, -6});
    cam->transform().setLocalEulerAngles({8, 0, 0});
    auto* camera = cam->addComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0.13f, 0.2f, 0.38f, 1);

    GameObject* sun = GameObject::create("Sun", scene);
    sun->transform().setLocalEulerAngles({50, -30, 0});
    sun->addComponent<Light>()->type = LightType::Directional;

    GameObject* boxes = GameObject::create("Boxes", scene);
    const Color colours[] = {{0.98f, 0.45f, 0.12f}, {0.2f, 0.7f, 0.35f}, {0.25f, 0.55f, 0.95f}, {0.95f, 0.8f, 0.2f}};
    auto mesh = Mesh::box(Vec3(1));
    for (int i = 0; i < 4; ++i) {
        GameObject* box = GameObject::create("Box" + std::to_string(i + 1), &boxes->transform());
        box->transform().setLocalPosition({-3.0f + 2.0f * float(i), 0.5f, 2});
        box->transform().setLocalEulerAngles({0, 20.0f * float(i), 0});
        box->addComponent<MeshFilter>()->mesh = mesh;
        auto material = std::make_shared<Material>("Lit", "Demo box " + std::to_string(i + 1));
        material->setColor(colours[i]);
        box->addComponent<MeshRenderer>()->setSharedMaterial(material);
    }
}

} // namespace

GameHost::GameHost(HostOptions options) : options_(std::move(options)) {}

GameHost::~GameHost() {
    shutdown();
    // Objects go first (their onDestroy may still write progress), then the store commits and closes.
    engine_.reset();
    if (PreferenceStore::current() == prefs_.get()) PreferenceStore::setCurrent(nullptr);
    prefs_.reset();
}

void GameHost::installSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no SA_RESTART: a blocking read of commands returns so the loop can end
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A reader that went away shows as a failed write, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
}

bool GameHost::terminationRequested() { return gTerminate != 0; }

bool GameHost::applySettings(std::string& err) {
    Settings& s = Settings::current();
    s.define("content.root", Value(defaultContentRoot(SKYRAMP_CONTENT_DIR)), "folder of the installed scenes and prefabs");
    for (const auto& file : options_.settingsFiles)
        if (!s.loadFile(file, err)) {
            err = "--settings: " + err;
            return false;
        }
    for (const auto& kv : options_.overrides)
        if (!s.applyOverride(kv, err)) {
            err = "--set: " + err;
            return false;
        }
    return true;
}

void GameHost::registerScenes() {
    // "Loading", "GamePlay" and the resource root of the installed content.
    game::registerContentScenes(contentRoot_);
    // Until the menus exist there is a small scene to look at.
    const std::string demo = contentRoot_ + "/scenes/Demo.json";
    if (std::filesystem::exists(demo)) registerSceneFile("Demo", demo, dressDemo);
    game::registerBootstrapScene(options_.scene.empty() ? std::string(game::Scenes::kFirst) : options_.scene);
}

bool GameHost::start(std::string& err) { return start(err, {}); }

bool GameHost::start(std::string& err, const std::function<bool(std::string&)>& beforeFirstScene) {
    EngineConfig config;
    config.seed = options_.seed;
    engine_ = std::make_unique<Engine>(config);

    // Types first: modules declare their settings there, so the file's values are checked against them.
    registerAllTypes();
    startup::mark("types");
    if (!applySettings(err)) return false;
    contentRoot_ = Settings::current().getString("content.root", defaultContentRoot(SKYRAMP_CONTENT_DIR));
    Log::info("content: " + contentRoot_);

    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec || !std::filesystem::is_directory(options_.dataDir)) {
        err = "--data-dir: cannot use \"" + options_.dataDir + "\" as a folder" + (ec ? ": " + ec.message() : "");
        return false;
    }
    // The services keep their files (analytics log, delivered packs) beside the store; the pack and
    // its key ship in the content folder unless a setting says otherwise.
    ServiceConfig::setDataDir(options_.dataDir);
    if (Settings::current().getString("install.dir").empty()) ServiceConfig::setInstallDir(contentRoot_);
    prefs_ = PreferenceStore::openExclusive(std::filesystem::path(options_.dataDir) / "prefs.db", err);
    if (!prefs_) return false;
    PreferenceStore::setCurrent(prefs_.get());
    startup::mark("store");
    // One transaction per frame: the changes of a frame are saved whole or not at all.
    commitHook_ = engine_->addHook(Phase::EndOfFrame, [this] {
        if (prefs_) prefs_->commit();
    });

    // Only a service this run has used has records; asking must not start one.
    records_.add("analytics", [this] {
        const Analytics* a = engine_->findService<Analytics>();
        return a ? a->automationRecords() : Value::List{};
    });
    records_.add("ads", [this] {
        const AdNetwork* n = engine_->findService<AdNetwork>();
        return n ? n->automationRecords() : Value::List{};
    });
    records_.add("notifications", [] { return Notifications::current().automationRecords(); });
    // Notifications that fell due while the game was closed are delivered now.
    startServices();

    startup::mark("services");
    registerScenes();
    startup::mark("scenes");
    if (!options_.scene.empty() && !SceneManager::hasScene(options_.scene)) {
        err = "--scene: no scene \"" + options_.scene + "\"; known scenes:";
        for (const auto& n : SceneManager::sceneNames()) err += " " + n;
        return false;
    }

    if (beforeFirstScene && !beforeFirstScene(err)) return false;
    SceneManager::loadScene(game::Scenes::kBootstrap);
    // The bootstrap switches in at the end of the first frame and hands over in the second; play
    // both, so a run starts in its first scene.
    // The direct way in (debug.mode) hands over to "GamePlay" instead of the first scene.
    game::DirectEntry entry;
    std::string entryError;
    const bool direct = options_.scene.empty() && game::readDirectEntry(entry, entryError);
    const std::string next = direct ? std::string(game::Scenes::kGamePlay) : options_.scene.empty() ? std::string(game::Scenes::kFirst) : options_.scene;
    const std::string target = SceneManager::hasScene(next) ? next : std::string(game::Scenes::kBootstrap);
    for (int i = 0; i < 8 && (i < 2 || SceneManager::activeSceneName() != target); ++i) frame();
    startup::mark("first scene");
    // A direct run into a pack track waits for the pack in the bootstrap; that is not a stall.
    if (SceneManager::activeSceneName() != target && !(direct && SceneManager::activeSceneName() == game::Scenes::kBootstrap))
        Log::warning("start: still in \"" + SceneManager::activeSceneName() + "\", expected \"" + target + "\"");
    return true;
}

void GameHost::frame() {
    if (!engine_ || shutDown_) return;
    // Without a window the device's screen is the UI's screen (a resolution change included).
    auto& screen = engine_->service<UiScreen>();
    if (screen.width() != Device::screenWidth() || screen.height() != Device::screenHeight())
        screen.setSize(Device::screenWidth(), Device::screenHeight());
    engine_->step(options_.frameTime);
}

bool GameHost::shouldStop() const {
    return shutDown_ || terminationRequested() || (engine_ && engine_->quitRequested());
}

void GameHost::shutdown() {
    if (shutDown_ || !engine_) return;
    shutDown_ = true;
    engine_->quit();   // onApplicationQuit, Quit hooks, then EndOfFrame hooks (the commit)
    if (prefs_ && !prefs_->commit()) Log::error("the preference store could not be saved at quit");
}

int GameHost::runUntilStopped() {
    while (!shouldStop()) frame();
    shutdown();
    return 0;
}

} // namespace app
