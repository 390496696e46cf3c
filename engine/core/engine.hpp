#pragma once
// The frame loop as a library object: tests, the headless runner and the window app all call
// step(dt) once per frame. Order inside a frame:
//   starts → fixed steps (fixedUpdate, FixedStep hooks = physics and triggers, fixed-step routines)
//   → update → routines → delayed calls → Animate hooks (tweens, animators) → lateUpdate
//   → LateFrame hooks (cameras, audio) → destroys → scene switch → EndOfFrame hooks (store commit).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Object;
class GameObject;
class Transform;
class Scene;
class Behaviour;
struct EngineImpl;

struct EngineConfig {
    uint32_t seed = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
};

enum class Phase { FixedStep, Animate, LateFrame, EndOfFrame, Quit };

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this program (one at a time).
    static Engine& current();
    static Engine* tryCurrent();

    // Runs one frame of `unscaledDt` seconds.
    void step(float unscaledDt);
    // Runs quit handlers (onApplicationQuit, then Quit hooks, then EndOfFrame hooks) once.
    void quit();
    bool hasQuit() const;
    // Tells every running behaviour that the application went to the background (true) or came back.
    void applicationPause(bool paused);
    // Asked by the game (Application::quit); the app's loop ends the run.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    int addHook(Phase phase, std::function<void()> fn);
    void removeHook(int id);

    // One instance of T per engine, made on first use and destroyed after every object is gone
    // (modules keep their state here: the tween runner, the physics world, the UI event system).
    template <class T>
    T& service() {
        if (void* p = findService(typeid(T))) return *static_cast<T*>(p);
        auto owned = std::make_shared<T>();
        T& ref = *owned;
        addService(typeid(T), std::move(owned));
        return ref;
    }
    template <class T>
    T* findService() { return static_cast<T*>(findService(typeid(T))); }

    // Objects alive (tests, benchmarks, debug).
    size_t objectCount() const;
    size_t routineCount() const;

    using Impl = EngineImpl;
    Impl& impl() { return *impl_; }

private:
    void* findService(std::type_index t);
    void addService(std::type_index t, std::shared_ptr<void> s);
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    bool quitRequested_ = false;
};

// Destroys at the end of the frame (or after `delay` seconds of game time). A game object takes
// its children and components with it; a component goes alone. Transforms cannot be removed.
void destroy(Object* obj, float delay = 0.0f);
// At once; for tools and tests, never from inside the object's own callbacks.
void destroyImmediate(Object* obj);
// Deep copy of an object tree: components and their reflected fields; references into the copied
// tree point at the copies, references outside stay. Keeps the original's world pose when no
// parent is given, else its local pose under `parent` (or its world pose if worldPositionStays).
GameObject* instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Keeps a root object (and its children) across scene loads.
void dontDestroyOnLoad(GameObject* obj);

// Scenes that hold templates (prefabs): never running, so nothing in them is awake or updated.
Scene& templateScene();

class Application {
public:
    static void quit();
    static bool isQuitting();
};

} // namespace engine
