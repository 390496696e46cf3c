#pragma once
// Scene and prefab files: JSON descriptions of object trees whose components are filled through
// reflection. The format is described in docs/scene-format.md.
//
// Loading is two-pass: every object and component of the file is made first, then fields are filled,
// so references may point forward. Objects are built into a scene that is not running, so nothing
// awakes until the scene is switched in, with every field already set. A file that cannot be built is
// refused with one message naming the file, the object path and the field; nothing of it is left.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Scene;

// A file read into memory and checked for syntax and shape (object keys, component types, field
// names). Values, references and the operations scene events call are checked when it is built.
// Can be built any number of times.
class SceneFileData;

struct SceneParseResult {
    std::shared_ptr<const SceneFileData> data;   // null when `error` is set
    std::string error;
};

// Files larger than this are refused before they are read.
inline constexpr size_t kSceneFileMaxBytes = size_t(64) << 20;
// Deepest nesting of children below a root.
inline constexpr int kSceneMaxDepth = 64;

// `sourceName` names the content in messages (usually its file path).
SceneParseResult parseSceneText(std::string_view text, std::string sourceName);
SceneParseResult parseSceneFile(const std::string& path);

size_t sceneRootCount(const SceneFileData& data);
size_t sceneObjectCount(const SceneFileData& data);

// Builds every object of `data` as roots of `into`, which must not be running (a staging scene, the
// template scene, or a tool's own). Returns "" or the error; after an error nothing built is left.
std::string buildScene(const SceneFileData& data, Scene& into);
// Builds a prefab (a file with exactly one root) into `into`; null with `error` set when it fails.
GameObject* buildPrefab(const SceneFileData& data, Scene& into, std::string& error);

// For tools and tests: read, parse and build in one call.
std::string loadSceneFileInto(Scene& into, const std::string& path);
std::string loadSceneTextInto(Scene& into, std::string_view text, std::string sourceName);

// Makes `name` loadable through SceneManager from the file at `filePath`. The loader parses in its
// first step, then creates objects a few roots per step and fills fields likewise, so an
// asynchronous load shows progress; `codeStep` runs last, on the finished (not yet running) scene.
// Errors are thrown as SceneLoadError, which makes the core discard the staging scene.
void registerSceneFile(std::string name, std::string filePath, std::function<void(Scene&)> codeStep = {});

// Every saved field of every registered component. References inside the written tree become paths,
// template roots become {"prefab": path}, assets with a path become {"asset": path}; anything else is
// written as null with a warning. Writing what was read gives the same text back.
std::string writeSceneText(const Scene& scene);
std::string writePrefabText(const GameObject& root);
// Written to a temporary file first and moved over the old one, so a failure keeps the old file.
// Returns "" or the error.
std::string saveScene(const Scene& scene, const std::string& path);
std::string savePrefab(const GameObject& root, const std::string& path);

} // namespace engine
