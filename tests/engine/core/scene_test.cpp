// Scene switching (direct and staged), objects kept across loads, templates and instantiate.
#include "core_test_support.hpp"

using namespace engine;
using namespace coretest;
using Calls = std::vector<std::string>;

namespace {

// Carries each kind of reference that instantiate may have to repoint: to an object, to a
// component, in a list and inside a scene event.
class Holder : public Behaviour {
public:
    int value = 0;
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    Ref<Holder> peer;
    std::vector<Ref<Transform>> list;
    SceneEvent onHit;
    int awakes = 0;
    void awake() override { ++awakes; }
    static void reflect(TypeInfo<Holder>& t) {
        t.field("value", &Holder::value)
            .field("inside", &Holder::inside)
            .field("outside", &Holder::outside)
            .field("peer", &Holder::peer)
            .field("list", &Holder::list)
            .field("onHit", &Holder::onHit);
    }
};

// Builds `count` root objects, one per step.
class SteppedLoader : public SceneLoader {
public:
    SteppedLoader(int count, bool failAtEnd) : count_(count), fail_(failAtEnd) {}
    float step(Scene& into) override {
        auto* g = GameObject::create("obj" + std::to_string(made_), into);
        // Set before the component is added, so that anything it journals can be traced back to
        // this loader.
        Recorder::nextId = "loaded" + std::to_string(made_);
        g->addComponent<Recorder>();
        ++made_;
        // Thrown in the last step, after all the objects have been made, so that a failed load
        // really has something to clean up. The text names an object and a field that a test later
        // looks for in the log.
        if (made_ == count_ && fail_) throw SceneLoadError("level.json: Root/Box: Holder.value: expected int");
        // Progress is the share of objects made: with four of them the steps return 0.25, 0.5,
        // 0.75 and 1.
        return float(made_) / float(count_);
    }

private:
    int count_, made_ = 0;
    bool fail_;
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Reflection::registerClass<Holder, Behaviour>("Holder");
        // The builders run when the scene is loaded, not here. Each sets its own id first, so the
        // journal shows which scene a call came from.
        SceneManager::registerScene("A", [](Scene& s) { Recorder::nextId = "a";
            GameObject::create("inA", s)->addComponent<Recorder>(); });
        SceneManager::registerScene("B", [](Scene& s) { Recorder::nextId = "b";
            GameObject::create("inB", s)->addComponent<Recorder>(); });
        // A factory and not a loader, because made_ only counts up and each load needs a fresh
        // one.
        SceneManager::registerLoader("Slow", [] { return std::make_unique<SteppedLoader>(4, false); });
        SceneManager::registerLoader("Broken", [] { return std::make_unique<SteppedLoader>(3, true); });
    }
};

TEST_F(SceneTest, LoadSceneTakesEffectAtTheEndOfTheFrame) {
    SceneManager::loadScene("A");
    EXPECT_EQ(SceneManager::activeSceneName(), "");
    frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    // The scene arrived at the end of the frame, so its recorder is awake and enabled but has not
    // started yet.
    EXPECT_EQ(journal, (Calls{"a.awake", "a.onEnable"}));
    Ref<GameObject> inA = GameObject::find("inA");
    auto* kept = GameObject::create("kept");
    // The object was created while A was active and would otherwise go away with it.
    dontDestroyOnLoad(kept);
    journal.clear();
    SceneManager::loadScene("B");
    frames(1);
    EXPECT_FALSE(inA) << "objects of an unloaded scene are gone";
    EXPECT_EQ(GameObject::find("kept"), kept);
    // The frame still runs for A, so its recorder starts first. The old scene is then taken down
    // completely before B is built.
    EXPECT_EQ(calls(""), (Calls{"a.start", "a.onDisable", "a.onDestroy", "b.awake", "b.onEnable"}));
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
}

