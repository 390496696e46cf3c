#pragma once
// The world a game service lives in: an engine per test with the data and install folders in a fresh
// temporary folder, an in-memory preference store, the game's service types and settings registered, and
// every run-long flag of the services back at its start-of-run value.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/behaviour.hpp"
#include "engine/prefs/preference_store.hpp"
#include "engine/services/ad_network.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/register.hpp"
#include "game/services/bundles_retriever.hpp"
#include "game/services/constant_values.hpp"
#include "game/services/plugins_initialization.hpp"
#include "game/services/register.hpp"
#include "tests/engine/services/services_test_support.hpp"

namespace gsvctest {

using namespace engine;

class GameServicesTest : public svctest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        store = PreferenceStore::openInMemory();
        PreferenceStore::setCurrent(store.get());
        registerUiTypes();
        game::registerServiceTypes();
        game::ConstantValues::AssetBundleLoaded = false;
        game::ConstantValues::BlockAppOpen = false;
        game::PluginsInitialization::isPluginInitialized = false;
        game::PluginsInitialization::isConsent = false;
        game::PluginsInitialization::isRewarded = false;
        game::BundlesRetriever::DownloadStarted = false;
    }
    void TearDown() override {
        stopEngine();   // objects first: their onDestroy may still read the store
        PreferenceStore::setCurrent(nullptr);
        store.reset();
        ServicesTest::TearDown();
    }

    // Game time: frames of 1/60 s until `s` seconds have passed.
    void seconds(float s) { frames(int(std::ceil(s * 60.0f - 1e-3f))); }

    template <class T>
    T* make(const std::string& name) {
        return GameObject::create(name)->addComponent<T>();
    }

    // A finger on the centre of the element, then lifted, a frame apart.
    void tap(GameObject* target) {
        ASSERT_NE(target, nullptr);
        auto* rt = target->getComponent<RectTransform>();
        ASSERT_NE(rt, nullptr) << target->path();
        auto& es = Engine::current().service<EventSystem>();
        const std::string why = es.whyNotTappable(*target);
        ASSERT_EQ(why, "") << target->path();
        const Vec2 at = rt->centerInReference();
        es.pointerDown(1, at);
        frames(1);
        es.pointerUp(1, at);
        frames(1);
    }

    // Records of the ads command for one unit and operation, oldest first.
    static std::vector<Value> adRecords(const std::string& unit, const std::string& op) {
        std::vector<Value> out;
        for (const Value& r : AdNetwork::current().automationRecords())
            if (r.find("unit")->asString() == unit && r.find("op")->asString() == op) out.push_back(r);
        return out;
    }

    std::unique_ptr<PreferenceStore> store;
};

} // namespace gsvctest
