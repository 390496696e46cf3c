/*
 * Holds the state that the core's parts work on together. The pool owns the game objects, while
 * scenes, transforms and call lists point at them or their components without owning them. Work
 * that must not happen in the middle of a callback waits in queues (pending starts, destroys, a
 * scene to load) that Engine::step() drains at set points of the frame.
 */
#pragma once
// The engine's private state, shared by the core's .cpp files only.
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"

namespace engine::detail {

struct RoutineEntry {
    uint64_t id = 0;
    Ref<Behaviour> owner;
    std::string name;
    // The handle through which the Engine's destructor destroys the coroutine; leaf is not
    // destroyed there.
    Routine::Handle top;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    std::function<bool()> pred;
    bool stopped = false;
    bool finished = false;
};

struct DelayedCall {
    Ref<Behaviour> owner;
    std::string method;
    double due = 0;
    float rate = -1;   // > 0 repeats
    uint64_t seq = 0;
    bool cancelled = false;
};

struct AsyncLoad {
    std::string name;
    std::unique_ptr<SceneLoader> loader;
    std::unique_ptr<Scene> staging;
    std::shared_ptr<AsyncOperation> op;
};

struct Hook {
    int id;
    Phase phase;
    std::function<void()> fn;
};

} // namespace engine::detail

namespace engine {

struct EngineImpl {
    EngineConfig config;
    // An object's place here equals its poolIndex_. The order is not that of creation, since a
    // freed slot is refilled with the last object.
    std::vector<std::unique_ptr<GameObject>> pool;
    // Every awake behaviour (list 0), then those with fixedUpdate, update and lateUpdate.
    std::vector<Behaviour*> lists[4];
    // Set when unregisterBehaviour() leaves a null in a list, cleared once step() has closed the
    // gaps.
    bool listHoles = false;
    void callEach(int list, void (Behaviour::*fn)());
    std::vector<Ref<Behaviour>> pendingStarts;

    std::vector<std::unique_ptr<detail::RoutineEntry>> routines;
    uint64_t nextRoutineId = 1;
    detail::RoutineEntry* running = nullptr;
    bool routinesToSweep = false;   // some entry finished or was stopped
    int fixedWaiters = 0;           // entries waiting for the next fixed step

    std::vector<detail::DelayedCall> invokes;
    uint64_t invokeSeq = 1;

    // Objects here are already marked as destroying; those in delayedDestroys are not, and carry
    // the game time at which they are due.
    std::vector<Ref<Object>> destroyQueue;
    std::vector<std::pair<Ref<Object>, double>> delayedDestroys;

    // New root objects go to active unless a scene is given; keep holds the roots that survive
    // scene loads. Children are built in limbo before they are attached to their parent.
    std::unique_ptr<Scene> active, keep, limbo, templates;
    std::map<std::string, SceneManager::LoaderFactory, std::less<>> sources;
    std::string pendingLoad;
    std::unique_ptr<detail::AsyncLoad> async;
    std::vector<std::pair<int, std::function<void(Scene&)>>> sceneListeners;

    // Hooks of one phase run in the order they were added.
    std::vector<detail::Hook> hooks;
    int nextId = 1;
    bool quitDone = false;
    bool tearingDown = false;

    // ---- lifecycle ----
    void registerBehaviour(Behaviour* b);
    void unregisterBehaviour(Behaviour* b);
    void awakeBehaviour(Behaviour* b);
    void enableBehaviour(Behaviour* b);
    void disableBehaviour(Behaviour* b);
    void runPendingStarts();
    void runHooks(Phase p);

    // ---- routines and delayed calls ----
    RoutineHandle startRoutine(Behaviour* b, Routine r, std::string name);
    void resume(detail::RoutineEntry& e);
    void stopRoutinesOf(Behaviour* b);
    void resumeRoutines(bool fixedStep);
    void sweepRoutines();
    void runInvokes();

    // ---- objects ----
    GameObject* newObject(std::string name, Scene& scene);
    void destroyNow(Object* obj);
    void destroyObjectTree(GameObject* g);
    void destroyComponent(Component* c);
    void processDestroys();
    void removeRoot(GameObject* g);

    // ---- scenes ----
    void processSceneLoads();
    void switchTo(std::unique_ptr<Scene> next);
    std::unique_ptr<SceneLoader> makeLoader(const std::string& name);
    GameObject* instantiate(const GameObject& original, Transform* parent, bool keepWorld, const Vec3* pos,
                            const Quat* rot);
    void keepAcrossLoads(GameObject* obj);
    // Sets the flag only; the object stays allocated until destroyNow() reaches it.
    void markDestroying(Object* obj) { obj->destroying_ = true; }
};

} // namespace engine
