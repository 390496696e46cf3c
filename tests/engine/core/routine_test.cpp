// Routines and delayed calls: waits in scaled and real time, ending with their object, named calls.
#include "core_test_support.hpp"

using namespace engine;
using namespace coretest;

namespace {

// Each routine writes to the log or counts as it passes a point, so a test can see how far it got
// without looking into the routine.
class Waiter : public Behaviour {
public:
    std::vector<std::string> log;
    int ticks = 0;
    int calls = 0;

    Routine waitScaled(float s) {
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine waitReal(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    Routine ticker() {
        // Never ends by itself. ticks is 1 after the start and grows by one with each resume, so a
        // count that stands still shows that the routine was stopped.
        for (;;) {
            ++ticks;
            co_await NextFrame();
        }
    }
    Routine inner() {
        log.push_back("inner-start");
        co_await WaitForSeconds(0.1f);
        log.push_back("inner-end");
    }
    Routine outer() {
        log.push_back("outer-start");
        // The nested routine runs up to its own first wait right here, and outer goes on only
        // after inner has finished.
        co_await inner();
        log.push_back("outer-end");
    }
    Routine untilFlag(bool* flag) {
        // Only the pointer is captured, so the bool must outlive the wait. The test keeps it in
        // its own body.
        co_await WaitUntil([flag] { return *flag; });
        log.push_back("flag");
    }
    Routine selfStopping() {
        log.push_back("before");
        // Stops the routine that is running at this moment. It still carries on to its next wait,
        // and that is where it ends.
        stopAllRoutines();
        co_await NextFrame();
        log.push_back("after");   // never reached
    }
    Routine fixed() {
        co_await WaitForFixedUpdate();
        log.push_back(Time::inFixedTimeStep() ? "in-fixed" : "not-fixed");
    }

    void Hello() { ++calls; }
    // invoke takes a method name as a string, so Hello has to be registered here to be found.
    static void reflect(TypeInfo<Waiter>& t) { t.method("Hello", &Waiter::Hello); }
};

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Reflection::registerClass<Waiter, Behaviour>("Waiter");
        obj = GameObject::create("w");
        w = obj->addComponent<Waiter>();
    }
    GameObject* obj = nullptr;
    Waiter* w = nullptr;
};

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWait) {
    w->startRoutine(w->outer());
    // No frame has run yet: startRoutine itself carried both routines up to the wait of 0.1 s.
    EXPECT_EQ(w->log, (std::vector<std::string>{"outer-start", "inner-start"}));
    frames(5);   // 0.083 s
    EXPECT_EQ(w->log.size(), 2u);
    // Seven frames make 0.117 s. The sixth would land right on 0.1 s, where rounding decides, so
    // nothing is checked there.
    frames(2);
    EXPECT_EQ(w->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, ScaledWaitsFreezeWithTheGameRealTimeWaitsDoNot) {
    Time::setTimeScale(0);
    w->startRoutine(w->waitScaled(0.5f));
    w->startRoutine(w->waitReal(0.5f));
    // One second passes in real time and none in game time, so only the real wait of 0.5 s ends.
    frames(60);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real"}));
    Time::setTimeScale(1);
    // The scaled wait begins to count only now: 29 frames make 0.483 s, just short of its 0.5 s,
    // and two more bring it to 0.517 s.
    frames(29);
    EXPECT_EQ(w->log.size(), 1u);
    frames(2);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInTheNextFrame) {
    w->startRoutine(w->ticker());
    EXPECT_EQ(w->ticks, 1);
    frames(3);
    // One tick from the start and one for each of the three frames.
    EXPECT_EQ(w->ticks, 4);
    w->startRoutine(w->waitScaled(0));
    // Even a wait of zero gives up control, so nothing is logged before the next frame.
    EXPECT_TRUE(w->log.empty());
    frames(1);
    EXPECT_EQ(w->log, (std::vector<std::string>{"scaled"}));
}

// One way of ending a routine. The name becomes part of the test's name, and the plain function
// pointer means the lambdas may not capture anything.
struct EndCase {
    const char* name;
    void (*end)(GameObject*, Waiter*);
};

class RoutineEndTest : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndTest, RoutinesEndWithTheirObject) {
    // One of the cases destroys the behaviour, so it is reached through a ref that then reads
    // null.
    Ref<Waiter> rw = w;
    w->startRoutine(w->ticker(), "tick");
    frames(2);
    GetParam().end(obj, w);
    // Gives a delayed destroy the end of a frame in which to take effect before the tick count is
    // noted.
    frames(1);
    const int ticks = rw ? rw->ticks : 0;
    frames(5);
    if (rw) {
        EXPECT_EQ(rw->ticks, ticks);
    }
    // Has to hold in each of the cases, including the one where the behaviour is gone and there
    // are no ticks to compare.
    EXPECT_EQ(engine->routineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, RoutineEndTest,
                         ::testing::Values(EndCase{"deactivate", [](GameObject* g, Waiter*) { g->setActive(false); }},
                                           EndCase{"deactivateParent",
                                                   [](GameObject* g, Waiter*) {
                                                       // The object's own flag stays on here; its routines
                                                       // must end because an ancestor was turned off.
                                                       auto* p = GameObject::create("p");
                                                       g->transform().setParent(&p->transform());
                                                       p->setActive(false);
                                                   }},
                                           EndCase{"destroy", [](GameObject* g, Waiter*) { destroy(g); }},
                                           EndCase{"stopByName", [](GameObject*, Waiter* w) { w->stopRoutine("tick"); }},
                                           EndCase{"stopAll", [](GameObject*, Waiter* w) { w->stopAllRoutines(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike deactivating the object, disabling the behaviour leaves its routines running: one tick at
// the start and three from the frames.
TEST_F(RoutineTest, DisablingTheBehaviourKeepsItsRoutines) {
    w->startRoutine(w->ticker());
    w->setEnabled(false);
    frames(3);
    EXPECT_EQ(w->ticks, 4);
}

TEST_F(RoutineTest, StopByHandleStopsOnlyThatOne) {
    // Both waits last 0.1 s and ten frames make 0.167 s, so the first would have logged "scaled"
    // had it not been stopped.
    auto a = w->startRoutine(w->waitScaled(0.1f));
    auto b = w->startRoutine(w->waitReal(0.1f));
    EXPECT_TRUE(w->isRoutineRunning(a));
    w->stopRoutine(a);
    EXPECT_FALSE(w->isRoutineRunning(a));
    frames(10);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real"}));
    // The handle of a routine that finished by itself reads as not running, just like that of a
    // stopped one.
    EXPECT_FALSE(w->isRoutineRunning(b));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectDoesNothing) {
    obj->setActive(false);
    auto h = w->startRoutine(w->ticker());
    EXPECT_FALSE(h);
    // Calling ticker() only creates the routine. Its body would first run inside startRoutine,
    // which refuses here, so there is not even a first tick.
    EXPECT_EQ(w->ticks, 0);
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfSafely) {
    w->startRoutine(w->selfStopping());
    frames(3);
    EXPECT_EQ(w->log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, WaitUntilAndFixedStepWaits) {
    bool flag = false;
    w->startRoutine(w->untilFlag(&flag));
    w->startRoutine(w->fixed());
    // A frame of 0.03 s is longer than the fixed step of 0.02 s, so a fixed step is sure to run in
    // it. The usual 1/60 s would fall short in the first frame.
    frames(1, 0.03f);
    EXPECT_EQ(w->log, (std::vector<std::string>{"in-fixed"}));
    flag = true;
    frames(1);
    EXPECT_EQ(w->log.back(), "flag");
}

// ---- delayed calls ----

TEST_F(RoutineTest, DelayedCallsRunInScaledTimeAndWhileHidden) {
    w->invoke("Hello", 0.5f);
    EXPECT_TRUE(w->isInvoking("Hello"));
    // Delayed calls outlast deactivation, whereas routines end with it. The object stays inactive
    // for the rest of the test.
    obj->setActive(false);
    frames(25);
    EXPECT_EQ(w->calls, 0);
    Time::setTimeScale(0);
    frames(60);
    EXPECT_EQ(w->calls, 0) << "frozen game time holds the call back";
    Time::setTimeScale(1);
    // 25 frames before the freeze and 10 after it make 0.583 s of game time, past the 0.5 s delay.
    // The 60 frozen frames add nothing.
    frames(10);
    EXPECT_EQ(w->calls, 1);
    EXPECT_FALSE(w->isInvoking("Hello"));
}

TEST_F(RoutineTest, DelayedCallsCancelByNameAndWithTheirObject) {
    w->invoke("Hello", 0.1f);
    w->cancelInvoke("Hello");
    frames(10);
    EXPECT_EQ(w->calls, 0);

    w->invokeRepeating("Hello", 0.0f, 0.1f);
    frames(31);   // ~0.52 s: calls at 0, 0.1, ..., 0.5
    EXPECT_EQ(w->calls, 6);
    // A call that is still repeating must neither keep the object alive nor reach it once it is
    // gone.
    destroy(obj);
    frames(30);
    EXPECT_EQ(engine->objectCount(), 0u);
}

TEST_F(RoutineTest, AnUnknownDelayedCallIsReportedAndDropped) {
    // Recent messages may still hold entries from earlier tests, which could satisfy the search
    // below.
    Log::clearRecent();
    w->invoke("NoSuchOperation", 0.0f);
    frames(2);
    EXPECT_FALSE(w->isInvoking());
    bool reported = false;
    for (auto& l : Log::recent()) reported |= l.find("NoSuchOperation") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace

namespace {

// A routine destroyed while it waits inside a nested routine, or inside a wait whose predicate owns
// resources, frees everything exactly once.
class Nester : public Behaviour {
public:
    // The use count of the token tells how many routine frames are alive and holding a copy of it.
    std::shared_ptr<int> token = std::make_shared<int>(1);
    // The parameter is taken by value, so the waiting routine's frame owns a share of the token
    // until that frame is destroyed.
    Routine child(std::shared_ptr<int> t) {
        co_await WaitForSeconds(10);
        (void)t;
    }
    Routine parent() { co_await child(token); }
    Routine owningWait() {
        auto t = token;   // owned by the routine's frame, not by the predicate
        int* p = t.get();
        // The token holds 1 and is never changed, so this wait can end only by destroying the
        // routine.
        co_await WaitUntil([p] { return *p == 2; });
    }
};

TEST_F(EngineTest, DestroyingARoutineMidWaitFreesItsPartsOnce) {
    auto* g = GameObject::create("n");
    auto* n = g->addComponent<Nester>();
    // Watches the token without adding to its use count.
    std::weak_ptr<int> watch = n->token;
    n->startRoutine(n->parent());
    n->startRoutine(n->owningWait());
    frames(3);
    // Gives up the behaviour's own share. What remains is one share in child's parameter and one
    // in the local of owningWait.
    n->token.reset();
    EXPECT_EQ(watch.use_count(), 2) << "the two waiting routines hold the token";
    destroy(g);
    frames(1);
    // Both frames have let go of their share, including that of the child, which was reached only
    // through its waiting parent.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(engine->routineCount(), 0u);
}

} // namespace
