#pragma once
// Shared pieces of the services tests: a temporary folder, an engine with the services' folders set,
// frame stepping, and the log lines a step produced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/service_config.hpp"

namespace svctest {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("skyramp-svc-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline void setSetting(const std::string& key, const engine::Value& v) {
    std::string err;
    ASSERT_TRUE(engine::Settings::current().set(key, v, err)) << err;
}

inline bool logHas(const std::string& needle) {
    for (const auto& l : engine::Log::recent())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

inline int logCount(const std::string& needle) {
    int n = 0;
    for (const auto& l : engine::Log::recent()) n += l.find(needle) != std::string::npos;
    return n;
}

// An engine per test, with the data and install folders in a fresh temporary folder.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::current().resetToDefaults();
        engine::Log::clearRecent();
        engine::Log::setPrintLevel(engine::LogLevel::Error);
        startEngine();
    }
    void TearDown() override {
        engine_.reset();
        engine::Settings::current().resetToDefaults();
        engine::Log::setPrintLevel(engine::LogLevel::Debug);
    }

    // A new run of the game: a fresh engine (and fresh services) over the same folders.
    void startEngine() {
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        engine::ServiceConfig::setDataDir(dataDir());
        engine::ServiceConfig::setInstallDir(installDir());
    }
    void stopEngine() { engine_.reset(); }
    void setSetting(const std::string& key, const engine::Value& v) { svctest::setSetting(key, v); }

    std::filesystem::path dataDir() const { return tmp_ / "data"; }
    std::filesystem::path installDir() const { return tmp_ / "install"; }

    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine_->step(dt);
    }
    // Steps frames until `done` holds, giving worker threads a moment between frames; false after
    // `maxFrames` frames or five seconds.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 2000, float dt = 1.0f / 60) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
            if (done()) return true;
            engine_->step(dt);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    TempDir tmp_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace svctest
