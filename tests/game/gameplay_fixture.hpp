#pragma once
// The world a run lives in: the services' test world (temporary data and install folders, an
// in-memory store) with every module's types, the generated content as the installed game, and the
// run-long flags of the game back at their start-of-run values. `startRun` puts the player into
// "GamePlay" the way the menus would.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/register.hpp"
#include "engine/platform/register.hpp"
#include "engine/render/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/content/content_scenes.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/data_storage.hpp"
#include "game/register_types.hpp"
#include "tests/game/services/services_fixture.hpp"

namespace gptest {

using namespace engine;
using game::DataStorage;
using game::MainScript;

class GameplayTest : public gsvctest::GameServicesTest {
protected:
    void SetUp() override {
        GameServicesTest::SetUp();
        game::registerEngineAndGameTypes();
        synth::registerSynthClips();
        game::registerContentScenes(SKYRAMP_CONTENT_OUT);
        // The generated folder is the installed game: the extra-track pack and its key are there.
        ServiceConfig::setInstallDir(SKYRAMP_CONTENT_OUT);
        resetRunFlags();
    }

    static void resetRunFlags() {
        DataStorage::resetRunFields();
        Time::setTimeScale(1);
    }

    // The menus' choices, then "GamePlay" (directly, not through "Loading"). Mode introductions are
    // marked as seen unless `withIntro`.
    void startRun(int mode, int level, int vehicle, bool withIntro = false) {
        DataStorage::Current_Mode(mode);
        DataStorage::current_level(level);
        DataStorage::current_vehicle(vehicle);
        if (!withIntro)
            for (int m = 0; m < 5; ++m) PreferenceStore::current()->setInt("Mode" + std::to_string(m) + "CutScene", 1);
        SceneManager::loadScene("GamePlay");
        frames(2);
    }

    MainScript* ms() { return MainScript::Instance(); }
    // Game time: frames of 1/60 s (scaled) until `s` seconds of game time have passed.
    void gameSeconds(float s) {
        const float until = Time::time() + s;
        for (int i = 0; i < 100000 && Time::time() < until - 1e-4f; ++i) frames(1);
    }
};

} // namespace gptest

// ---- the in-run controls: a player vehicle, the nitro button and the gauge ----
#include <algorithm>

#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/track/is_nos_enabled_script.hpp"
#include "game/track/vehicle_speed.hpp"

namespace gptest {

// The run's vehicle; when the run has none yet, a bare car with the children the game switches
// ("Trail", "NOSParticles", "boxPosition") and the speed lines. Its nitro reserve stays where a
// test puts it.
inline GameObject* controlsPlayer(MainScript& ms) {
    GameObject* car = ms.Player.get();
    if (!car) {
        car = GameObject::create("TestCar");
        car->setTag("Player");
        GameObject::create("Trail", &car->transform())->setActive(false);
        GameObject::create("NOSParticles", &car->transform())->addComponent<ParticleSystem>()->playOnAwake = false;
        GameObject::create("boxPosition", &car->transform())->transform().setLocalPosition(Vec3(0, 0.4f, 16));
        car->addComponent<VehicleController>();
        car->addComponent<game::VehicleSpeed>();
        ms.Player = car;
        const size_t v = size_t(std::max(0, DataStorage::current_vehicle()));
        if (ms.AllPlayers.size() <= v) ms.AllPlayers.resize(v + 1);
        ms.AllPlayers[v] = car;
    }
    if (auto* vs = car->getComponent<game::VehicleSpeed>()) {
        if (!vs->speedLines) vs->speedLines = ms.SpeedEffect;
        game::VehicleSpeed::instance = vs;
    }
    if (auto* vc = car->getComponent<VehicleController>()) {
        vc->makeCurrent();
        vc->nitroDrainRate = vc->nitroRefillRate = 0;
    }
    return car;
}

// The nitro button's handler (added when the scene does not carry one yet).
inline game::isNOSEnabledScript* controlsNitro() {
    GameObject* button = game::isNOSEnabledScript::nitroButton();
    if (!button) return nullptr;
    auto* nos = button->getComponent<game::isNOSEnabledScript>();
    if (!nos) nos = button->addComponent<game::isNOSEnabledScript>();
    game::isNOSEnabledScript::instance = nos;
    return nos;
}

// The gauge at `fill`, whether the kit's dashboard or nothing fills it.
inline void setNitroGauge(MainScript& ms, float fill) {
    if (ms.NOSFillBar) ms.NOSFillBar->setFillAmount(fill);
    if (auto* vc = VehicleController::current()) vc->nitroReserve = fill;
}

// ---- helpers for the end of a run (appended) ----

// Screens of later work stand in as empty scenes, so a test can watch navigation reach them.
inline void registerStandInScenes(std::initializer_list<const char*> names) {
    for (const char* n : names) SceneManager::registerScene(n, [](Scene&) {});
}

// Whether a log line recorded since the last Log::clearRecent() contains `text`.
inline bool logged(const std::string& text) {
    for (const std::string& l : Log::recent())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

inline bool shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }

} // namespace gptest

// ---- level set-up and run start: analytics, the pack, the start sequence ----
#include <vector>

#include "engine/services/analytics.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace gptest {

class RunSetupTest : public GameplayTest {
protected:
    // The analytics wrapper answered, as the start-up leaves it.
    void readyAnalytics() {
        make<game::OstavoInitialization>("OstavoInitialization");
        ASSERT_TRUE(stepUntil([] { return game::OstavoInitialization::isReady(); }, 20));
    }
    // The extra-track pack of the generated content opened, as the menus require before a pack level.
    void openExtraTracks() {
        if (game::ConstantValues::AssetBundleLoaded) return;
        make<game::BundlesRetriever>("BundlesRetriever");
        ASSERT_TRUE(stepUntil([] { return game::ConstantValues::AssetBundleLoaded; }, 3000));
    }
    static std::vector<std::string> eventNames() {
        std::vector<std::string> out;
        for (const auto& r : Analytics::current().records()) out.push_back(r.name);
        return out;
    }
    static int eventCount(const std::string& name) {
        const auto names = eventNames();
        return int(std::count(names.begin(), names.end(), name));
    }
    static bool shown(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
};

} // namespace gptest
