#pragma once
// The screens before a run as a player meets them: the bootstrap's run-long objects (store, ads and
// their panels, music, click) and the generated scenes of the build's content folder, driven by
// pointer presses at the elements' places and the back key.
#include <algorithm>
#include <string>

#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "engine/services/notifications.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "game/bootstrap.hpp"
#include "game/common/scene_names.hpp"
#include "game/services/ads_manager_wrapper.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace menutest {

using namespace engine;
using game::DataStorage;

class MenuTest : public gptest::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        setSetting("ads.loadLatencySeconds", Value(0.0));
        DataStorage::OpenAd = false;
        Device::setBackKey(false);
    }

    // A start of the game that hands over to `first` (the splash, as a player's start does).
    void launch(const char* first = game::Scenes::kFirst) {
        game::registerBootstrapScene(first);
        SceneManager::loadScene(game::Scenes::kBootstrap);
        frames(3);
    }
    // The next start of the program on the same store and data folder.
    void relaunch(const char* first = game::Scenes::kFirst) {
        startEngine();
        ServiceConfig::setInstallDir(SKYRAMP_CONTENT_OUT);   // the installed game, its pack included
        game::registerContentScenes(SKYRAMP_CONTENT_OUT);
        DataStorage::OpenAd = false;
        launch(first);
    }
    // Straight into the main menu of a returning player (the consent hand-over skipped), its pop-in done.
    void openMenu() {
        launch(game::Scenes::kMainMenu);
        seconds(2.5f);
    }

    bool until(const std::string& scene, float maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60) && SceneManager::activeSceneName() != scene; ++i) frames(1);
        return SceneManager::activeSceneName() == scene;
    }

    // The object at a path from a root of the active scene, shown or hidden.
    static GameObject* lookup(const std::string& path) {
        size_t from = 0;
        GameObject* g = nullptr;
        while (from <= path.size()) {
            const size_t end = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, end - from);
            GameObject* next = nullptr;
            if (!g) {
                for (GameObject* r : SceneManager::activeScene().rootObjects())
                    if (r->name() == name) { next = r; break; }
            } else {
                for (int i = 0; i < g->transform().childCount() && !next; ++i)
                    if (g->transform().child(i)->gameObject().name() == name) next = &g->transform().child(i)->gameObject();
            }
            if (!next) return nullptr;
            g = next;
            from = end + 1;
        }
        return g;
    }
    static GameObject* at(const std::string& path) {
        GameObject* g = lookup(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    static bool shown(const std::string& path) {
        GameObject* g = lookup(path);
        return g && g->activeInHierarchy();
    }
    // Why a tap at the element's centre would not reach it ("" when it would).
    static std::string whyNot(const std::string& path) {
        GameObject* g = lookup(path);
        if (!g) return "missing";
        return Engine::current().service<EventSystem>().whyNotTappable(*g);
    }
    void tapAt(const std::string& path) {
        SCOPED_TRACE(path);
        tap(at(path));
    }
    // A finger down on the slider's handle, moved by dx reference pixels over a few frames, lifted.
    void dragSlider(const std::string& path, float dx) {
        auto* slider = at(path)->getComponent<Slider>();
        ASSERT_NE(slider, nullptr) << path;
        ASSERT_EQ(whyNot(path), "") << path;
        auto& es = Engine::current().service<EventSystem>();
        const Vec2 from = slider->handleRect->centerInReference();
        es.pointerDown(1, from);
        frames(1);
        for (int i = 1; i <= 8; ++i) {
            es.pointerMove(1, from + Vec2(dx * float(i) / 8.0f, 0));
            frames(1);
        }
        es.pointerUp(1, from + Vec2(dx, 0));
        frames(1);
    }
    void backKey() {
        Device::setBackKey(true);
        frames(2);
        Device::setBackKey(false);
        frames(1);
    }

    static int shownAds() {
        int n = 0;
        for (const Value& r : AdNetwork::current().automationRecords())
            if (r.find("op")->asString() == "show" && r.find("shown") && r.find("shown")->asBool()) ++n;
        return n;
    }
    static std::vector<Notification> scheduledOn(const std::string& channel) {
        std::vector<Notification> out;
        for (const Notification& n : Notifications::current().scheduled())
            if (n.channel == channel) out.push_back(n);
        return out;
    }
    static double minutesUntil(const Notification& n) {
        return std::chrono::duration<double>(n.due - Clock::now()).count() / 60.0;
    }
};

} // namespace menutest
