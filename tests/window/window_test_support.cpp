#include "tests/window/window_test_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// The system D-Bus library keeps one buffer it never frees; nothing of the game is excused. Where
// thread-local storage goes unscanned (render_test.cpp), what only TLS pointed to looks leaked too:
// the loader's blocks for opened libraries and GLib's and SDL's per-thread state.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:add_to_global_resize\nleak:_dl_map_object_deps\nleak:libglib-2.0.so\n"
           "leak:libSDL2-2.0.so\n";
}

namespace window_test {

RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              double timeoutSeconds) {
    RunResult r;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Its own process group, so a timeout takes its children (xvfb-run's server) with it.
        setpgid(0, 0);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, int(left.count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, size_t(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TempDir::TempDir(const std::string& tag) {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / ("skyramp-" + tag + "-" + std::to_string(getpid()) + "-" +
                                                       std::to_string(rd())))
                .string();
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string windowExe() { return SKYRAMP_EXE; }
std::string suppressions() { return SKYRAMP_LSAN_SUPPRESSIONS; }

bool haveXvfbRun() {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':'))
        if (!dir.empty() && access((dir + "/xvfb-run").c_str(), X_OK) == 0) return true;
    return false;
}

std::map<std::string, std::string> childEnv() {
    return {{"MESA_GLES_VERSION_OVERRIDE", "3.0"},
            {"SDL_AUDIODRIVER", "dummy"},
            // The leak checker's tracer can crash at exit walking the software GL driver's dynamic
            // thread-local blocks (seen under load: "LeakSanitizer has encountered a fatal error"), so
            // the windowed game leaves thread-local storage unscanned, as the render tests do.
            {"LSAN_OPTIONS", "use_tls=0:suppressions=" + suppressions()}};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
    return lines;
}

} // namespace window_test
