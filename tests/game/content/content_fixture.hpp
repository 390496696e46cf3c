#pragma once
// A fresh Engine with the types the content's objects use and the content's asset loaders, as the
// game registers them; no levels, no game behaviours.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/physics/register.hpp"
#include "engine/render/register.hpp"
#include "engine/ui/register.hpp"
#include "engine/vehicle/register.hpp"
#include "game/content/content_assets.hpp"

namespace gamecontenttest {

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>();
        engine::registerRenderTypes();
        engine::registerUiTypes();
        engine::registerPhysicsTypes();
        engine::registerVehicleTypes();
        game::registerContentAssets();
    }
    void TearDown() override { eng.reset(); }

    std::unique_ptr<engine::Engine> eng;
};

} // namespace gamecontenttest
