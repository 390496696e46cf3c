// Whole "GamePlay" runs in-process, the way the headless game runs them: the generated content as the
// installed game, the signed extra-track pack opened once at start-up, a preference file in a
// temporary data folder. Measures how long a run takes to be in place, what a frame of a driven run
// costs (with where the time goes), and the memory a run needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/anim/register.hpp"
#include "engine/audio/register.hpp"
#include "engine/audio/synth/clips.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/register.hpp"
#include "engine/platform/register.hpp"
#include "engine/platform/settings.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/render/register.hpp"
#include "engine/services/service_config.hpp"
#include "engine/ui/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/content/bot.hpp"
#include "game/content/content_scenes.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "game/modes/time_system.hpp"
#include "game/progress/data_storage.hpp"
#include "game/register_types.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/plugins_initialization.hpp"
#include "game/services/register.hpp"

using namespace engine;
using game::DataStorage;
using game::MainScript;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kIdleScene = "BenchIdle";   // nothing in it: the step between two runs

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// kB of a "VmXXX:" line of /proc/self/status; -1 when absent.
long procStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
    return -1;
}

// Starts the high-water mark over from the current resident size.
bool resetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return bool(out);
}

// Wall time spent in the parts of a frame, from markers hooked in at each phase's start and end.
// The start markers are hooked before any module exists, so they run before the modules' hooks;
// the end markers are hooked once a run is loaded, so they run after them.
struct PhaseClock {
    enum Part { FixedBehaviours, Physics, Update, AnimateHooks, LateUpdate, LateHooks, EndOfFrame, kParts };
    static constexpr const char* names[kParts] = {"fixedUpdate_us", "physics_us", "update_routines_us", "animate_us",
                                                  "lateUpdate_us", "late_hooks_us", "destroy_commit_us"};
    bool on = false;
    Clock::time_point mark;
    double total[kParts] = {};
    std::vector<int> endHooks;

    void start() { mark = Clock::now(); }
    void lap(Part p) {
        if (!on) return;
        const auto now = Clock::now();
        total[p] += std::chrono::duration<double, std::micro>(now - mark).count();
        mark = now;
    }
    void reset() { std::fill(std::begin(total), std::end(total), 0.0); }
};

