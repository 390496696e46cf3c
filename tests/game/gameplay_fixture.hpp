#pragma once
// The world a run lives in: the services' test world (temporary data and install folders, an
// in-memory store) with every module's types, the generated content as the installed game, and the
// run-long flags of the game back at their start-of-run values. `startRun` puts the player into
// "GamePlay" the way the menus would.
#include <gtest/gtest.h>

#include <string>

#include "content/runtime/content_scenes.hpp"
#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/register.hpp"
#include "engine/platform/register.hpp"
#include "engine/render/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/bus_selection.hpp"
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
        registerPlatformTypes();
        registerAnimTypes();
        registerRenderTypes();
        registerAudioTypes();
        synth::registerSynthClips();
        registerPhysicsTypes();
        registerVehicleTypes();
        ServiceConfig::defineSettings();
        game::registerGameTypes();
        game::registerContentScenes(SKYRAMP_CONTENT_OUT);
        // The generated folder is the installed game: the extra-track pack and its key are there.
        ServiceConfig::setInstallDir(SKYRAMP_CONTENT_OUT);
        resetRunFlags();
    }

    static void resetRunFlags() {
        DataStorage::level_complete = DataStorage::PvP_level_complete = DataStorage::Level_Fail = false;
        DataStorage::IsPause = DataStorage::SurpriseLevel = DataStorage::MultiPlayerMode = false;
        DataStorage::EnemyWinn = false;
        DataStorage::sceneToBeLoadName.clear();
        game::BusSelection::VideoVehicle = game::BusSelection::MenuSelected = false;
        game::PVPModeLoading::OpponentIndex = 0;
        game::TimeSystem::time = game::TimeSystem::TotalTime = 0;
        game::TimeSystem::check = false;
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
