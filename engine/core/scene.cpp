#include "engine/core/scene.hpp"

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time_state.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

GameObject* Scene::findPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name() != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* Scene::findByName(std::string_view name) const {
    for (GameObject* r : roots_) {
        GameObject* found = nullptr;
        r->visit([&](GameObject& g) {
            if (g.name() == name) found = &g;
            return found != nullptr;
        });
        if (found) return found;
    }
    return nullptr;
}

namespace {
EngineImpl& impl() { return Engine::current().impl(); }

// A scene made by code in one step.
class BuildLoader final : public SceneLoader {
public:
    explicit BuildLoader(SceneManager::Build b) : build_(std::move(b)) {}
    float step(Scene& into) override {
        build_(into);
        return 1.0f;
    }

private:
    SceneManager::Build build_;
};
} // namespace

void SceneManager::registerScene(std::string name, Build build) {
    registerLoader(std::move(name), [build]() { return std::make_unique<BuildLoader>(build); });
}

void SceneManager::registerLoader(std::string name, LoaderFactory factory) {
    impl().sources[std::move(name)] = std::move(factory);
}

bool SceneManager::hasScene(std::string_view name) { return impl().sources.count(name) != 0; }

std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> out;
    for (auto& [n, f] : impl().sources) out.push_back(n);
    return out;
}

void SceneManager::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("scene \"" + std::string(name) + "\" does not exist; staying in \"" + activeSceneName() + "\"");
        return;
    }
    impl().pendingLoad = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    auto& m = impl();
    if (!hasScene(name)) {
        Log::error("scene \"" + std::string(name) + "\" does not exist; staying in \"" + activeSceneName() + "\"");
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    auto load = std::make_unique<detail::AsyncLoad>();
    load->name = std::string(name);
    load->op = op;
    m.async = std::move(load);
    return op;
}

Scene& SceneManager::activeScene() { return *impl().active; }
const std::string& SceneManager::activeSceneName() { return impl().active->name(); }

int SceneManager::addSceneLoadedListener(std::function<void(Scene&)> fn) {
    auto& m = impl();
    const int id = m.nextId++;
    m.sceneListeners.emplace_back(id, std::move(fn));
    return id;
}

void SceneManager::removeSceneLoadedListener(int id) {
    auto& l = impl().sceneListeners;
    std::erase_if(l, [id](auto& p) { return p.first == id; });
}

std::unique_ptr<SceneLoader> EngineImpl::makeLoader(const std::string& name) {
    auto it = sources.find(name);
    if (it == sources.end()) return nullptr;
    return it->second();
}

static void discardStaging(EngineImpl& m, Scene& s) {
    auto roots = s.rootObjects();
    for (GameObject* g : roots) m.destroyObjectTree(g);
}

void EngineImpl::processSceneLoads() {
    if (!pendingLoad.empty()) {
        const std::string name = std::exchange(pendingLoad, {});
        if (async) {   // a direct load replaces one in progress
            discardStaging(*this, *async->staging);
            async->op->failed_ = async->op->done_ = true;
            async.reset();
        }
        auto staging = std::make_unique<Scene>(name, false);
        auto loader = makeLoader(name);
        try {
            for (int guard = 0; loader && loader->step(*staging) < 1.0f; ++guard)
                if (guard > 1000000) throw SceneLoadError("scene loader of \"" + name + "\" never finished");
        } catch (const std::exception& e) {
            Log::error("scene \"" + name + "\" failed to load: " + e.what());
            discardStaging(*this, *staging);
            return;
        }
        switchTo(std::move(staging));
        return;
    }
    if (!async) return;
    auto& a = *async;
    if (!a.loader) {
        a.loader = makeLoader(a.name);
        a.staging = std::make_unique<Scene>(a.name, false);
    }
    float p = a.op->progress_ / 0.9f;
    if (p < 1.0f) {
        try {
            p = a.loader->step(*a.staging);
        } catch (const std::exception& e) {
            Log::error("scene \"" + a.name + "\" failed to load: " + e.what());
            discardStaging(*this, *a.staging);
            a.op->failed_ = a.op->done_ = true;
            async.reset();
            return;
        }
    }
    a.op->progress_ = 0.9f * std::min(p, 1.0f);
    if (p >= 1.0f && a.op->allowSceneActivation) {
        auto op = a.op;
        auto staging = std::move(a.staging);
        async.reset();
        switchTo(std::move(staging));
        op->progress_ = 1.0f;
        op->done_ = true;
    }
}

void EngineImpl::switchTo(std::unique_ptr<Scene> next) {
    auto old = std::move(active);
    active = std::move(next);   // objects made by onDestroy of the old scene land in the new one
    auto roots = old->roots_;
    for (GameObject* g : roots) destroyObjectTree(g);
    for (GameObject* g : old->roots_) {   // made while tearing down: move them over
        g->setSceneRecursive(active.get());
        active->roots_.push_back(g);
    }
    old.reset();
    active->running_ = true;
    detail::timeState().levelLoadTime = detail::timeState().time;
    // A scene starts on a whole fixed step. With a fixed frame time its run is then the same
    // whatever came before: a wait in wall-clock time (the track pack opening on a worker) would
    // otherwise shift the fixed steps against the frames, and the physics with them.
    detail::timeState().fixedAccumulator = 0;
    auto newRoots = active->roots_;
    for (GameObject* g : newRoots) g->refreshActive();
    auto listeners = sceneListeners;
    for (auto& [id, fn] : listeners) fn(*active);
#if defined(__GLIBC__)
    // The old scene's objects and the new one's parsed text are freed now, in holes all over the heap
    // that glibc keeps resident; hand those pages back rather than carry them through the level.
    malloc_trim(0);
#endif
}

} // namespace engine