// The running game: one engine, its services and folders, the pack opened.
class World {
public:
    World() {
        Settings::current().resetToDefaults();
        Log::clearRecent();
        Log::setPrintLevel(LogLevel::Error);
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("skyramp-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "data");
        engine_ = std::make_unique<Engine>();
        hookPhaseStarts();
        ServiceConfig::setDataDir(dir_ / "data");
        store_ = PreferenceStore::open(dir_ / "data" / "prefs.db");
        PreferenceStore::setCurrent(store_.get());
        game::registerEngineAndGameTypes();
        synth::registerSynthClips();
        game::registerContentScenes(SKYRAMP_CONTENT_OUT);
        ServiceConfig::setInstallDir(SKYRAMP_CONTENT_OUT);
        SceneManager::registerScene(kIdleScene, [](Scene&) {});
        game::ConstantValues::AssetBundleLoaded = false;
        game::BundlesRetriever::DownloadStarted = false;
        game::PluginsInitialization::isPluginInitialized = false;
    }
    ~World() {
        engine_.reset();   // objects first: their onDestroy may still read the store
        PreferenceStore::setCurrent(nullptr);
        store_.reset();
        Settings::current().resetToDefaults();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Engine& engine() { return *engine_; }
    PhaseClock& phases() { return phases_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    void step() {
        phases_.start();
        engine_->step(kFrame);
        phases_.lap(PhaseClock::EndOfFrame);
    }

    // The pack retrieved and opened, as the start-up does before any menu offers a pack track.
    bool openPack(std::string& why) {
        if (game::ConstantValues::AssetBundleLoaded) return true;
        GameObject::create("BundlesRetriever")->addComponent<game::BundlesRetriever>();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!game::ConstantValues::AssetBundleLoaded && Clock::now() < deadline) {
            step();
            auto* r = game::BundlesRetriever::Instance();
            if (r && r->BundleRequest && r->BundleRequest->status() == PackStatus::Failed) {
                why = "the pack failed to open: " + r->BundleRequest->errorText();
                return false;
            }
        }
        if (!game::ConstantValues::AssetBundleLoaded) why = "the pack did not open within 30 s";
        return game::ConstantValues::AssetBundleLoaded;
    }

    // Between runs: an empty scene, so the next run's load does not also pay for tearing this one down.
    void idle() {
        if (SceneManager::activeSceneName() == kIdleScene) return;
        SceneManager::loadScene(kIdleScene);
        frames(2);
    }

    // The menus' choices for a run of `mode`, `level`, `vehicle`, the mode introductions seen, and the
    // run-long flags at their start-of-run values.
    static void choose(int mode, int level, int vehicle) {
        DataStorage::resetRunFields();
        Time::setTimeScale(1);
        DataStorage::Current_Mode(mode);
        DataStorage::current_level(level);
        DataStorage::current_vehicle(vehicle);
        for (int m = 0; m < 5; ++m) PreferenceStore::current()->setInt("Mode" + std::to_string(m) + "CutScene", 1);
    }

    // The level object, the vehicle and the objective panel are in place.
    static bool runReady(int level) {
        if (SceneManager::activeSceneName() != "GamePlay") return false;
        MainScript* ms = MainScript::Instance();
        if (!ms || size_t(level) >= ms->GameThings.size()) return false;
        const Ref<GameObject>& panel = ms->CanvasObj.ObjectivePanel;
        return ms->GameThings[size_t(level)].Obj && ms->Player && panel && panel->activeInHierarchy();
    }

    // From the idle scene: asks for "GamePlay" and steps frames until the run is in place. Returns the
    // seconds that took (negative when it never got there) and the frames it needed.
    double loadRun(int mode, int level, int& framesTaken) {
        idle();
        choose(mode, level, 0);
        const auto t0 = Clock::now();
        SceneManager::loadScene("GamePlay");
        for (framesTaken = 0; framesTaken < 60 && !runReady(level);) {
            engine_->step(kFrame);
            ++framesTaken;
        }
        const double s = secondsSince(t0);
        return runReady(level) ? s : -1.0;
    }

    // Objective panel closed, introduction skipped, countdown run to its end, the bot at the wheel.
    bool startDriving(int mode, int level, std::string& why) {
        int n = 0;
        if (loadRun(mode, level, n) < 0) {
            why = "the run of mode " + std::to_string(mode) + " level " + std::to_string(level) + " did not load";
            return false;
        }
        MainScript* ms = MainScript::Instance();
        ms->StartGameNow();
        ms->skipBtnFun();   // the introduction ends
        for (int i = 0; i < 60 * 12 && !ms->isGameStarted; ++i) step();
        if (!ms->isGameStarted || !ms->Player) {
            why = "the countdown did not hand over the controls";
            return false;
        }
        why = game::startBot(*ms->Player);
        return why.empty();
    }
    static bool runOver() { return DataStorage::level_complete || DataStorage::Level_Fail; }

    // The end markers, after every module's hooks (call once the modules exist: after a run loaded).
    void hookPhaseEnds() {
        if (!phases_.endHooks.empty()) return;
        auto& p = phases_;
        p.endHooks.push_back(engine_->addHook(Phase::FixedStep, [&p] { p.lap(PhaseClock::Physics); }));
        p.endHooks.push_back(engine_->addHook(Phase::Animate, [&p] { p.lap(PhaseClock::AnimateHooks); }));
        p.endHooks.push_back(engine_->addHook(Phase::LateFrame, [&p] { p.lap(PhaseClock::LateHooks); }));
    }
    void unhookPhaseEnds() {
        for (int id : phases_.endHooks) engine_->removeHook(id);
        phases_.endHooks.clear();
    }

private:
    void hookPhaseStarts() {
        auto& p = phases_;
        // Time since the last marker: in a fixed step, the fixed behaviours (and the pending starts
        // or routines before them); before the Animate hooks, update, routines and delayed calls.
        engine_->addHook(Phase::FixedStep, [&p] { p.lap(PhaseClock::FixedBehaviours); });
        engine_->addHook(Phase::Animate, [&p] { p.lap(PhaseClock::Update); });
        engine_->addHook(Phase::LateFrame, [&p] { p.lap(PhaseClock::LateUpdate); });
    }

    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<PreferenceStore> store_;
    PhaseClock phases_;
};

World* gWorld = nullptr;

bool ensurePack(benchmark::State& state) {
    std::string why;
    if (gWorld->openPack(why)) return true;
    state.SkipWithError(why.c_str());
    return false;
}

// ---- choosing the largest level ----

struct LevelSize {
    int level = -1;
    size_t objects = 0, components = 0;
};

size_t countComponents(GameObject& root) {
    size_t n = 0;
    root.visit([&n](GameObject& g) {
        n += g.getComponents<Component>().size();
        return false;
    });
    return n;
}

// Every track 0..49 loaded once in its own mode, counted (objects and components of the level
// object, inactive ones included), then forgotten again so the counting leaves no templates behind.
const std::vector<LevelSize>& levelSizes() {
    static std::vector<LevelSize> sizes;
    if (!sizes.empty()) return sizes;
    for (int n = 0; n < 50; ++n) {
        int frames = 0;
        LevelSize s;
        s.level = n;
        if (gWorld->loadRun(n / 10, n, frames) >= 0) {
            GameObject& obj = *MainScript::Instance()->GameThings[size_t(n)].Obj;
            obj.visit([&s](GameObject&) {
                ++s.objects;
                return false;
            });
            s.components = countComponents(obj);
        }
        sizes.push_back(s);
        gWorld->idle();
        Resources::clearCache();
    }
    return sizes;
}

LevelSize largestLevel() {
    LevelSize best;
    for (const LevelSize& s : levelSizes())
        if (s.objects > best.objects) best = s;
    return best;
}

// ---- 1. a run in place ----

// Args: mode, level, cold (1: nothing of the run parsed before, as the first run of a level in a
// session; 0: the level played before, its templates cached).
void BM_GamePlayLoad(benchmark::State& state) {
    if (!ensurePack(state)) return;
    const int mode = int(state.range(0)), level = int(state.range(1));
    const bool cold = state.range(2) != 0;
    std::vector<double> ms;
    int frames = 0;
    if (!cold && gWorld->loadRun(mode, level, frames) < 0) {   // the templates in the cache
        state.SkipWithError("the run did not load");
        return;
    }
    for (auto _ : state) {
        if (cold) {
            gWorld->idle();
            Resources::clearCache();
        }
        const double s = gWorld->loadRun(mode, level, frames);
        if (s < 0) {
            state.SkipWithError("the run did not load");
            return;
        }
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["frames"] = frames;
    state.counters["engine_objects"] = double(gWorld->engine().objectCount());   // templates included
    gWorld->idle();
}
void loadCases(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mode", "level", "cold"});
    for (int cold : {0, 1}) {
        b->Args({0, 5, cold});    // pack, ramp
        b->Args({3, 35, cold});   // pack, stunt
        b->Args({4, 48, cold});   // pack, the largest track
        b->Args({2, 24, cold});   // installed, the largest installed track
    }
}
BENCHMARK(BM_GamePlayLoad)->Apply(loadCases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- 2. a driven frame on the largest level ----

void BM_DrivenFrame(benchmark::State& state) {
    if (!ensurePack(state)) return;
    const LevelSize big = largestLevel();
    if (big.level < 0) {
        state.SkipWithError("no level loaded");
        return;
    }
    const int mode = big.level / 10;
    const int maxFramesPerRun = 60 * 300;   // a bot that got stuck starts over after five minutes
    std::string why;
    if (!gWorld->startDriving(mode, big.level, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The colliders the car carries: its triggers are re-posed in the physics world every step.
    size_t carSolids = 0, carTriggers = 0;
    MainScript::Instance()->Player->visit([&](GameObject& g) {
        for (Collider* col : g.getComponents<Collider>()) ++(col->isTrigger() ? carTriggers : carSolids);
        return false;
    });
    gWorld->hookPhaseEnds();
    PhaseClock& phases = gWorld->phases();
    phases.reset();
    std::vector<double> us, physicsUs;   // per frame: the whole step, its physics part
    us.reserve(size_t(state.max_iterations));
    physicsUs.reserve(size_t(state.max_iterations));
    int runs = 1, completed = 0, failed = 0, inRun = 0;
    for (auto _ : state) {
        if (World::runOver() || inRun >= maxFramesPerRun) {
            completed += DataStorage::level_complete;
            failed += DataStorage::Level_Fail;
            phases.on = false;
            if (!gWorld->startDriving(mode, big.level, why)) {
                state.SkipWithError(why.c_str());
                break;
            }
            ++runs;
            inRun = 0;
        }
        phases.on = true;
        const double physicsBefore = phases.total[PhaseClock::Physics];
        const auto t0 = Clock::now();
        gWorld->step();
        const double s = secondsSince(t0);
        phases.on = false;
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
        physicsUs.push_back(phases.total[PhaseClock::Physics] - physicsBefore);
        ++inRun;
    }
    gWorld->unhookPhaseEnds();
    if (us.empty()) return;
    double sum = 0;
    for (double u : us) sum += u;
    const double mean = sum / double(us.size());
    // What the slowest frames spend in physics: their share tells whether the spikes are physics.
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    double slowSum = 0, slowPhysics = 0;
    for (size_t i = 0; i < us.size(); ++i)
        if (us[i] >= p99) slowSum += us[i], slowPhysics += physicsUs[i];
    us = std::move(sorted);
    auto& c = state.counters;
    c["level"] = big.level;
    c["level_objects"] = double(big.objects);
    c["level_components"] = double(big.components);
    c["car_solids"] = double(carSolids);
    c["car_triggers"] = double(carTriggers);
    c["mean_us"] = mean;
    c["p50_us"] = us[us.size() / 2];
    c["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    c["max_us"] = us.back();
    c["slowest1pct_physics_share"] = slowSum > 0 ? slowPhysics / slowSum : 0;
    c["x_realtime"] = (double(us.size()) * kFrame) / (sum * 1e-6);
    c["runs"] = runs;
    c["completed"] = completed;
    c["failed"] = failed;
    for (int p = 0; p < PhaseClock::kParts; ++p) c[PhaseClock::names[p]] = phases.total[p] / double(us.size());
    gWorld->idle();
}
// Ten minutes of game time in one go, so the figures cover several whole runs.
BENCHMARK(BM_DrivenFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(60 * 600);

// ---- 3. the memory of a run ----

// One whole driven run on the largest level, from the idle scene with no templates cached; the peak
// resident size is counted from just before it.
void BM_RunPeakMemory(benchmark::State& state) {
    if (!ensurePack(state)) return;
    const LevelSize big = largestLevel();
    const int mode = big.level / 10;
    for (auto _ : state) {
        gWorld->idle();
        Resources::clearCache();
        const double before = double(procStatusKb("VmRSS")) / 1024;
        state.counters["process_VmHWM_MB"] = double(procStatusKb("VmHWM")) / 1024;   // everything so far
        const bool reset = resetPeakRss();
        std::string why;
        if (!gWorld->startDriving(mode, big.level, why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        int frames = 0;
        while (!World::runOver() && frames < 60 * 300) {
            gWorld->step();
            ++frames;
        }
        state.counters["rss_before_MB"] = before;
        state.counters["VmHWM_MB"] = double(procStatusKb("VmHWM")) / 1024;
        state.counters["VmRSS_MB"] = double(procStatusKb("VmRSS")) / 1024;
        state.counters["hwm_reset"] = reset;   // 0: the mark also covers what ran before
        state.counters["run_s"] = frames * kFrame;
        state.counters["completed"] = DataStorage::level_complete;
        gWorld->idle();
    }
}
BENCHMARK(BM_RunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        World world;
        gWorld = &world;
        benchmark::RunSpecifiedBenchmarks();
        gWorld = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
