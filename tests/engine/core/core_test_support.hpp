#pragma once
// A behaviour that writes every lifecycle call into a shared journal.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/behaviour.hpp"

namespace coretest {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
public:
    static inline Journal* journal = nullptr;
    // The id of the next recorder made: awake runs as the component is added, before a caller could name it.
    static inline std::string nextId = "r";
    std::string id = nextId;
    int updates = 0, fixedUpdates = 0;

    void note(const char* what) {
        if (journal) journal->push_back(id + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override {
        ++fixedUpdates;
        note("fixedUpdate");
    }
    void update() override {
        ++updates;
        note("update");
    }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void onApplicationQuit() override { note("onApplicationQuit"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<engine::Engine>();
        engine::Reflection::registerClass<Recorder, engine::Behaviour>("Recorder");
        Recorder::journal = &journal;
    }
    void TearDown() override {
        Recorder::journal = nullptr;
        engine.reset();
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine->step(dt);
    }
    Recorder* recorder(engine::GameObject* g, std::string id) {
        Recorder::nextId = std::move(id);
        return g->addComponent<Recorder>();
    }
    // Journal entries starting with `prefix` (e.g. "a.") with update-type noise removed.
    std::vector<std::string> calls(const std::string& prefix, bool withFrameCalls = false) const {
        std::vector<std::string> out;
        for (auto& e : journal) {
            if (e.rfind(prefix, 0) != 0) continue;
            if (!withFrameCalls && (e.ends_with(".update") || e.ends_with(".fixedUpdate") || e.ends_with(".lateUpdate")))
                continue;
            out.push_back(e);
        }
        return out;
    }
    std::unique_ptr<engine::Engine> engine;
    Journal journal;
};

} // namespace coretest
