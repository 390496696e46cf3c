// Device adaptation: the 720-line resolution, the low-memory object and the physics-step hook.
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/platform_record.hpp"
#include "game/device/low_memory.hpp"
#include "game/device/physics_step_behaviour.hpp"
#include "game/device/set_resulution.hpp"
#include "tests/game/game_test_support.hpp"

using namespace engine;
using gametest::GameTest;

namespace {

using DeviceAdaptationTest = GameTest;

// The width alone decides whether the resolution changes, and the new width then follows from the
// height, which keeps the shape of the screen.
TEST_F(DeviceAdaptationTest, ResolutionDropsTo720LinesUnlessTheScreenIsNarrow) {
    struct Case {
        int w, h;
        int wantW, wantH;   // 0: the screen keeps its own resolution
    };
    // The new width is width * 720 / height: 2400 * 720 / 1080 = 1600, and upright 1080 * 720 /
    // 2400 = 324. The 720 and 719 rows sit on either side of the limit.
    const Case cases[] = {
        {2400, 1080, 1600, 720},   // landscape phone
        {1280, 720, 1280, 720},    // already 720 lines: set again, unchanged
        {1080, 2400, 324, 720},    // held upright: scaled by its height
        {1920, 1080, 1280, 720},
        {720, 1280, 405, 720},     // exactly 720 wide counts as large
        {719, 1600, 0, 0},         // narrower than 720 keeps its own, even though taller
        {640, 360, 0, 0},
    };
    for (const auto& c : cases) {
        startEngine();   // a fresh device each time
        Device::reportScreenSize(c.w, c.h);
        GameObject::create("Resolution")->addComponent<game::SetResulution>();
        frames(1);
        // Looked up again in each round, because the engine has just been replaced and the count
        // below must cover this case alone.
        const auto& changes = PlatformRecord::current().resolutions;
        if (c.wantW == 0) {
            EXPECT_TRUE(changes.empty()) << c.w << "x" << c.h;
            EXPECT_EQ(Device::screenWidth(), c.w);
            EXPECT_EQ(Device::screenHeight(), c.h);
            continue;
        }
        ASSERT_EQ(changes.size(), 1u) << c.w << "x" << c.h;
        EXPECT_EQ(changes[0].width, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(changes[0].height, c.wantH) << c.w << "x" << c.h;
        EXPECT_TRUE(changes[0].fullScreen);
        EXPECT_EQ(Device::screenWidth(), c.wantW);
    }
}

TEST_F(DeviceAdaptationTest, LowMemoryObjectTurnsOnLoggingAndTheCrashReporterAndStays) {
    SceneManager::registerScene("Next", [](Scene& s) {
        GameObject* dup = GameObject::create("LowMemory2", s);
        dup->addComponent<game::LowMemory>();
    });
    Device::setDebugLog(false);   // as the ad manager leaves it
    GameObject* obj = GameObject::create("LowMemory");
    // The reporter is a child of the low-memory object and starts switched off, so finding it
    // active later shows that the component turned it on.
    GameObject* reporter = GameObject::create("CrashReporter", &obj->transform());
    reporter->setActive(false);
    obj->addComponent<game::LowMemory>()->crashReporter = reporter;
    Ref<GameObject> kept(obj);

    frames(1);
    EXPECT_TRUE(Device::debugLog());
    EXPECT_TRUE(reporter->activeInHierarchy());

    SceneManager::loadScene("Next");
    // Leaves time for the scene switch and then for the duplicate to remove itself.
    frames(3);
    ASSERT_EQ(SceneManager::activeSceneName(), "Next");
    ASSERT_TRUE(kept) << "the low-memory object survives scene loads";
    EXPECT_EQ(GameObject::find("LowMemory2"), nullptr) << "a later one destroys itself";

    Device::simulateLowMemory();   // heard by OnLowMemory, which frees nothing
    EXPECT_EQ(PlatformRecord::current().lowMemoryWarnings, 1);
    destroy(kept.get());
    // The destruction gets a frame to finish before the next warning is sent.
    frames(1);
    Device::simulateLowMemory();   // the listener left with the object
    // The record counts warnings whether or not anything listens, so it still goes up to 2.
    EXPECT_EQ(PlatformRecord::current().lowMemoryWarnings, 2);
}

class StepCounter : public game::PhysicsStepBehaviour {
public:
    int steps = 0;
    void DoPhysicsStep() override { ++steps; }
};

// The yardstick for the hook: an ordinary fixedUpdate on the same object, counted over the same
// frames.
class FixedCounter : public Behaviour {
public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

TEST_F(DeviceAdaptationTest, PhysicsStepHookRunsOncePerFixedStep) {
    auto* g = GameObject::create("Rotator");
    auto* hook = g->addComponent<StepCounter>();
    auto* fixed = g->addComponent<FixedCounter>();
    struct Case {
        float dt;
        int frames;
        int expectSteps;   // fixed steps are 0.02 s
    };
    // Steps are frames * dt / 0.02: 2 * 0.05 gives 5, and 12 / 60 gives 10.
    const Case cases[] = {{0.02f, 5, 5}, {0.05f, 2, 5}, {1.0f / 60, 12, 10}};
    for (const auto& c : cases) {
        // The counters run on through all the cases, so each case compares differences.
        const int before = hook->steps, beforeFixed = fixed->steps;
        frames(c.frames, c.dt);
        EXPECT_EQ(hook->steps - before, fixed->steps - beforeFixed) << c.dt;
        // One step either way is allowed, because frame time need not divide evenly into fixed
        // steps and rounding can move a step across a frame.
        EXPECT_NEAR(hook->steps - before, c.expectSteps, 1) << c.dt;
    }
    Time::setTimeScale(0);
    const int frozen = hook->steps;
    frames(10);
    EXPECT_EQ(hook->steps, frozen) << "no physics steps while the game is frozen";
    // The time scale is set through a static call, so it is put back before the test ends.
    Time::setTimeScale(1);
}

} // namespace
