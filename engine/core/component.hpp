#pragma once
// Components live on game objects; behaviours are components the engine calls every frame.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/reflection.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Routine;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    bool compareTag(std::string_view tag) const;

    // Shorthands for the same calls on the owning object (defined in game_object.hpp).
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    static void reflect(TypeInfo<Component>&) {}
    template <class T>
    static constexpr uint8_t callMaskFor() { return 0; }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Behaviour;
    friend struct EngineImpl;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy of a running scene.
    bool isActiveAndEnabled() const;

    // ---- lifecycle, called by the engine ----
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}
    virtual void onCollisionStay(const Collision& /*c*/) {}
    virtual void onCollisionExit(const Collision& /*c*/) {}

    // ---- routines: end when the object is deactivated or destroyed ----
    // Runs the routine at once up to its first wait. On an inactive object nothing starts
    // (an empty handle comes back and a debug line says so).
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(RoutineHandle h);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle h) const;

    // ---- delayed calls of reflected operations by name; scaled time; run while hidden ----
    void invoke(std::string method, float delay);
    void invokeRepeating(std::string method, float delay, float rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;

    static void reflect(TypeInfo<Behaviour>& t);

    // Which per-frame calls a class overrides, so the engine only calls those.
    // CallsContacts: it hears trigger or collision messages (physics skips the others).
    enum : uint8_t { CallsFixed = 1, CallsUpdate = 2, CallsLate = 4, CallsContacts = 8, CallsAll = 15 };
    template <class T>
    static constexpr uint8_t callMaskFor() {
        using OnCollider = void (Behaviour::*)(Collider&);
        using OnCollision = void (Behaviour::*)(const Collision&);
        uint8_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>) m |= CallsFixed;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) m |= CallsUpdate;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) m |= CallsLate;
        if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), OnCollider> ||
                      !std::is_same_v<decltype(&T::onTriggerStay), OnCollider> ||
                      !std::is_same_v<decltype(&T::onTriggerExit), OnCollider> ||
                      !std::is_same_v<decltype(&T::onCollisionEnter), OnCollision> ||
                      !std::is_same_v<decltype(&T::onCollisionStay), OnCollision> ||
                      !std::is_same_v<decltype(&T::onCollisionExit), OnCollision>)
            m |= CallsContacts;
        return m;
    }
    bool hearsContacts() const { return (callMask_ & CallsContacts) != 0; }

private:
    friend class GameObject;
    friend struct EngineImpl;
    friend class Engine;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;   // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool startPending_ = false;
    int routineCount_ = 0;
    uint8_t callMask_ = CallsAll;
    size_t slots_[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};   // indices in the engine's call lists
};

} // namespace engine
