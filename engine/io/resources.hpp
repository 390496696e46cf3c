#pragma once
// Prefab templates by resource path ("Vehicles/3" → <root>/Vehicles/3.json), built once into the
// template scene and cached. Templates never run: the game copies them with instantiate().
// Besides the installed content folder, extra sources (the downloadable track pack) can be added.
// State lives per Engine; set the root after the Engine exists.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

// Somewhere prefab texts come from, keyed by resource path or by name ("27").
class ResourceSource {
public:
    ResourceSource();
    virtual ~ResourceSource() = default;
    // The prefab text for `path`, or nothing when this source does not have it.
    virtual std::optional<std::string> read(std::string_view path) = 0;
    virtual bool contains(std::string_view path) { return read(path).has_value(); }
    // Names the source in messages ("prefabs_bundle").
    virtual std::string describe() const { return "extra source"; }

    // Never reused within a run, so a cache entry cannot be mistaken for another source's.
    uint64_t sourceId() const { return id_; }

private:
    uint64_t id_;
};

class Resources {
public:
    // The installed content folder; an empty root looks in the extra sources only.
    static void setRoot(std::string dir);
    static const std::string& root();

    // The template root of the prefab at `path`: the content folder first, then the extra sources in
    // the order they were added. Null with a logged error naming the path when it is missing or bad.
    static GameObject* load(std::string_view path);
    // Same, without logging: the reason goes to `error`.
    static GameObject* load(std::string_view path, std::string& error);
    static bool exists(std::string_view path);

    // Loads `name` from that source only (cached per source).
    static GameObject* loadFromSource(ResourceSource& source, std::string_view name);
    static GameObject* loadFromSource(ResourceSource& source, std::string_view name, std::string& error);

    static void addSource(std::shared_ptr<ResourceSource> source);
    // Also forgets (destroys) the templates it provided.
    static void removeSource(const ResourceSource& source);

    // Destroys every cached template.
    static void clearCache();
    // The path a template root was loaded by; empty for anything else.
    static std::string templatePath(const GameObject& obj);
};

} // namespace engine
