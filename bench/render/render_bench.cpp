// The game window's figures on this machine's software renderer: frames per second at 1280×720 for the
// demo scene with 500 lit objects (on SDL's offscreen driver in this process, and in child runs of
// skyramp-window on an Xvfb server started once for the run), process start to the first presented
// frame, and peak memory.
//
// Counters: fps, p50_ms/p99_ms (frame times), draw_calls, first_frame_ms, peak_rss_mb.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/host/options.hpp"
#include "app/window/frame_stats.hpp"
#include "app/window/window_app.hpp"
#include "engine/platform/desktop/meminfo.hpp"

namespace {

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        const size_t colon = std::min(p.find(':', at), p.size());
        const std::string dir = p.substr(at, colon - at);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        at = colon + 1;
    }
    return false;
}

// One X server for the whole run, so a child's start-up time is the game's and not the server's.
class Xvfb {
public:
    static Xvfb& get() {
        static Xvfb x;
        return x;
    }
    bool ok() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    Xvfb() {
        if (!onPath("Xvfb")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], buf, sizeof buf - 1) > 0) {
            // The server writes its display number and a line break.
            const int number = std::atoi(buf);
            if (number >= 0) display_ = ":" + std::to_string(number);
        }
        close(fds[0]);
    }
    pid_t pid_ = -1;
    std::string display_;
};

struct Child {
    int64_t startNs = 0;
    std::string out;
    int status = -1;
};

// Runs skyramp-window with `args` on the shared X server (or the offscreen driver) and collects what
// it printed.
Child runWindow(const std::vector<std::string>& args, bool x11, const std::string& dataDir) {
    std::vector<std::string> argv;
    argv.emplace_back(SKYRAMP_WINDOW_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    // Offline: the game's extra-track notice stays hidden (no pack is built beside this program).
    argv.insert(argv.end(), {"--data-dir", dataDir, "--set", "device.online=false"});
    int out[2];
    Child c;
    if (pipe2(out, O_CLOEXEC) != 0) return c;
    const std::string display = x11 ? Xvfb::get().display() : std::string();
    c.startNs = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", x11 ? "x11" : "offscreen", 1);
        if (x11) setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> v;
        for (auto& a : argv) v.push_back(a.data());
        v.push_back(nullptr);
        execv(v[0], v.data());
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) c.out.append(buf, size_t(n));
    close(out[0]);
    waitpid(pid, &c.status, 0);
    return c;
}

// "name=value" from the child's figures line.
double figure(const std::string& text, const std::string& name) {
    std::string key(" ");
    key += name;
    key += '=';
    const size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    return std::atof(text.c_str() + at + key.size());
}

std::string dataDir() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("skyramp-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

// ---- in this process, on the offscreen driver ----------------------------------------------------

void BM_Demo500Offscreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app::HostOptions options;
    options.dataDir = dataDir();
    options.overrides = {"window.vsync=false", "device.online=false"};
    app::WindowOptions w;
    w.demoObjects = 500;
    w.demoCubes = state.range(0) == 0;
    app::WindowApp window(options, w);
    std::string err;
    if (!window.open(err)) {
        state.SkipWithError(("no window: " + err).c_str());
        return;
    }
    for (int i = 0; i < 30; ++i) window.frame(1.0f / 60);   // shaders built, particles running
    auto last = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto now = std::chrono::steady_clock::now();
        window.frame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["p50_ms"] = window.stats().p50Ms();
    state.counters["p99_ms"] = window.stats().p99Ms();
    state.counters["peak_rss_mb"] = double(engine::desktop::peakResidentKB()) / 1024.0;
    state.SetLabel(w.demoCubes ? "500 lit cubes" : "500 lit boxes, cylinders and spheres");
    window.close();
}
BENCHMARK(BM_Demo500Offscreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// ---- a child run under Xvfb (and offscreen, for its start-up and memory) -------------------------

void demoChild(benchmark::State& state, bool xvfb, bool cubes) {
    if (xvfb && !Xvfb::get().ok()) {
        state.SkipWithError("Xvfb is not installed (apt-get install xvfb)");
        return;
    }
    std::string line;
    for (auto _ : state) {
        std::vector<std::string> args = {"--demo", "500", "--bench-frames", "600"};
        if (cubes) args.push_back("--demo-cubes");
        const Child c = runWindow(args, xvfb, dataDir());
        const size_t at = c.out.find("window-bench");
        if (at == std::string::npos) {
            state.SkipWithError("the window run printed no figures");
            return;
        }
        line = c.out.substr(at);
        state.SetIterationTime(figure(line, "seconds"));
    }
    state.counters["fps"] = figure(line, "fps");
    state.counters["p50_ms"] = figure(line, "p50ms");
    state.counters["p99_ms"] = figure(line, "p99ms");
    state.counters["draw_calls"] = figure(line, "drawcalls");
    state.counters["peak_rss_mb"] = figure(line, "peakRssMB");
    state.SetLabel(std::string(xvfb ? "xvfb" : "offscreen") + (cubes ? ", 500 lit cubes" : ", 500 mixed shapes"));
}

void BM_Demo500Xvfb(benchmark::State& state) { demoChild(state, true, state.range(0) == 0); }
BENCHMARK(BM_Demo500Xvfb)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Demo500OffscreenProcess(benchmark::State& state) { demoChild(state, false, true); }
BENCHMARK(BM_Demo500OffscreenProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Process start (fork, just before exec) to the first presented frame of the game's normal start (no
// demo scene), over several runs; the label gives the median and the start-up timeline of the median
// run (the game's own marks from main() on), which tools/run-benchmarks.sh prints beside the target.
void firstFrame(benchmark::State& state, bool xvfb) {
    if (xvfb && !Xvfb::get().ok()) {
        state.SkipWithError("Xvfb is not installed (apt-get install xvfb)");
        return;
    }
    std::vector<std::pair<double, std::string>> runs;   // ms, timeline
    for (auto _ : state) {
        const Child c = runWindow({"--first-frame", "--quit-after-first-frame"}, xvfb, dataDir());
        const size_t at = c.out.find("first-frame-ns ");
        if (at == std::string::npos) {
            state.SkipWithError("the window run printed no first-frame time");
            return;
        }
        const double ns = std::atof(c.out.c_str() + at + 15);
        std::string timeline;
        if (const size_t t = c.out.find("startup-ms "); t != std::string::npos)
            timeline = c.out.substr(t + 11, c.out.find('\n', t) - t - 11);
        runs.emplace_back((ns - double(c.startNs)) / 1e6, timeline);
        state.SetIterationTime(runs.back().first / 1000.0);
    }
    std::sort(runs.begin(), runs.end());
    const auto& median = runs[runs.size() / 2];
    state.counters["first_frame_ms"] = median.first;
    char label[64];
    std::snprintf(label, sizeof label, "%s first-frame-median-ms=%.1f runs=%zu ", xvfb ? "xvfb" : "offscreen",
                  median.first, runs.size());
    state.SetLabel(label + median.second);
}

void BM_FirstFrameOffscreen(benchmark::State& state) { firstFrame(state, false); }
BENCHMARK(BM_FirstFrameOffscreen)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_FirstFrameXvfb(benchmark::State& state) { firstFrame(state, true); }
BENCHMARK(BM_FirstFrameXvfb)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
