#pragma once
// A running engine with an in-memory preference store as the current one, and the game's types
// registered: the smallest world a game behaviour lives in.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/prefs/preference_store.hpp"
#include "game/register_types.hpp"

namespace gametest {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = engine::PreferenceStore::openInMemory();
        engine::PreferenceStore::setCurrent(store.get());
        startEngine();
        game::registerGameTypes();
    }
    void TearDown() override {
        engine.reset();
        engine::PreferenceStore::setCurrent(nullptr);
        store.reset();
    }
    // A new run of the program on the same store: every object of the old run is gone.
    void startEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>();
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine->step(dt);
    }

    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<engine::Engine> engine;
};

} // namespace gametest
