/*
 * Plays the derby, free and race modes with a bot at the wheel and judges each run by the state
 * the game leaves behind. runModeChecks turns the arguments into a list of runs. Each run builds a
 * RunWorld, starts the gameplay scene through startRun, steps frames until a result or a time
 * limit, and fills a ModeRun whose errors decide between pass and fail. Results are read from
 * static DataStorage fields and from live scene objects, so the runs go one after another and the
 * RunWorld has to outlive those reads. The finish and parking bay helpers stand apart from this
 * and serve a caller that does its own stepping.
 */
#include "tools/levelgen/check_modes.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/services/service_config.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/content/bot.hpp"
#include "game/content/content_scenes.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/parking_controller.hpp"
#include "game/progress/data_storage.hpp"
#include "game/register_types.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"

namespace levelgen {

using namespace engine;
using game::DataStorage;

// The loop over the names is the outer one, so a Finish anywhere among the children wins over a
// ParkingBay listed before it. Just the direct children are searched, not deeper levels of the
// tree.
GameObject* levelEnd(const GameObject& level) {
    for (const char* name : {"Finish", "ParkingBay"})
        for (Transform* t : level.transform().children())
            if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

// Goes by the component and not by the name levelEnd matched: an object called ParkingBay without
// a ParkingController does not count.
bool isParkingBay(const GameObject& end) { return end.getComponent<game::ParkingController>() != nullptr; }

// Call it once per simulation step with that step's dt, since the time stood still adds up across
// calls. A call that finds the vehicle outside or moving sets the sum back to zero, so three
// separate seconds do not make a parked vehicle. If the collider or the rigidbody is missing, it
// answers false and leaves the sum as it was.
bool ParkingWatch::poll(const GameObject& car, float dt) {
    const BoxCollider* box = bay_.getComponent<BoxCollider>();
    const Rigidbody* rb = car.getComponent<Rigidbody>();
    if (!box || !rb) return false;
    // The car's centre in the bay's frame, against the box (scaled by the bay's transform).
    const Vec3 local = bay_.transform().inverseTransformPoint(rb->position()) - box->center();
    // The half extents need no scaling because local is already in the bay's frame. With a box of
    // size 4 x 2 x 6, the car's centre may be 2 off in x, 3 off in z and, with the extra 1.0 of
    // height, 1 + 1 = 2 off in y.
    const Vec3 half = box->size() * 0.5f;
    const bool inside = std::abs(local.x) <= half.x && std::abs(local.y) <= half.y + 1.0f && std::abs(local.z) <= half.z;
    const Vec3 v = rb->velocity();
    still_ = inside && glm::dot(v, v) < game::ParkingController::kStillSpeedSq ? still_ + dt : 0;
    return still_ > 3.0f;
}

namespace {

// Written by runModeChecks before each run and read by the RunWorld constructor. While it is
// empty, the constructor leaves the random generator as it is.
std::optional<uint32_t> runSeed;   // --seed: the game's random draws from this seed

// A world for one run: an engine, an in-memory store, the game's types and scenes from the content
// folder, the folder as the installed game, a throwaway data folder.
class RunWorld {
public:
    // The current store, run fields and time scale are static state that outlives a RunWorld, so
    // they are set anew here. Without that, a run would start from whatever the one before it left
    // behind.
    explicit RunWorld(const std::string& contentDir) {
        std::random_device rd;
        // The random suffix keeps checks running side by side out of each other's folder, which
        // matters because the destructor deletes the folder whole.
        data_ = std::filesystem::temp_directory_path() / ("skyramp-modecheck-" + std::to_string(rd()));
        std::filesystem::create_directories(data_);
        engine_ = std::make_unique<Engine>();
        ServiceConfig::setDataDir(data_.string());
        ServiceConfig::setInstallDir(contentDir);
        store_ = PreferenceStore::openInMemory();
        PreferenceStore::setCurrent(store_.get());
        game::registerEngineAndGameTypes();
        game::registerContentScenes(contentDir);
        DataStorage::resetRunFields();
        Time::setTimeScale(1);
        if (runSeed) Random::seed(*runSeed);
        for (int m = 0; m < 5; ++m) store_->setInt("Mode" + std::to_string(m) + "CutScene", 1);
    }
    // The order counts: the engine goes while the store is still alive, then the current-store
    // pointer is cleared, and the store is freed last so that pointer does not dangle. Passing an
    // error_code makes remove_all report a file it cannot delete instead of throwing out of a
    // destructor.
    ~RunWorld() {
        engine_.reset();
        PreferenceStore::setCurrent(nullptr);
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    // The fixed step of a sixtieth of a second makes a run independent of the machine's speed. The
    // trace counters rely on it when they divide ticks by 60 to get seconds.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) Engine::current().step(1.0f / 60);
    }
    // Game seconds, or until `done` holds.
    template <class F>
    float runUntil(float seconds, F done) {
        // The condition is asked before every step, the first included, so one that already holds
        // returns 0 without running a frame. Callers use this once-a-frame call to trace and to
        // record values as well. The result is the time spent and does not say why the loop ended,
        // so callers test their condition again.
        const float from = Time::time();
        while (Time::time() - from < seconds && !done()) step(1);
        return Time::time() - from;
    }
    bool openPack() {
        // The retriever lives across scenes; it starts in a scene of its own before the run's.
        SceneManager::registerScene("PackOpening", [](Scene&) {});
        SceneManager::loadScene("PackOpening");
        step(1);
        GameObject::create("BundlesRetriever")->addComponent<game::BundlesRetriever>();
        // The delivery reads and checks the pack on a worker: wait in wall-clock time, not frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Frames go on during the wait so the game can take in what the worker delivers, and the
        // short sleep leaves the processor to that worker instead of spinning.
        while (!game::ConstantValues::AssetBundleLoaded && std::chrono::steady_clock::now() < until) {
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return game::ConstantValues::AssetBundleLoaded;
    }
    // The gameplay scene up to the hand-over of the controls, then the bot at the wheel.
    std::string startRun(int mode, int level) {
        // An empty string means success and anything else is the reason for failure, startBot's
        // answer included; callers test it with empty(). Mode, level and vehicle are stored before
        // the scene is loaded, so they are in place when its scripts start.
        DataStorage::Current_Mode(mode);
        DataStorage::current_level(level);
        DataStorage::current_vehicle(0);
        SceneManager::loadScene("GamePlay");
        step(3);
        game::MainScript* ms = game::MainScript::Instance();
        if (!ms) return "the gameplay scene has no controller";
        ms->StartGameNow();
        runUntil(12.0f, [ms] { return ms->isGameStarted; });
        if (!ms->isGameStarted) return "the controls were never handed over";
        if (!ms->Player) return "no player vehicle";
        return game::startBot(*ms->Player);
    }

private:
    std::filesystem::path data_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PreferenceStore> store_;
};

} // namespace

ModeRun checkDerbyRun(const std::string& contentDir, int level) {
    ModeRun out;
    RunWorld w(contentDir);
    // The comma expression adds the error and then yields out, which makes the early exit a single
    // statement. The other checks use the same form.
    if (std::string why = w.startRun(game::Mode::Derby, level); !why.empty()) return out.errors.push_back(why), out;
    auto* mgr = game::DerbiModeLvlManager::Instance();
    // LEVELCHECK_TRACE=1 prints the fight ten times a second: the player's health and shield, where
    // the bot heads, and each opponent's health and distance.
    const bool trace = std::getenv("LEVELCHECK_TRACE") != nullptr;
    game::MainScript* ms = game::MainScript::Instance();
    int tick = 0;
    float lastHealth = DataStorage::PlayerHealth;
    out.seconds = w.runUntil(180.0f, [&] {
        // The tick is counted in the left half of the "or", so it advances on each frame whether
        // or not the health changed. A changed health prints at once, between the regular lines,
        // which is why updating lastHealth inside this block is enough.
        if (trace && mgr && ms && ms->Player && (++tick % 6 == 0 || DataStorage::PlayerHealth != lastHealth)) {
            const Vec3 p = ms->Player->transform().position();
            auto* vc = ms->Player->getComponent<VehicleController>();
            std::string line;
            char b[160];
            std::snprintf(b, sizeof b, "t=%5.1f health %.2f%s%s at (%.0f %.0f) %3.0f km/h", tick / 60.0f, DataStorage::PlayerHealth,
                          mgr->SheildActive ? " SHIELD" : "", DataStorage::PlayerHealth != lastHealth ? " HIT" : "", p.x, p.z, vc ? vc->speed() : 0.0f);
            line = b;
            if (Transform* aim = mgr->BotRoute && mgr->BotRoute->count() ? mgr->BotRoute->waypoint(0) : nullptr) {
                std::snprintf(b, sizeof b, " aim (%.0f %.0f)", aim->position().x, aim->position().z);
                line += b;
            }
            for (const auto& sh : mgr->Sheilds)
                if (sh && sh->activeInHierarchy()) {
                    std::snprintf(b, sizeof b, " shield (%.0f %.0f)", sh->transform().position().x, sh->transform().position().z);
                    line += b;
                }
            for (const auto& g : mgr->AiCars)
                if (g && g->activeInHierarchy())
                    if (auto* h = g->getComponent<game::DerbiCollisionDetection>()) {
                        std::snprintf(b, sizeof b, " | %s %.2f %.0f m", g->name().c_str(), h->EnemyHealth, glm::length(g->transform().position() - p));
                        line += b;
                    }
            std::fprintf(stderr, "%s\n", line.c_str());
            lastHealth = DataStorage::PlayerHealth;
        }
        // Either flag ends the fight. Which one it was, or whether the 180 s ran out with neither
        // set, is sorted out after the loop.
        return DataStorage::level_complete || DataStorage::Level_Fail;
    });
    // -1 stands for a missing manager, so it cannot be mistaken for 0, which means that every
    // opponent is out.
    const int left = mgr ? mgr->liveOpponents() : -1;
    char b[128];
    std::snprintf(b, sizeof b, "%.1f s, health %.2f, %d opponent(s) left", out.seconds, DataStorage::PlayerHealth, left);
    out.summary = b;
    if (mgr && left > 0)
        for (const auto& g : mgr->AiCars)
            if (g && g->activeInHierarchy()) {
                char c[160];
                const Vec3 p = g->transform().position();
                // The y part of the car's own up axis tells how it lies: 1 is upright, 0 on its
                // side, -1 on its roof. It helps to tell an overturned opponent from one the bot
                // did not get to.
                const Vec3 up = g->transform().rotation() * Vec3(0, 1, 0);
                std::snprintf(c, sizeof c, "; %s at (%.0f %.1f %.0f), up %.2f", g->name().c_str(), p.x, p.y, p.z, up.y);
                out.summary += c;
            }
    if (DataStorage::Level_Fail) out.errors.push_back("the bot was beaten (" + out.summary + ")");
    else if (!DataStorage::level_complete) out.errors.push_back("the bot did not wreck every opponent in 180 s (" + out.summary + ")");
    return out;
}

ModeRun checkFreeRun(const std::string& contentDir) {
    ModeRun out;
    RunWorld w(contentDir);
    if (std::string why = w.startRun(game::Mode::Free, 0); !why.empty()) return out.errors.push_back(why), out;
    auto* fm = game::FreemodeManager::Instance();
    if (!fm) return out.errors.push_back("free mode has no FreemodeManager"), out;
    // One gem is enough, so the run stops at the first and the 110 s are just the limit. The count
    // is looked at again below because the returned time alone does not show success.
    out.seconds = w.runUntil(110.0f, [fm] { return fm->Gems_Acquired >= 1; });
    out.summary = std::to_string(fm->Gems_Acquired) + " gem(s) in " + std::to_string(int(out.seconds)) + " s";
    if (fm->Gems_Acquired < 1) out.errors.push_back("the bot collected no gem before the first ad break");
    return out;
}

ModeRun checkRaceRun(const std::string& contentDir, int race) {
    // A clean run must win clearly: by this much, at the opponent's own pace.
    constexpr float kRaceMargin = 1.5f;
    ModeRun out;
    RunWorld w(contentDir);
    if (!w.openPack()) {
        std::string why;
        // Each match overwrites the one before, so the last log entry that mentions the pack is
        // reported. With no match, the error stands without a reason.
        for (const std::string& l : Log::recent())
            if (l.find("pack") != std::string::npos) why = l;
        return out.errors.push_back("the track pack did not open" + (why.empty() ? std::string() : ": " + why)), out;
    }
    // These are set after the RunWorld is built, because its constructor calls resetRunFields, and
    // before startRun loads the scene. The race number travels in current_MultiLVl, while the
    // level handed to startRun stays 0.
    DataStorage::MultiPlayerMode = true;
    DataStorage::current_MultiLVl(race);
    DataStorage::OpponentName = "Sophia";
    if (std::string why = w.startRun(game::Mode::Pvp, 0); !why.empty()) return out.errors.push_back(why), out;
    game::MainScript* ms = game::MainScript::Instance();
    const Ref<GameObject> screen = ms->CanvasObj.MultiPlayerCompScreen;
    // LEVELCHECK_TRACE=1 prints both cars twice a second (LEVELCHECK_TRACE=fine: ten times): where
    // each is, its speed and the pace asked of it, the waypoint it drives to, what lies under it.
    const char* traceEnv = std::getenv("LEVELCHECK_TRACE");
    const bool trace = traceEnv != nullptr;
    const int every = trace && std::string(traceEnv) == "fine" ? 6 : 30;
    int tick = 0;
    // Missing parts print as placeholders so the trace goes on: "-" for no car or no ground within
    // 4 m, 0 for a speed, -1 for the waypoint.
    auto carLine = [](GameObject* car) {
        if (!car) return std::string("-");
        const Vec3 p = car->transform().position();
        auto* vc = car->getComponent<VehicleController>();
        auto* ai = car->getComponent<AIDriver>();
        std::string under = "-";
        RaycastHit hit;
        // From under the car's own colliders down to the road.
        if (Physics::raycast(p - Vec3(0, 0.3f, 0), Vec3(0, -1, 0), 4.0f, hit, Physics::kDefaultRaycastLayers, TriggerQuery::Ignore) && hit.collider)
            under = hit.collider->gameObject().name();
        char b[200];
        std::snprintf(b, sizeof b, "(%.0f %.0f %.0f) %3.0f/%3.0f km/h wp %d on %s", p.x, p.y, p.z, vc ? vc->speed() : 0.0f, ai ? ai->targetSpeed : 0.0f,
                      ai ? ai->currentWaypoint : -1, under.c_str());
        return std::string(b);
    };
    // Who is how far along the route when the race is decided: the moment the opponent crosses
    // the line, or the one the player's crossing stops it.
    auto along = [](GameObject* car) {
        // Gives the distance from the first waypoint in metres, measured along the straight lines
        // between waypoints. A car without a driver, or with fewer than two waypoints, counts as
        // being at 0.
        auto* ai = car ? car->getComponent<AIDriver>() : nullptr;
        const std::vector<Transform*> wps = ai ? ai->waypoints() : std::vector<Transform*>{};
        if (wps.size() < 2) return 0.0f;
        const Vec3 p = car->transform().position();
        // Segment i runs from waypoint i - 1 to waypoint i, so there is no segment 0 and the index
        // is held to 1 or more. With k = 5, the search below covers segments 3 to 6.
        const int k = std::clamp(ai->currentWaypoint, 1, int(wps.size()) - 1);
        float best = 1e30f, at = 0, run = 0;
        for (int i = 1; i < int(wps.size()); ++i) {
            const Vec3 a = wps[size_t(i - 1)]->position(), b = wps[size_t(i)]->position();
            const float len = glm::length(b - a);
            // Near the waypoint it drives to: a spiral passes over itself.
            if (i >= k - 2 && i <= k + 1 && len > 1e-3f) {
                // Projects the car onto the segment and keeps the nearest hit. With waypoints at
                // 0, 100 and 200 m on a line and the car at 150 m, segment 1 gives u = 1 and d =
                // 50, then segment 2 gives u = 0.5 and d = 0, so the result is 100 + 0.5 * 100 =
                // 150.
                const float u = std::clamp(glm::dot(p - a, b - a) / (len * len), 0.0f, 1.0f);
                const float d = glm::length(p - (a + (b - a) * u));
                if (d < best) best = d, at = run + u * len;
            }
            // Segments outside the window add their length too; otherwise the distance would not
            // count from the start of the route.
            run += len;
        }
        return at;
    };
    // -1 means not recorded yet. The function above returns no negative distance, so the first
    // decided frame fills these in and later frames leave them alone.
    float botAt = -1, opponentAt = -1, decidedAt = 0;
    auto* opponentVc = ms->Opponent ? ms->Opponent->getComponent<VehicleController>() : nullptr;
    out.seconds = w.runUntil(300.0f, [&] {
        if (trace && ++tick % every == 0 && ms->Player && ms->Opponent)
            std::fprintf(stderr, "t=%5.1f bot %s  opponent %s\n", tick / 60.0f, carLine(ms->Player.get()).c_str(), carLine(ms->Opponent.get()).c_str());
        // The opponent's disabled controller also counts as a decision, so the positions are taken
        // at that moment and not when the result screen appears, by which time the player's car
        // may have moved on.
        const bool decided = DataStorage::EnemyWinn || (opponentVc && !opponentVc->enabled());
        if (decided && botAt < 0) {
            botAt = along(ms->Player.get());
            opponentAt = along(ms->Opponent.get());
            // Held to at least 1 s because it becomes a divisor when the margin is worked out.
            decidedAt = std::max(Time::timeSinceLevelLoad(), 1.0f);
        }
        return DataStorage::EnemyWinn || (screen && screen->activeInHierarchy());
    });
    // The result screen alone does not prove a win: it counts for the bot just when EnemyWinn is
    // unset.
    const bool botWon = !DataStorage::EnemyWinn && screen && screen->activeInHierarchy();
    out.summary = std::string(DataStorage::EnemyWinn ? "the opponent" : botWon ? "the bot" : "nobody") + " first, " + std::to_string(int(out.seconds)) + " s";
    // Stays 0 when no decision was recorded, and a win by the bot is then reported as too close.
    float margin = 0;
    if (botAt >= 0) {
        // The one behind at its own average speed so far.
        const float gap = std::fabs(botAt - opponentAt), behind = std::min(botAt, opponentAt);
        // Turns metres into seconds. If the one behind has covered 900 m in 60 s, it does 15 m/s,
        // so a gap of 30 m is 2.0 s and passes, while 20 m is 1.33 s and falls short of
        // kRaceMargin. A car still at 0 has no speed to divide by and gives 0.
        margin = behind > 0 ? gap / (behind / decidedAt) : 0;
        char b[96];
        std::snprintf(b, sizeof b, ", %s %.0f m (%.1f s) behind", botWon ? "the opponent" : "the bot", gap, margin);
        out.summary += b;
    }
    if (DataStorage::EnemyWinn) out.errors.push_back("the opponent beat the bot (" + out.summary + ")");
    else if (!botWon) out.errors.push_back("no result after 300 s");
    else if (margin < kRaceMargin) {
        char b[160];
        std::snprintf(b, sizeof b, "the bot won by less than %.1f s: a result that small changes could turn", kRaceMargin);
        out.errors.push_back(b);
    }
    return out;
}

// Runs are gathered first and played afterwards, in the order of the arguments. An argument it
// does not know is skipped without a message, and so is a --derby or --race with no value after
// it.
int runModeChecks(const std::vector<std::string>& args, const std::string& contentDir) {
    std::vector<std::pair<std::string, int>> runs;
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--derby" || args[i] == "--race") && i + 1 < args.size()) {
            runs.push_back({args[i], std::atoi(args[i + 1].c_str())});
            ++i;
        }
        else if (args[i] == "--free") runs.push_back({args[i], 0});
        else if (args[i] == "--modes") {
            // The full set is ten derby levels, one free run and twenty races, 31 runs in all.
            for (int n = 50; n <= 59; ++n) runs.push_back({"--derby", n});
            runs.push_back({"--free", 0});
            for (int r = 0; r < 20; ++r) runs.push_back({"--race", r});
        }
    }
    if (runs.empty()) return -1;
    // --seed N: the game's random draws (the derby's mines and shield) from that seed.
    std::optional<uint32_t> seed;
    // Read in a pass of its own, so --seed may stand before or after the runs it applies to. If it
    // is given more than once, the last one counts.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--seed") seed = uint32_t(std::strtoul(args[i + 1].c_str(), nullptr, 10));
    Log::setPrintLevel(LogLevel::Error);
    int failed = 0;
    for (const auto& [what, n] : runs) {
        // Handed over anew for each run, so with a seed every run starts from the same draws,
        // whatever was played before it.
        runSeed = seed;
        ModeRun r = what == "--derby" ? checkDerbyRun(contentDir, n) : what == "--free" ? checkFreeRun(contentDir) : checkRaceRun(contentDir, n);
        const std::string name = what == "--derby" ? "derby " + std::to_string(n) : what == "--free" ? "free mode" : "race " + std::to_string(n);
        std::printf("%s: %s%s%s\n", name.c_str(), r.ok() ? "ok" : "FAILED", r.summary.empty() ? "" : ", ", r.summary.c_str());
        for (const std::string& e : r.errors) std::printf("  %s\n", e.c_str());
        failed += !r.ok();
    }
    std::printf("%d passed, %d failed\n", int(runs.size()) - failed, failed);
    return failed ? 1 : 0;
}

} // namespace levelgen
