#pragma once
// A named, tagged object of a scene with a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;
struct ClassInfo;

class GameObject final : public Object {
public:
    // A new object, a root of the active scene (or a child of `parent`).
    static GameObject* create(std::string name = "GameObject", Transform* parent = nullptr);
    // A new root object of `scene` (loaders build into scenes that are not running yet).
    static GameObject* create(std::string name, Scene& scene);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself, all its parents active, and in a running scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    template <class T>
    T* addComponent() {
        return static_cast<T*>(attach(std::unique_ptr<Component>(new T()), T::template callMaskFor<T>()));
    }
    // Adds a component by registered class; null (with an error logged) if it cannot be made.
    Component* addComponent(const ClassInfo& cls);
    Component* addComponent(std::string_view className);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit([&](GameObject& g) {
            if (!includeInactive && !g.activeInHierarchy()) return false;
            found = g.getComponent<T>();
            return found != nullptr;
        }, includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit([&](GameObject& g) {
            if (includeInactive || g.activeInHierarchy())
                for (T* t : g.getComponents<T>()) out.push_back(t);
            return false;
        }, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* getComponent(const ClassInfo& cls) const;
    Component* getComponent(std::string_view className) const;

    // Path of names from the scene root ("Canvas/Panel/Button").
    std::string path() const;

    // Lookups over the running scenes: active objects only.
    static GameObject* find(std::string_view nameOrPath);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
    // Every object of the running scenes, in hierarchy order (inactive ones included).
    static std::vector<GameObject*> allObjects();
    template <class T>
    static T* findObjectOfType(bool includeInactive = false) {
        for (GameObject* g : allObjects())
            if (includeInactive || g->activeInHierarchy())
                if (T* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    static std::vector<T*> findObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (GameObject* g : allObjects())
            if (includeInactive || g->activeInHierarchy())
                for (T* t : g->getComponents<T>()) out.push_back(t);
        return out;
    }

    // Depth-first over this object and its descendants; `fn` returns true to stop.
    template <class Fn>
    bool visit(Fn&& fn, bool includeInactive = true) const {
        return visitImpl(const_cast<GameObject&>(*this), fn, includeInactive);
    }

    // A SetActive-style operation for scene events.
    static void reflect(TypeInfo<GameObject>& t);

private:
    friend struct EngineImpl;
    friend class Engine;
    friend class Transform;
    friend class Scene;
    explicit GameObject(std::string name);
    Component* attach(std::unique_ptr<Component> c, uint8_t callMask);
    // Recomputes activeInHierarchy here and below, running the enable and disable steps.
    void refreshActive();
    void setSceneRecursive(Scene* s);

    template <class Fn>
    static bool visitImpl(GameObject& g, Fn& fn, bool includeInactive) {
        if (fn(g)) return true;
        for (Transform* c : g.transform_->children()) {
            GameObject& cg = c->gameObject();
            if (!includeInactive && !cg.activeSelf()) continue;
            if (visitImpl(cg, fn, includeInactive)) return true;
        }
        return false;
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    size_t poolIndex_ = 0;
};

template <class T> T* Component::getComponent() const { return gameObject_->getComponent<T>(); }
template <class T> std::vector<T*> Component::getComponents() const { return gameObject_->getComponents<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const { return gameObject_->getComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
    return gameObject_->getComponentsInChildren<T>(inc);
}
template <class T> T* Component::getComponentInParent() const { return gameObject_->getComponentInParent<T>(); }

} // namespace engine
