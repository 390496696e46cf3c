// The order of lifecycle calls, activation through the hierarchy, destruction and weak references.
#include "core_test_support.hpp"

#include <limits>

using namespace engine;
using namespace coretest;
using Calls = std::vector<std::string>;

// The journal is compared as a whole here, so an extra or missing call fails the test just as a
// wrong order does.
TEST_F(EngineTest, FirstFrameRunsTheLifecycleInOrder) {
    auto* g = GameObject::create("a");
    recorder(g, "a");
    // awake and onEnable happen as the component arrives on an active object.
    EXPECT_EQ(journal, (Calls{"a.awake", "a.onEnable"}));
    engine->step(0.02f);   // exactly one fixed step
    // start comes ahead of the first fixedUpdate as well as the first update, and awake and
    // onEnable are not repeated.
    EXPECT_EQ(journal, (Calls{"a.awake", "a.onEnable", "a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
    journal.clear();
    destroy(g);
    EXPECT_TRUE(journal.empty()) << "destroy takes effect at the end of the frame";
    // A step of zero length still reaches the end of the frame, where the destruction is carried
    // out. calls() drops any update calls that frame may add, which leaves only the teardown pair.
    engine->step(0.0f);
    EXPECT_EQ(calls("a."), (Calls{"a.onDisable", "a.onDestroy"}));
}

// Adds a component from inside another component's update. The newcomer wakes at once but has to
// wait for the next frame to start.
TEST_F(EngineTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    struct Adder : Behaviour {
        coretest::EngineTest* t = nullptr;
        bool done = false;
        void update() override {
            // Without this guard, a second Recorder with the same id would be added in the next
            // frame and mix its calls into the "late." entries.
            if (done) return;
            done = true;
            // Must be set before addComponent, because the new Recorder takes its id while being
            // constructed and already journals awake inside that call.
            Recorder::nextId = "late";
            gameObject().addComponent<Recorder>();
        }
    };
    auto* g = GameObject::create("a");
    g->addComponent<Adder>();
    frames(1);
    // Passing true keeps the frame calls in the list, so this equality also shows that the
    // newcomer got no update or lateUpdate in the frame that added it.
    EXPECT_EQ(calls("late.", true), (Calls{"late.awake", "late.onEnable"}));
    frames(1);
    auto c = calls("late.", true);
    // Guards the index below. Entries 0 and 1 are awake and onEnable from the frame before, so
    // entry 2 is the first call of the second frame.
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[2], "late.start");
    EXPECT_EQ(std::count(c.begin(), c.end(), "late.start"), 1);
}

TEST_F(EngineTest, InactiveObjectIsAwakenedOnFirstActivation) {
    auto* g = GameObject::create("a");
    // Has to come before the recorder is added: on an active object awake would run during
    // addComponent.
    g->setActive(false);
    recorder(g, "a");
    frames(2);
    EXPECT_TRUE(journal.empty());
    g->setActive(true);
    EXPECT_EQ(journal, (Calls{"a.awake", "a.onEnable"}));
    frames(1);
    // back() can be compared with start because calls() filters out the update calls that follow
    // it.
    EXPECT_EQ(calls("a.").back(), "a.start");
}

TEST_F(EngineTest, DisabledBehaviourIsAwakeButNotEnabledOrUpdated) {
    auto* g = GameObject::create("a");
    auto* r = recorder(g, "a");
    r->setEnabled(false);
    // Throws away awake, onEnable and the onDisable caused by setEnabled(false). No frame has run
    // yet, so start is still owed and shows up only after the behaviour is enabled again.
    journal.clear();
    frames(3);
    EXPECT_TRUE(journal.empty());
    r->setEnabled(true);
    frames(1);
    EXPECT_EQ(calls("a."), (Calls{"a.onEnable", "a.start"}));
    // Only the frame after re-enabling counts; the three disabled frames added nothing.
    EXPECT_EQ(r->updates, 1);
}

TEST_F(EngineTest, ActivationChangesOfParentsReachChildren) {
    auto* parent = GameObject::create("p");
    auto* child = GameObject::create("c", &parent->transform());
    auto* grandChild = GameObject::create("g", &child->transform());
    recorder(child, "c");
    recorder(grandChild, "g");
    // One frame gets the start calls out of the way, so that the later lists hold activation
    // changes only.
    frames(1);
    journal.clear();

    parent->setActive(false);
    // An empty prefix matches each entry. The parent has no recorder; the calls arrive from the
    // child down to the grandchild, inside setActive itself.
    EXPECT_EQ(calls(""), (Calls{"c.onDisable", "g.onDisable"}));
    // Turning off the parent leaves the child's own flag alone; only its state in the hierarchy
    // changes.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    frames(2);
    // The two entries are the onDisable calls from above. Frame calls are included in this count,
    // so one stray update would make it three.
    EXPECT_TRUE(calls("", true).size() == 2) << "nothing runs under an inactive parent";

    journal.clear();
    // The grandchild is already inactive through its ancestor, so clearing its own flag journals
    // nothing.
    grandChild->setActive(false);   // stays off when the parent comes back
    parent->setActive(true);
    EXPECT_EQ(calls(""), (Calls{"c.onEnable"}));
    EXPECT_FALSE(grandChild->activeInHierarchy());
}

TEST_F(EngineTest, ReparentingUnderAnInactiveParentDisables) {
    auto* off = GameObject::create("off");
    off->setActive(false);
    auto* g = GameObject::create("g");
    recorder(g, "g");
    journal.clear();
    // The object's own flag is never touched. The move alone makes it inactive, and onDisable
    // arrives within setParent without a frame in between.
    g->transform().setParent(&off->transform());
    EXPECT_EQ(journal, (Calls{"g.onDisable"}));
    EXPECT_FALSE(g->activeInHierarchy());
}

TEST_F(EngineTest, RefsReadNullAfterDestroyAndTheirSlotsAreNotConfused) {
    auto* g = GameObject::create("a");
    auto* r = recorder(g, "a");
    Ref<GameObject> rg = g;
    Ref<Recorder> rr = r;
    Ref<Transform> rt = &g->transform();
    destroy(g);
    EXPECT_TRUE(rg) << "still reachable until the end of the frame";
    EXPECT_TRUE(rg->isDestroying());
    // The end of this frame carries out the destruction, and the object, its recorder and its
    // transform all go together. From here on the test looks at the refs and no longer at g or r.
    frames(1);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rr);
    EXPECT_FALSE(rt);
    // A new object may reuse the slot; the old handle must not see it.
    auto* again = GameObject::create("b");
    EXPECT_FALSE(rg);
    EXPECT_TRUE(Ref<GameObject>(again));
}

TEST_F(EngineTest, DestroyingAComponentLeavesTheObject) {
    auto* g = GameObject::create("a");
    auto* r = recorder(g, "a");
    Ref<Recorder> rr = r;
    destroy(r);
    frames(1);
    EXPECT_FALSE(rr);
    EXPECT_EQ(g->getComponent<Recorder>(), nullptr);
    // There is no start in the list: the component was marked for destruction before its first
    // frame and goes straight to onDisable and onDestroy.
    EXPECT_EQ(calls("a."), (Calls{"a.awake", "a.onEnable", "a.onDisable", "a.onDestroy"}));
}

TEST_F(EngineTest, DestroyWithDelayCountsGameTime) {
    auto* g = GameObject::create("a");
    Ref<GameObject> rg = g;
    destroy(g, 0.5f);
    frames(20);   // 0.33 s
    EXPECT_TRUE(rg);
    // Now 35 frames have passed, 0.58 s in all. Both checks keep a few frames away from the 0.5 s
    // mark, so rounding in the sum of 1/60 steps cannot decide the result.
    frames(15);
    EXPECT_FALSE(rg);
}

TEST_F(EngineTest, FindsByNamePathTagAndType) {
    auto* canvas = GameObject::create("Canvas");
    auto* panel = GameObject::create("Panel", &canvas->transform());
    auto* button = GameObject::create("Button", &panel->transform());
    button->setTag("Player");
    recorder(button, "b");
    auto* hidden = GameObject::create("Hidden", &panel->transform());
    hidden->setActive(false);

    EXPECT_EQ(GameObject::find("Canvas/Panel/Button"), button);
    // A bare name finds an object at any depth, here two levels below the root.
    EXPECT_EQ(GameObject::find("Button"), button);
    EXPECT_EQ(GameObject::find("Hidden"), nullptr) << "find sees active objects only";
    EXPECT_EQ(SceneManager::activeScene().findPath("Canvas/Panel/Hidden"), hidden);
    EXPECT_EQ(GameObject::findWithTag("Player"), button);
    EXPECT_EQ(GameObject::findObjectOfType<Recorder>(), button->getComponent<Recorder>());
    EXPECT_EQ(canvas->getComponentInChildren<Recorder>(), button->getComponent<Recorder>());
    // The search upwards begins with the object itself, so the button's own transform is found
    // before the panel's.
    EXPECT_EQ(button->getComponentInParent<Transform>(), &button->transform());
    EXPECT_EQ(button->path(), "Canvas/Panel/Button");
}

TEST_F(EngineTest, QuitRunsHandlersOnceAndHooks) {
    auto* g = GameObject::create("a");
    recorder(g, "a");
    int endOfFrame = 0;
    // No step is run in this test, so the one count can come only from quit, and the second quit
    // must not add another.
    engine->addHook(Phase::EndOfFrame, [&] { ++endOfFrame; });
    engine->quit();
    engine->quit();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.onApplicationQuit"), 1);
    EXPECT_EQ(endOfFrame, 1) << "quit commits through the end-of-frame hooks";
}

TEST_F(EngineTest, FixedStepsRunAtFiftyHertzAndNotWhileFrozen) {
    auto* g = GameObject::create("a");
    auto* r = recorder(g, "a");
    frames(60);   // one second
    // One second at 0.02 s per step makes 50 steps. The tolerance of one allows for rounding when
    // 60 frames of 1/60 s are added up.
    EXPECT_NEAR(r->fixedUpdates, 50, 1);
    const int before = r->fixedUpdates;
    Time::setTimeScale(0);
    frames(60);
    EXPECT_EQ(r->fixedUpdates, before);
    // 60 frames at normal speed and 60 frozen ones. The unscaled clock below likewise reads 2 s
    // while the game clock stays at 1 s.
    EXPECT_EQ(r->updates, 120) << "frames still update when frozen";
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0);
    EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-4);
    EXPECT_NEAR(Time::time(), 1.0, 1e-4);
}

