#pragma once
// Helpers of the preference store tests: a scratch folder, the log's recent lines, and running a piece
// of a test in a child process that may die.
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace prefs_test {

// A fresh folder on the real disk, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "prefs-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Log lines kept since the last clearRecent() that start with `prefix` ("W: ", "E: ") and contain all of
// `parts`.
inline int countLog(std::string_view prefix, std::initializer_list<std::string_view> parts) {
    int n = 0;
    for (const auto& line : engine::Log::recent()) {
        if (!line.starts_with(prefix)) continue;
        bool all = true;
        for (auto part : parts) all = all && line.find(part) != std::string::npos;
        n += all;
    }
    return n;
}

// Runs `body` in a forked child and returns its wait status. The child ends with _exit(body()), so no
// destructor or test teardown runs there; a body may also die on its own.
template <class F>
int runInChild(F body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace prefs_test

// Inside a child body: report the failed condition and end the child with a non-zero status.
#define CHILD_CHECK(cond)                                                                       \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: child check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::fflush(stderr);                                                                \
            _exit(1);                                                                           \
        }                                                                                       \
    } while (0)
