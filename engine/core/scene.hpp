#pragma once
// Scenes by name. A scene is built by a loader (a scene file, a code step, or both) into a staging
// scene that is not running; the switch destroys the old scene's objects (except those kept with
// dontDestroyOnLoad) and starts the new ones.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
struct EngineImpl;

class Scene {
public:
    explicit Scene(std::string name, bool running) : name_(std::move(name)), running_(running) {}
    const std::string& name() const { return name_; }
    // Objects of a running scene get their lifecycle calls; staging and template scenes do not.
    bool isRunning() const { return running_; }
    const std::vector<GameObject*>& rootObjects() const { return roots_; }
    // An object by path of names from a root ("Canvas/Panel/Button"), inactive ones included.
    GameObject* findPath(std::string_view path) const;
    // The first object so named, depth-first in hierarchy order, inactive ones included.
    GameObject* findByName(std::string_view name) const;

private:
    friend struct EngineImpl;
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    bool running_;
    std::vector<GameObject*> roots_;
};

// Thrown by loaders for content that cannot be built; the message names the file, object and field.
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds a scene in steps so asynchronous loads can report progress.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    // Builds part of the scene; returns the progress 0..1, 1 when finished. Throws SceneLoadError.
    virtual float step(Scene& into) = 0;
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    // When false the load stops at 0.9 until it is set again.
    bool allowSceneActivation = true;

private:
    friend struct EngineImpl;
    friend class Engine;
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    using Build = std::function<void(Scene&)>;
    using LoaderFactory = std::function<std::unique_ptr<SceneLoader>()>;

    // A scene made by code in one step.
    static void registerScene(std::string name, Build build);
    // A scene made by a staged loader (scene files).
    static void registerLoader(std::string name, LoaderFactory factory);
    static bool hasScene(std::string_view name);
    static std::vector<std::string> sceneNames();

    // Takes effect at the end of the frame. An unknown name is logged and changes nothing.
    static void loadScene(std::string_view name);
    // Builds over the following frames; the switch happens when it completes.
    static std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);

    static Scene& activeScene();
    static const std::string& activeSceneName();
    // Called after each switch with the new scene.
    static int addSceneLoadedListener(std::function<void(Scene&)> fn);
    static void removeSceneLoadedListener(int id);
};

} // namespace engine
