/*
 * Keeps each object's active state in step with the callbacks its behaviours receive. An object is
 * active only if it is switched on itself, its parent is active and its scene is running;
 * refreshActive() works this out, and a change awakes, enables or disables behaviours here and
 * then passes down to the children. setEnabled() and attach() apply the same steps to a single
 * behaviour. The lookups at the end walk the active scene and the kept one.
 */
#include "engine/core/game_object.hpp"

#include "engine/core/engine_impl.hpp"
#include "engine/core/log.hpp"

namespace engine {

// ---- Component / Behaviour -------------------------------------------------------------------

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::compareTag(std::string_view tag) const { return gameObject_->compareTag(tag); }

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive object only the flag changes; refreshActive() runs the callbacks once the
    // object becomes active.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || isDestroying()) return;
    auto& m = Engine::current().impl();
    if (on) {
        if (!awoken_) m.awakeBehaviour(this);
        // Everything is tested again because awake() may have switched off the behaviour or its
        // object, or enabled it already.
        if (enabled_ && !enabledCalled_ && gameObject_->activeInHierarchy()) m.enableBehaviour(this);
    } else if (enabledCalled_) {
        m.disableBehaviour(this);
    }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Behaviour::reflect(TypeInfo<Behaviour>& t) {
    t.property("enabled", &Behaviour::enabled, &Behaviour::setEnabled, true);
}

// ---- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    // The transform is made here and not through attach(), so it is always the first component and
    // transform_ is set before any other code sees the object.
    auto t = std::unique_ptr<Component>(new Transform());
    t->gameObject_ = this;
    transform_ = static_cast<Transform*>(t.get());
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the transform (first) goes last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::create(std::string name, Transform* parent) {
    auto& m = Engine::current().impl();
    Scene& scene = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *m.active;
    if (!parent) return m.newObject(std::move(name), scene);
    // Build it out of the running scenes so the parent's state decides activation once.
    GameObject* g = m.newObject(std::move(name), *m.limbo);
    g->transform().setParent(parent, false);
    return g;
}

GameObject* GameObject::create(std::string name, Scene& scene) {
    return Engine::current().impl().newObject(std::move(name), scene);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

// Stops as soon as the state is unchanged, since the children depend on this object only through
// that state. If a child is switched off itself, toggling its parent leaves it and everything
// below it alone.
void GameObject::refreshActive() {
    const Transform* p = transform_->parent();
    const bool now = activeSelf_ && !destroying_ && scene_ && scene_->isRunning() &&
                     (!p || p->gameObject().activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    // Stored before the callbacks, so that a setActive() from inside one compares against the new
    // state.
    activeInHierarchy_ = now;
    auto& m = Engine::current().impl();
    if (now) {
        // awake() and onEnable() may add components, so the loop goes by index and reads the size
        // again each time.
        for (size_t i = 0; i < components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(components_[i].get());
            if (!b || b->isDestroying()) continue;
            if (!b->awoken_) m.awakeBehaviour(b);
            // An awake() that deactivated the object must not be followed by onEnable, so the
            // state is read again here.
            if (activeInHierarchy_ && b->enabled_ && !b->enabledCalled_) m.enableBehaviour(b);
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(components_[i].get());
            if (!b) continue;
            if (b->enabledCalled_) m.disableBehaviour(b);
            // Deactivating the object stops its routines, even those of behaviours that were
            // already disabled; setEnabled(false) does not do this itself.
            m.stopRoutinesOf(b);
        }
    }
    // The callbacks above and below may move or destroy children. The loop therefore uses a copy
    // of the list and skips those that are gone or now have another parent.
    std::vector<Ref<GameObject>> kids;
    kids.reserve(transform_->children_.size());
    for (Transform* c : transform_->children_) kids.emplace_back(&c->gameObject());
    for (auto& k : kids)
        if (GameObject* g = k.get(); g && g->transform_->parent() == transform_) g->refreshActive();
}

// Changes the scene pointers only. The caller has to update the root lists and call
// refreshActive(), as keepAcrossLoads() does.
void GameObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (Transform* c : transform_->children_) c->gameObject().setSceneRecursive(s);
}

// Takes ownership and returns a plain pointer. The mask must be set before awakeBehaviour(), which
// reads it to choose the call lists. On an inactive object, awake() waits until refreshActive()
// finds the object active.
Component* GameObject::attach(std::unique_ptr<Component> c, uint8_t callMask) {
    c->gameObject_ = this;
    Component* raw = c.get();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) b->callMask_ = callMask;
    components_.push_back(std::move(c));
    if (auto* b = dynamic_cast<Behaviour*>(raw); b && activeInHierarchy_) {
        auto& m = Engine::current().impl();
        m.awakeBehaviour(b);
        if (b->enabled_ && activeInHierarchy_ && !b->enabledCalled_ && !b->isDestroying()) m.enableBehaviour(b);
    }
    return raw;
}

Component* GameObject::addComponent(const ClassInfo& cls) {
    // A class registered without a factory can be looked up but not built from its description.
    if (!cls.create) {
        Log::error("component " + cls.name + " cannot be added by name");
        return nullptr;
    }
    if (cls.name == "Transform") {
        Log::error("an object has exactly one Transform");
        return nullptr;
    }
    return attach(std::unique_ptr<Component>(cls.create()), cls.callMask);
}

Component* GameObject::addComponent(std::string_view className) {
    const ClassInfo* cls = Reflection::find(className);
    if (!cls) {
        Log::error("unknown component class " + std::string(className));
        return nullptr;
    }
    return addComponent(*cls);
}

Component* GameObject::getComponent(const ClassInfo& cls) const {
    for (auto& c : components_) {
        // Components being destroyed are hidden from lookups, though they stay in the list until
        // they are freed.
        if (c->isDestroying()) continue;
        if (cls.isInstance ? cls.isInstance(c.get()) : false) return c.get();
    }
    return nullptr;
}

Component* GameObject::getComponent(std::string_view className) const {
    const ClassInfo* cls = Reflection::find(className);
    // An unknown class name gives null without logging, unlike addComponent().
    return cls ? getComponent(*cls) : nullptr;
}

std::string GameObject::path() const {
    std::string p = name_;
    // Walks upwards and puts each parent in front: "Button", then "Panel/Button", then
    // "Canvas/Panel/Button".
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

static std::vector<Scene*> runningScenes() {
    auto& m = Engine::current().impl();
    // The active scene comes first, so its objects win when both scenes hold a match.
    return {m.active.get(), m.keep.get()};
}

std::vector<GameObject*> GameObject::allObjects() {
    std::vector<GameObject*> out;
    for (Scene* s : runningScenes())
        for (GameObject* r : s->rootObjects())
            r->visit([&](GameObject& g) {
                out.push_back(&g);
                return false;
            });
    return out;
}

GameObject* GameObject::find(std::string_view nameOrPath) {
    // A slash selects the path lookup. Each scene gives one candidate, and an inactive one is
    // passed over for the next scene.
    if (nameOrPath.find('/') != std::string_view::npos) {
        for (Scene* s : runningScenes())
            if (GameObject* g = s->findPath(nameOrPath); g && g->activeInHierarchy()) return g;
        return nullptr;
    }
    for (Scene* s : runningScenes())
        for (GameObject* r : s->rootObjects()) {
            GameObject* found = nullptr;
            // Passing false skips subtrees that are switched off. The test inside is still needed
            // for the root itself, which visit() hands over in any case.
            r->visit([&](GameObject& g) {
                if (g.activeInHierarchy() && g.name() == nameOrPath) found = &g;
                return found != nullptr;
            }, false);
            if (found) return found;
        }
    return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    // Lists every object before testing the first, so the cost grows with the scenes even when the
    // match comes early.
    for (GameObject* g : allObjects())
        if (g->activeInHierarchy() && g->compareTag(tag)) return g;
    return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* g : allObjects())
        if (g->activeInHierarchy() && g->compareTag(tag)) out.push_back(g);
    return out;
}

void GameObject::reflect(TypeInfo<GameObject>& t) {
    t.property("name", &GameObject::name, &GameObject::setName)
        .property("tag", &GameObject::tag, &GameObject::setTag)
        .method("setActive", &GameObject::setActive);
}

} // namespace engine
