/*
 * Runs the game one frame at a time and carries its objects from creation to destruction. step()
 * advances the shared time state, then goes through starts, fixed steps, updates, routines and
 * hooks in a fixed order, with queued destroys near the end. Creating and enabling behaviours
 * fills four call lists and a queue of pending starts, while destroy() only marks objects and
 * queues them for processDestroys(). Callbacks can create, disable or destroy objects in the
 * middle of a loop, so the loops that run them work by index or on copies.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/time_state.hpp"

namespace engine {

void registerCoreTypes();

namespace {
// Not an owner: the constructor sets it and the destructor clears it, which is what limits the
// program to one Engine at a time.
Engine* gEngine = nullptr;
}

// A second Engine throws before it touches any shared state. Its destructor then never runs, so
// gEngine still points at the first one.
Engine::Engine(EngineConfig config) : impl_(std::make_unique<Impl>()) {
    if (gEngine) throw std::logic_error("only one Engine may exist at a time");
    gEngine = this;
    impl_->config = config;
    // The time state lives outside the Engine, so it is reset here; otherwise a new Engine would
    // go on from the clock of the previous one.
    detail::timeState() = detail::TimeState{};
    detail::timeState().fixedDelta = config.fixedDeltaTime;
    detail::timeState().maxDelta = config.maximumDeltaTime;
    Random::seed(config.seed);
    registerCoreTypes();
    impl_->active = std::make_unique<Scene>("", true);
    impl_->keep = std::make_unique<Scene>("DontDestroyOnLoad", true);
    impl_->limbo = std::make_unique<Scene>("(limbo)", false);
    impl_->templates = std::make_unique<Scene>("(templates)", false);
}

Engine::~Engine() {
    Impl& m = *impl_;
    m.tearingDown = true;
    m.async.reset();
    for (Scene* s : {m.active.get(), m.keep.get(), m.limbo.get(), m.templates.get()}) {
        // Copied because destroyObjectTree() removes each root from roots_ while this loop runs.
        auto roots = s->roots_;
        for (GameObject* g : roots) m.destroyObjectTree(g);
    }
    // Routines go after the objects, since destroying a behaviour still calls stopRoutinesOf() on
    // these entries.
    for (auto& e : m.routines)
        if (e->top) e->top.destroy();
    m.routines.clear();
    m.pool.clear();
    // Newest first: a service made later may use an earlier one while it shuts down.
    while (!services_.empty()) services_.pop_back();
    // Cleared last, so that onDestroy callbacks and service destructors above can still reach
    // Engine::current().
    gEngine = nullptr;
}

void* Engine::findService(std::type_index t) {
    // A linear search by type; a null result is what makes service() build the instance.
    for (auto& [k, s] : services_)
        if (k == t) return s.get();
    return nullptr;
}

// The order of services_ is the order of shutdown, reversed. service() constructs T before adding
// it, so a service that T requests in its own constructor is added earlier and outlives T.
void Engine::addService(std::type_index t, std::shared_ptr<void> s) { services_.emplace_back(t, std::move(s)); }

Engine& Engine::current() {
    if (!gEngine) throw std::logic_error("no Engine exists");
    return *gEngine;
}

Engine* Engine::tryCurrent() { return gEngine; }

size_t Engine::objectCount() const { return impl_->pool.size(); }
size_t Engine::routineCount() const {
    // Finished and stopped entries stay in the list until they are swept, so the list's size would
    // count too many.
    size_t n = 0;
    for (auto& e : impl_->routines)
        if (!e->finished && !e->stopped) ++n;
    return n;
}

int Engine::addHook(Phase phase, std::function<void()> fn) {
    const int id = impl_->nextId++;
    impl_->hooks.push_back({id, phase, std::move(fn)});
    return id;
}

void Engine::removeHook(int id) {
    auto& h = impl_->hooks;
    // An unknown or already removed id matches nothing and changes nothing.
    h.erase(std::remove_if(h.begin(), h.end(), [id](const detail::Hook& x) { return x.id == id; }), h.end());
}

void EngineImpl::runHooks(Phase p) {
    // Hooks may add or remove hooks; run the ones present when the phase began.
    std::vector<std::function<void()>> fns;
    // Copying the functions also means that a hook removed by an earlier hook of the same phase
    // still runs this once.
    for (auto& h : hooks)
        if (h.phase == p) fns.push_back(h.fn);
    for (auto& f : fns) f();
}

void Engine::step(float dt) {
    Impl& m = *impl_;
    auto& ts = detail::timeState();
    if (!(dt >= 0)) dt = 0;   // NaN or negative frame times count as zero
    ts.frameCount++;
    ts.unscaledDelta = dt;
    ts.unscaledTime += dt;
    // The cap applies before the scale: a dt of 0.5 with a maxDelta of 1/3 and a scale of 2 gives
    // about 0.67, not 1. The unscaled clock above keeps the full 0.5.
    ts.delta = std::min(dt, ts.maxDelta) * ts.scale;
    // No more scaled time than kMaxFixedStepsPerFrame fixed steps cover, counting what is left over.
    const double stepsCover = Time::kMaxFixedStepsPerFrame * double(ts.fixedDelta);
    // Limiting the leftover first keeps the difference in the next line from going below zero, so
    // scaled time never runs backwards.
    ts.fixedAccumulator = std::min(ts.fixedAccumulator, stepsCover);
    ts.delta = float(std::min(double(ts.delta), stepsCover - ts.fixedAccumulator));
    ts.time += ts.delta;

    m.runPendingStarts();

    ts.fixedAccumulator += ts.delta;
    const double eps = 1e-7;
    // With a fixedDelta of 0.02, an empty accumulator and a delta of 0.05, two steps run and 0.01
    // stays for the next frame. The small eps lets a step run when rounding leaves the accumulator
    // just short of fixedDelta. A delta of zero, as with a scale of 0, runs no steps.
    while (ts.fixedAccumulator + eps >= ts.fixedDelta && ts.delta > 0) {
        ts.fixedAccumulator -= ts.fixedDelta;
        ts.inFixed = true;
        ts.fixedTime += ts.fixedDelta;
        m.callEach(1, &Behaviour::fixedUpdate);
        m.runHooks(Phase::FixedStep);
        m.resumeRoutines(true);
        ts.inFixed = false;
    }
    // A step let through by eps can leave a tiny negative rest, which is dropped here.
    if (ts.fixedAccumulator < 0) ts.fixedAccumulator = 0;

    // Behaviours enabled during the fixed steps get their start() here, in time for the update of
    // this same frame.
    m.runPendingStarts();
    m.callEach(2, &Behaviour::update);
    m.resumeRoutines(false);
    m.runInvokes();
    m.runHooks(Phase::Animate);
    m.callEach(3, &Behaviour::lateUpdate);
    m.runHooks(Phase::LateFrame);

    m.processDestroys();
    m.sweepRoutines();
    m.processSceneLoads();
    // Takes what was queued since the first pass, so that EndOfFrame hooks don't meet objects
    // still waiting to be destroyed.
    m.processDestroys();
    // Holes are closed here, when no callEach() is walking the lists. The order is kept and slots_
    // follows each move: [A, null, B] becomes [A, B], and B's slot changes from 2 to 1.
    if (m.listHoles) {
        for (int li = 0; li < 4; ++li) {
            auto& ul = m.lists[li];
            size_t w = 0;
            for (size_t r = 0; r < ul.size(); ++r)
                if (ul[r]) {
                    ul[r]->slots_[li] = w;
                    ul[w++] = ul[r];
                }
            ul.resize(w);
        }
        m.listHoles = false;
    }
    m.runHooks(Phase::EndOfFrame);
}

void Engine::quit() {
    Impl& m = *impl_;
    if (m.quitDone) return;
    // Set before the callbacks, so a quit() called from inside one returns at once.
    m.quitDone = true;
    // The count is taken up front, so behaviours that awake during these callbacks are not told to
    // quit.
    const size_t n = m.lists[0].size();
    for (size_t i = 0; i < n; ++i)
        if (Behaviour* b = m.lists[0][i]) b->onApplicationQuit();
    m.runHooks(Phase::Quit);
    m.runHooks(Phase::EndOfFrame);
}

bool Engine::hasQuit() const { return impl_->quitDone; }

void Engine::applicationPause(bool paused) {
    // Collected first: an answer may destroy or create behaviours.
    std::vector<Ref<Behaviour>> targets;
    for (Behaviour* b : impl_->lists[0])
        if (b && b->isActiveAndEnabled()) targets.emplace_back(b);
    for (auto& r : targets)
        if (Behaviour* b = r.get()) b->onApplicationPause(paused);
}

void Application::quit() {
    // Only sets a request flag, so the current frame runs to its end; without an Engine the call
    // does nothing.
    if (Engine* e = Engine::tryCurrent()) e->requestQuit();
}

bool Application::isQuitting() {
    Engine* e = Engine::tryCurrent();
    return e && (e->quitRequested() || e->hasQuit());
}

// ---- lifecycle -------------------------------------------------------------------------------

void EngineImpl::callEach(int list, void (Behaviour::*fn)()) {
    auto& l = lists[list];
    const size_t n = l.size();   // behaviours added meanwhile wait for their start
    // Goes by index because a callback may append to the list and move its storage. Null entries
    // are behaviours unregistered since the last compaction.
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = l[i];
        if (b && b->started_ && b->isActiveAndEnabled()) (b->*fn)();
    }
}

void EngineImpl::registerBehaviour(Behaviour* b) {
    // List 0 holds every awake behaviour (quit and pause reach all of them); the others only those
    // whose class overrides that call.
    const uint8_t need[4] = {0, Behaviour::CallsFixed, Behaviour::CallsUpdate, Behaviour::CallsLate};
    // The slot remembers the position in each list, so unregistering needs no search. A behaviour
    // that overrides only update goes into lists 0 and 2.
    for (int li = 0; li < 4; ++li)
        if (li == 0 || (b->callMask_ & need[li])) {
            b->slots_[li] = lists[li].size();
            lists[li].push_back(b);
        }
}

// Leaves a null instead of erasing, so the indexes of a running callEach() stay valid. Checking
// that the slot really holds b, and setting it to SIZE_MAX afterwards, makes a repeated call
// harmless.
void EngineImpl::unregisterBehaviour(Behaviour* b) {
    for (int li = 0; li < 4; ++li) {
        const size_t s = b->slots_[li];
        if (s < lists[li].size() && lists[li][s] == b) {
            lists[li][s] = nullptr;
            listHoles = true;
        }
        b->slots_[li] = SIZE_MAX;
    }
}

void EngineImpl::awakeBehaviour(Behaviour* b) {
    // Set before awake() runs, so that enabling the behaviour from inside awake() does not awake
    // it a second time.
    b->awoken_ = true;
    registerBehaviour(b);
    b->awake();
}

void EngineImpl::enableBehaviour(Behaviour* b) {
    b->enabledCalled_ = true;
    b->onEnable();
    // start() waits for the next runPendingStarts(). startPending_ keeps a behaviour that is
    // switched off and on again before then from being queued twice.
    if (!b->started_ && !b->startPending_) {
        b->startPending_ = true;
        pendingStarts.emplace_back(b);
    }
}

void EngineImpl::disableBehaviour(Behaviour* b) {
    b->enabledCalled_ = false;
    b->onDisable();
}

void EngineImpl::runPendingStarts() {
    // The size is read on each turn, because start() may enable further behaviours; those are
    // appended and started in this same pass.
    for (size_t i = 0; i < pendingStarts.size(); ++i) {
        Behaviour* b = pendingStarts[i].get();
        if (!b) continue;
        // Cleared even when the start is skipped below, so that a behaviour disabled in the
        // meantime is queued again when it is next enabled.
        b->startPending_ = false;
        if (b->started_ || b->isDestroying() || !b->isActiveAndEnabled()) continue;
        b->started_ = true;
        b->start();
    }
    pendingStarts.clear();
}

// ---- destruction -----------------------------------------------------------------------------

void destroy(Object* obj, float delay) {
    if (!obj) return;
    auto& m = Engine::current().impl();
    if (dynamic_cast<Transform*>(obj)) {
        Log::warning("a Transform cannot be destroyed on its own; destroy its game object");
        return;
    }
    if (delay > 0) {
        // The object is not marked yet and keeps running. Destroyed with a delay of 2 at game time
        // 10, it goes in the first frame whose time reaches 12.
        m.delayedDestroys.emplace_back(Ref<Object>(obj), Time::timeExact() + delay);
        return;
    }
    // A second destroy() of the same object, or of a child of a destroyed tree, is ignored.
    if (obj->isDestroying()) return;
    m.markDestroying(obj);
    if (auto* g = dynamic_cast<GameObject*>(obj)) {
        // Children count as destroyed from now on too.
        g->visit([&](GameObject& c) {
            m.markDestroying(&c);
            return false;
        });
    }
    m.destroyQueue.emplace_back(obj);
}

void destroyImmediate(Object* obj) {
    if (!obj) return;
    if (dynamic_cast<Transform*>(obj)) {
        Log::warning("a Transform cannot be destroyed on its own; destroy its game object");
        return;
    }
    Engine::current().impl().destroyNow(obj);
}

void EngineImpl::processDestroys() {
    const double now = Time::timeExact();
    // The index moves on only when nothing was erased, since erasing shifts the next entry into
    // position i. Due entries pass through destroy(), which marks them and puts them in the queue
    // drained below.
    for (size_t i = 0; i < delayedDestroys.size();) {
        if (!delayedDestroys[i].first) {
            delayedDestroys.erase(delayedDestroys.begin() + long(i));
        } else if (delayedDestroys[i].second <= now) {
            Object* o = delayedDestroys[i].first.get();
            delayedDestroys.erase(delayedDestroys.begin() + long(i));
            destroy(o);
        } else {
            ++i;
        }
    }
    // onDestroy may destroy more; keep going until the queue is empty.
    while (!destroyQueue.empty()) {
        // Taking the whole batch out lets onDestroy add to the queue while the batch is walked. An
        // entry that went with an earlier one of the batch yields null and is skipped.
        auto batch = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& r : batch)
            if (Object* o = r.get()) destroyNow(o);
    }
}

void EngineImpl::destroyNow(Object* obj) {
    if (auto* g = dynamic_cast<GameObject*>(obj)) destroyObjectTree(g);
    else if (auto* c = dynamic_cast<Component*>(obj)) destroyComponent(c);
}

void EngineImpl::removeRoot(GameObject* g) {
    if (Scene* s = g->scene_) {
        auto& r = s->roots_;
        r.erase(std::remove(r.begin(), r.end(), g), r.end());
    }
}

// Works in passes over the whole tree: mark, disable, onDestroy, unlink, free. Callbacks therefore
// still find parents, children and sibling components in place.
void EngineImpl::destroyObjectTree(GameObject* root) {
    std::vector<GameObject*> tree;
    root->visit([&](GameObject& g) {
        tree.push_back(&g);
        return false;
    });
    std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
    for (GameObject* g : tree) g->destroying_ = true;
    // Disable and destroy callbacks first, while the whole tree is still intact.
    for (auto& r : refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(g->components_[i].get()))
                if (b->enabledCalled_) disableBehaviour(b);
    }
    for (auto& r : refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (size_t i = 0; i < g->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(g->components_[i].get())) {
                b->destroying_ = true;
                // Routines stop before onDestroy. A behaviour that never awoke gets no onDestroy,
                // so the two calls come in pairs.
                stopRoutinesOf(b);
                if (b->awoken_) b->onDestroy();
                unregisterBehaviour(b);
            }
    }
    if (!root->transform_) return;
    root->transform_->detachFromParent();
    if (!root->transform_->parent_) removeRoot(root);
    // Free children before parents so nothing points at freed memory.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        GameObject* g = it->get();
        if (!g) continue;
        const size_t idx = g->poolIndex_;
        if (idx < pool.size() && pool[idx].get() == g) {
            // Fills the gap with the last object instead of shifting the rest: removing index 1 of
            // 5 moves object 4 to slot 1 and updates its poolIndex_. The object is held in owned
            // meanwhile, so the pool is consistent again before its destructor runs.
            std::unique_ptr<GameObject> owned = std::move(pool[idx]);
            if (idx != pool.size() - 1) {
                pool[idx] = std::move(pool.back());
                pool[idx]->poolIndex_ = idx;
            }
            pool.pop_back();
            // The children were freed earlier in this loop, so their pointers must be dropped
            // before the transform is destroyed.
            owned->transform_->children_.clear();
            owned.reset();
        }
    }
}

void EngineImpl::destroyComponent(Component* c) {
    // Fetched first, because c no longer exists once its entry is erased below.
    GameObject& g = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        b->destroying_ = true;
        if (b->enabledCalled_) disableBehaviour(b);
        stopRoutinesOf(b);
        if (b->awoken_) b->onDestroy();
        unregisterBehaviour(b);
    }
    auto& comps = g.components_;
    // The position is looked up only after the callbacks, which may have added or removed
    // components. Erasing the entry frees the component.
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i].get() == c) {
            comps.erase(comps.begin() + long(i));
            break;
        }
}

GameObject* EngineImpl::newObject(std::string name, Scene& scene) {
    auto g = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = g.get();
    // Must equal the index that the next line fills, since destroyObjectTree() finds the owner
    // through it.
    raw->poolIndex_ = pool.size();
    pool.push_back(std::move(g));
    raw->scene_ = &scene;
    scene.roots_.push_back(raw);
    // Comes after scene_ is set, because the active state depends on whether that scene is
    // running.
    raw->refreshActive();
    return raw;
}

Scene& templateScene() { return *Engine::current().impl().templates; }

void dontDestroyOnLoad(GameObject* obj) {
    if (obj) Engine::current().impl().keepAcrossLoads(obj);
}

void EngineImpl::keepAcrossLoads(GameObject* obj) {
    auto& m = *this;
    GameObject* root = &obj->transform().root()->gameObject();
    if (root != obj) Log::warning("dontDestroyOnLoad keeps the root of " + obj->name() + " (it is not a root)");
    if (root->scene_ == m.keep.get()) return;
    // removeRoot() finds the list through scene_, so it has to run before setSceneRecursive()
    // changes that pointer.
    m.removeRoot(root);
    m.keep->roots_.push_back(root);
    root->setSceneRecursive(m.keep.get());
    root->refreshActive();
}

} // namespace engine