TEST_F(SceneTest, AnUnknownSceneChangesNothing) {
    SceneManager::loadScene("A");
    frames(1);
    SceneManager::loadScene("Nowhere");
    // The staged form hands back an operation even for an unknown scene, and it must end as done
    // and failed so that nobody waits on it forever.
    auto op = SceneManager::loadSceneAsync("Nowhere");
    frames(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
}

TEST_F(SceneTest, AsyncLoadingReportsProgressThenSwitches) {
    SceneManager::loadScene("A");
    frames(1);
    auto op = SceneManager::loadSceneAsync("Slow");
    std::vector<float> progress;
    // The limit of ten frames keeps a load that never finishes from hanging the test.
    while (!op->isDone() && progress.size() < 10) {
        EXPECT_EQ(SceneManager::activeSceneName(), op->isDone() ? "Slow" : "A");
        frames(1);
        progress.push_back(op->progress());
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Slow");
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0f);
    // The last value but one must be below 1, so full progress is reported only together with the
    // switch. The size check above keeps this index valid.
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    // Nothing of the new scene woke up before the switch.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "loaded0.awake"), 1);
}

TEST_F(SceneTest, ActivationCanBeHeldBackAt90Percent) {
    auto op = SceneManager::loadSceneAsync("Slow");
    op->allowSceneActivation = false;
    // More frames than the loader has steps, so the load is complete and is held back only by the
    // flag.
    frames(10);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    op->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Slow");
}

TEST_F(SceneTest, AFailingLoadLeavesTheCurrentSceneAsItWas) {
    SceneManager::loadScene("A");
    frames(1);
    // The baseline that both failed loads, the direct one and the staged one, have to return to.
    const size_t objects = engine->objectCount();
    journal.clear();
    Log::clearRecent();
    SceneManager::loadScene("Broken");
    frames(1);
    auto op = SceneManager::loadSceneAsync("Broken");
    frames(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "A");
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(engine->objectCount(), objects) << "nothing half-built stays behind";
    // The loader had already added recorders when it threw, and none of them may have been
    // awakened.
    for (auto& e : journal) EXPECT_EQ(e.rfind("loaded", 0), std::string::npos) << e;
    bool named = false;
    // The loader's own message has to reach the log, so that whoever reads it learns which object
    // and field were at fault.
    for (auto& l : Log::recent()) named |= l.find("Root/Box: Holder.value") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(SceneTest, InstantiateCopiesFieldsAndRepointsInternalReferences) {
    auto* outsider = GameObject::create("outsider");
    auto* root = GameObject::create("car");
    auto* body = GameObject::create("body", &root->transform());
    auto* wheel = GameObject::create("wheel", &body->transform());
    wheel->setActive(false);
    auto* h = root->addComponent<Holder>();
    auto* hb = body->addComponent<Holder>();
    h->value = 5;
    h->inside = wheel;
    h->outside = outsider;
    h->peer = hb;
    // One entry points inside the copied tree and one outside it, so the list has to be treated
    // entry by entry.
    h->list = {&body->transform(), &outsider->transform()};
    // The event is never invoked; only its target matters here.
    h->onHit.calls.push_back({Ref<Object>(body), "Holder", "value", Value()});
    root->transform().setPosition({3, 0, 0});

    GameObject* copy = instantiate(*root);
    auto* ch = copy->getComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    // The copy has the same shape as the original, so its body and wheel are found by the same
    // child positions.
    GameObject* copyBody = &copy->transform().child(0)->gameObject();
    GameObject* copyWheel = &copyBody->transform().child(0)->gameObject();
    EXPECT_EQ(ch->value, 5);
    // References into the copied tree must lead to the matching part of the copy, while those to
    // the outsider stay as they were.
    EXPECT_EQ(ch->inside.get(), copyWheel);
    EXPECT_EQ(ch->outside.get(), outsider);
    EXPECT_EQ(ch->peer.get(), copyBody->getComponent<Holder>());
    EXPECT_EQ(ch->list[0].get(), &copyBody->transform());
    EXPECT_EQ(ch->list[1].get(), &outsider->transform());
    EXPECT_EQ(ch->onHit.calls[0].target.get(), copyBody);
    EXPECT_FALSE(copyWheel->activeSelf());
    EXPECT_EQ(copy->transform().position().x, 3.0f);
    // awakes is not among the reflected fields. The copy counts from zero, so 1 means its own
    // awake ran once.
    EXPECT_EQ(ch->awakes, 1);

    auto* parent = GameObject::create("parent");
    parent->transform().setPosition({0, 10, 0});
    GameObject* child = instantiate(*root, &parent->transform());
    // The root's local position of (3, 0, 0) is kept, and the parent at height 10 lifts the copy
    // to y = 10 in the world.
    EXPECT_FLOAT_EQ(child->transform().position().y, 10.0f) << "under a parent it keeps its local pose";
    GameObject* placed = instantiate(*root, Vec3(1, 2, 3), quatFromEuler({0, 90, 0}));
    EXPECT_FLOAT_EQ(placed->transform().position().z, 3.0f);
}

TEST_F(SceneTest, TemplatesNeverRunAndTheirCopiesDo) {
    auto* tmpl = GameObject::create("coin", templateScene());
    Recorder::nextId = "tmpl";
    auto* r = tmpl->addComponent<Recorder>();
    frames(2);
    EXPECT_FALSE(tmpl->activeInHierarchy());
    // Not even awake has run, although two frames passed since the component was added.
    EXPECT_TRUE(journal.empty());
    GameObject* copy = instantiate(*tmpl);
    // nextId still reads "tmpl", so the copy's recorder starts out with the template's id and is
    // renamed to tell the two apart.
    copy->getComponent<Recorder>()->id = "copy";
    frames(1);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(r->updates, 0);
    EXPECT_EQ(copy->getComponent<Recorder>()->updates, 1);
    // The copy joins the active scene instead of its original's template scene, which is why it
    // runs.
    EXPECT_EQ(copy->scene(), &SceneManager::activeScene());
}

} // namespace