TEST(RandomTest, IntRangesExcludeTheUpperBoundFloatRangesIncludeIt) {
    Random::seed(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        // Remembers whether the lower bound ever came up, since the two range checks alone would
        // also pass if 0 were never drawn.
        sawLow |= v == 0;
        const float f = Random::range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::range(5, 5), 5);
    Random::seed(7);
    const int a = Random::range(0, 1000);
    Random::seed(7);
    EXPECT_EQ(Random::range(0, 1000), a) << "a fixed seed repeats the sequence";
}

TEST_F(EngineTest, QuitAndPauseReachBehavioursWithoutFrameCalls) {
    struct Quiet : Behaviour {
        int quits = 0, pauses = 0;
        void onApplicationQuit() override { ++quits; }
        void onApplicationPause(bool) override { ++pauses; }
    };
    auto* q = GameObject::create("q")->addComponent<Quiet>();
    engine->applicationPause(true);
    // No frame is stepped, so both handlers are reached straight from the engine calls. The
    // component is read afterwards, which means quit must leave it alive.
    engine->quit();
    EXPECT_EQ(q->pauses, 1);
    EXPECT_EQ(q->quits, 1);
}

// A huge time scale (or a tiny fixed step) once made one frame run fixed steps for minutes, during
// which a termination signal went unseen.
TEST_F(EngineTest, OneFrameRunsABoundedNumberOfFixedSteps) {
    auto* g = GameObject::create("a");
    auto* r = recorder(g, "a");
    const struct {
        const char* name;
        float scale, fixedStep, readBack;
    } cases[] = {
        {"huge scale", 1e30f, 0.02f, Time::kMaxTimeScale},
        {"infinite scale", std::numeric_limits<float>::infinity(), 0.02f, Time::kMaxTimeScale},
        {"scale at the bound", Time::kMaxTimeScale, 0.02f, Time::kMaxTimeScale},
        {"tiny fixed step", 1, 0.0002f, 1},
    };
    // The cases share one engine and one recorder, so the step count and both clocks are compared
    // with their values just before the frame. With the tiny fixed step, 1/3 s would call for
    // about 1666 steps of 0.0002 s, and the limit cuts that short.
    for (const auto& c : cases) {
        Time::setTimeScale(c.scale);
        Time::setFixedDeltaTime(c.fixedStep);
        EXPECT_EQ(Time::timeScale(), c.readBack) << c.name;
        const int before = r->fixedUpdates;
        const double fixedBefore = Time::fixedTime(), timeBefore = Time::timeExact();
        engine->step(1.0f / 3);
        EXPECT_EQ(r->fixedUpdates - before, Time::kMaxFixedStepsPerFrame) << c.name;
        // The game clock advances by what the steps covered, so it stays beside the fixed clock.
        EXPECT_NEAR(Time::timeExact() - timeBefore, Time::fixedTime() - fixedBefore, 1e-3) << c.name;
    }
    // NaN fails every ordered comparison, so clamping by comparison alone may let it through. It
    // has to read back as 0, which means frozen.
    Time::setTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::timeScale(), 0);
    // The clock settings are static, so the normal scale and step are put back before the test
    // ends.
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(0.02f);
}
