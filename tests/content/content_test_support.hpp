#pragma once
// An Engine with every content type registered, and small helpers to build levels from text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/synth/clips.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "tools/levelgen/lvl_parse.hpp"
#include "tools/levelgen/register_all.hpp"
#include "tools/levelgen/track_builder.hpp"

namespace contenttest {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>();
        levelgen::registerAllContentTypes();
        engine::synth::registerSynthClips();   // the sounds level items name
    }
    void TearDown() override {
        for (engine::GameObject* g : std::vector<engine::GameObject*>(staging.rootObjects())) engine::destroyImmediate(g);
        eng.reset();
    }
    // The first level of a one-file description.
    static levelgen::LevelDesc level(const std::string& text, const std::string& file = "test.lvl") {
        return levelgen::parseLevelFile(text, file).levels.at(0);
    }
    engine::GameObject* build(const std::string& text, levelgen::BuildOptions o = {}) {
        const levelgen::LevelDesc d = level(text);
        if (d.mode == 0) o.startUnderFirstChild = true;
        return levelgen::buildLevel(d, o, staging, info);
    }

    std::unique_ptr<engine::Engine> eng;
    engine::Scene staging{"staging", false};
    levelgen::LevelInfo info;
};

// The message of the DescriptionError that `fn` throws, or "" when it throws none.
template <class Fn>
std::string errorOf(Fn&& fn) {
    try {
        fn();
    } catch (const levelgen::DescriptionError& e) {
        return e.what();
    }
    return "";
}

} // namespace contenttest
