// The preference store's costs: a write into the in-memory copy, and the end-of-frame commit of one
// changed key with synchronous=NORMAL against FULL (p50/p99/p99.9/max of the commits, in microseconds).
// The files live in a fresh folder under SKYRAMP_BENCH_DIR, or else the current folder: a real disk,
// as the figures mean nothing on tmpfs (the label says which file system it was).
#include "engine/core/log.hpp"
#include "engine/prefs/preference_store.hpp"

#include <benchmark/benchmark.h>

#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using engine::PreferenceStore;

namespace {

class BenchDir {
public:
    BenchDir() {
        const char* root = std::getenv("SKYRAMP_BENCH_DIR");
        std::string tmpl = (std::filesystem::path(root ? root : ".") / "bench-prefs-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = std::filesystem::absolute(tmpl);
        struct statfs fs {};
        statfs(path_.c_str(), &fs);
        constexpr long tmpfsMagic = 0x01021994;
        label_ = fs.f_type == tmpfsMagic ? "tmpfs (not a real disk)" : "disk";
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path file() const { return path_ / "prefs.db"; }
    const std::string& label() const { return label_; }

private:
    std::filesystem::path path_;
    std::string label_;
};

// A store holding about as many keys as the game's catalogue, all saved.
std::unique_ptr<PreferenceStore> populated(const std::filesystem::path& file, PreferenceStore::Sync sync) {
    auto store = PreferenceStore::open(file, sync);
    for (int i = 0; i < 120; ++i) store->setInt("Stars " + std::to_string(i), i % 4);
    store->setFloat("Music", 0.5f);
    store->setString("Name", "Driver");
    store->commit();
    return store;
}

void BM_SetInt(benchmark::State& state) {
    BenchDir dir;
    auto store = populated(dir.file(), PreferenceStore::Sync::Normal);
    std::int32_t cash = 0;
    for (auto _ : state) store->setInt("Cash", ++cash);
    store->commit();
    state.SetLabel(dir.label());
}
BENCHMARK(BM_SetInt);

void BM_SetString(benchmark::State& state) {
    BenchDir dir;
    auto store = populated(dir.file(), PreferenceStore::Sync::Normal);
    const std::string names[2] = {"Driver one", "Driver two"};
    int i = 0;
    for (auto _ : state) store->setString("Name", names[++i & 1]);
    store->commit();
    state.SetLabel(dir.label());
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
    auto store = PreferenceStore::openInMemory();
    for (int i = 0; i < 120; ++i) store->setInt("Stars " + std::to_string(i), i % 4);
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Stars 77"));
}
BENCHMARK(BM_GetInt);

// The frames without changes: what the engine's end-of-frame call costs most of the time.
void BM_CommitNothingPending(benchmark::State& state) {
    BenchDir dir;
    auto store = populated(dir.file(), PreferenceStore::Sync::Normal);
    for (auto _ : state) benchmark::DoNotOptimize(store->commit());
}
BENCHMARK(BM_CommitNothingPending);

void commitOneKey(benchmark::State& state, PreferenceStore::Sync sync) {
    BenchDir dir;
    auto store = populated(dir.file(), sync);
    std::vector<double> micros;
    std::int32_t cash = 0;
    bool ok = true;
    for (auto _ : state) {
        store->setInt("Cash", ++cash);
        const auto start = std::chrono::steady_clock::now();
        ok = store->commit() && ok;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    if (!ok) state.SkipWithError("a commit failed");
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * double(micros.size())))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
    state.SetLabel(dir.label());
}

void BM_CommitOneKey_Normal(benchmark::State& state) { commitOneKey(state, PreferenceStore::Sync::Normal); }
void BM_CommitOneKey_Full(benchmark::State& state) { commitOneKey(state, PreferenceStore::Sync::Full); }
BENCHMARK(BM_CommitOneKey_Normal)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_CommitOneKey_Full)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
