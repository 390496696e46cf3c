// The loading screen: its wait before the target starts loading (longer before a run), a bar that
// follows the load no faster than half its length per second, and a target that does not exist.
#include "tests/game/gameplay_fixture.hpp"

#include <memory>

#include "engine/ui/image.hpp"
#include "game/gameplay/loading_scene.hpp"

namespace gptest {
namespace {

// A scene that takes `steps` loader steps, reporting even progress, so the bar has something to follow.
class SlowLoader final : public SceneLoader {
public:
    SlowLoader(int steps, int* started) : steps_(steps), started_(started) {}
    float step(Scene& into) override {
        if (done_ == 0) ++*started_;
        if (++done_ >= steps_) {
            GameObject::create("Arrived", into);
            return 1.0f;
        }
        return float(done_) / float(steps_);
    }

private:
    int steps_, done_ = 0;
    int* started_;
};

class LoadingSceneTest : public GameplayTest {
protected:
    void registerSlow(const std::string& name, int steps) {
        SceneManager::registerLoader(name, [this, steps] { return std::make_unique<SlowLoader>(steps, &started); });
    }
    void enterLoading(const std::string& target) {
        DataStorage::sceneToBeLoadName = target;
        SceneManager::loadScene("Loading");
        frames(1);
        ASSERT_EQ(SceneManager::activeSceneName(), "Loading");
        t0 = Time::time();
    }
    Image* bar() {
        auto* ls = GameObject::findObjectOfType<game::LoadingScene>(true);
        return ls ? ls->FillBar.get() : nullptr;
    }
    // Steps to `t` seconds after entering; true when the target's load had begun by then.
    bool startedBy(float t) {
        for (int i = 0; i < 10000 && Time::time() < t0 + t - 1e-4f; ++i) frames(1);
        return started > 0;
    }

    int started = 0;
    float t0 = 0;
};

TEST_F(LoadingSceneTest, WaitsOneSecondBeforeARunAndLessOtherwise) {
    struct Case {
        std::string target;
        float wait;
    };
    // Both stand in for the real scenes, so the moment their load begins can be seen.
    registerSlow("GamePlay", 2);
    registerSlow("Slow", 2);
    for (const Case& c : {Case{"GamePlay", 1.0f}, Case{"Slow", 0.4f}}) {
        SCOPED_TRACE(c.target);
        started = 0;
        enterLoading(c.target);
        EXPECT_FALSE(startedBy(c.wait - 0.05f));
        EXPECT_TRUE(startedBy(c.wait + 0.05f));
        for (int i = 0; i < 600 && SceneManager::activeSceneName() != c.target; ++i) frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), c.target);
    }
}

TEST_F(LoadingSceneTest, TheBarMovesAtMostHalfItsLengthPerSecond) {
    registerSlow("Slow", 40);   // reaches 90 % of the load in well under a second of frames
    enterLoading("Slow");
    ASSERT_NE(bar(), nullptr);
    EXPECT_FLOAT_EQ(bar()->fillAmount(), 0.0f);
    float last = 0, highest = 0;
    const float dt = 1.0f / 60;
    for (int i = 0; i < 600 && SceneManager::activeSceneName() == "Loading"; ++i) {
        frames(1, dt);
        if (!bar()) break;
        const float now = bar()->fillAmount();
        EXPECT_LE(now - last, 0.5f * dt + 1e-5f) << "frame " << i;
        EXPECT_GE(now, last) << "the load's progress only grows, so the bar never goes back";
        last = now;
        highest = std::max(highest, now);
    }
    EXPECT_EQ(SceneManager::activeSceneName(), "Slow");
    EXPECT_GT(highest, 0.1f) << "the bar moved while the target loaded";
}

TEST_F(LoadingSceneTest, AnUnknownTargetIsReportedAndNothingBreaks) {
    enterLoading("NoSuchScene");
    frames(90);
    EXPECT_TRUE(svctest::logHas("Loading: no scene \"NoSuchScene\""));
    EXPECT_EQ(SceneManager::activeSceneName(), "MainMenu") << "the main menu takes the player on";
}

} // namespace
} // namespace gptest
