/*
 * Loads prefabs by path or from one given source, builds each into the engine's template scene and
 * caches the result. A load checks the path, then the cache, then the content folder, then the
 * extra sources in the order they were added; build() parses nothing itself but guards against
 * cycles and deep nesting. Callers get the shared template, not a copy, and it stays cached until
 * it is destroyed, its source is removed or the cache is cleared. All state belongs to the current
 * engine.
 */
#include "engine/io/resources.hpp"

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_util.hpp"
#include "engine/io/scene_file.hpp"

namespace engine {

namespace {
// Starts at 1 because 0 stands for the content folder in cache keys and in servedBy.
std::atomic<uint64_t> gNextSourceId{1};
}

ResourceSource::ResourceSource() : id_(gNextSourceId++) {}

namespace {

// Templates nest through {"prefab": ...} fields; a chain this long is a broken pack, not content.
constexpr size_t kMaxPrefabNesting = 32;

struct CacheEntry {
    Ref<GameObject> root;
    // Kept apart from the key: a prefab found by path in source 3 has key (0, path) but servedBy
    // 3, so removeSource() can still find it.
    uint64_t servedBy = 0;   // source id, 0 for the content folder
};

// Per engine: templates live in that engine's template scene.
struct ResourcesState {
    std::string root;
    std::vector<std::shared_ptr<ResourceSource>> sources;
    // Key: (0, path) for loads by path, (source id, name) for loads from one source.
    std::map<std::pair<uint64_t, std::string>, CacheEntry> cache;
    // A stack that build() uses to spot cycles and to describe the chain in errors.
    std::vector<std::pair<uint64_t, std::string>> loading;   // being built, innermost last
};

ResourcesState& state() { return Engine::current().service<ResourcesState>(); }

// Keeps paths relative and free of '..', so that joining one to the root folder does not climb out
// of it by name.
bool validPath(std::string_view path, std::string& err) {
    if (path.empty()) {
        err = "an empty resource path";
        return false;
    }
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        err = "\"" + std::string(path) + "\" is not a resource path (relative, with '/' between names)";
        return false;
    }
    size_t start = 0;
    // The <= gives a trailing slash one more round: for "a/" start becomes 2, equal to the size,
    // the last part is empty and the path is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view seg = path.substr(start, slash - start);
        if (seg.empty() || seg == "." || seg == "..") {
            err = "\"" + std::string(path) + "\" is not a resource path (empty, '.' or '..' part)";
            return false;
        }
        start = slash + 1;
    }
    return true;
}

std::string fileFor(const ResourcesState& s, std::string_view path) {
    return (std::filesystem::path(s.root) / (std::string(path) + ".json")).string();
}

bool fileExists(const std::string& f) {
    std::error_code ec;
    return std::filesystem::is_regular_file(f, ec);
}

// A source is outside code (an archive reader); its failures become load errors, never escapes.
std::optional<std::string> readFrom(ResourceSource& src, std::string_view path, std::string& err) {
    // Sets err only when the source throws. An empty result with err still empty means the source
    // lacks the path, so callers must pass err in cleared.
    try {
        return src.read(path);
    } catch (const std::exception& e) {
        err = src.describe() + " failed to read \"" + std::string(path) + "\": " + e.what();
        return std::nullopt;
    }
}

bool containedIn(ResourceSource& src, std::string_view path) {
    try {
        return src.contains(path);
    } catch (const std::exception&) {
        // A source that throws counts as not having the path, as this query has no way to report
        // an error.
        return false;
    }
}

std::string chain(const ResourcesState& s, const std::string& last) {
    std::string c;
    // With a and b loading and a asked for again, this gives "a → b → a".
    for (const auto& [id, name] : s.loading) c += name + " → ";
    return c + last;
}

// Parses and builds one prefab text into the template scene and caches it under `key`.
GameObject* build(ResourcesState& s, const std::pair<uint64_t, std::string>& key, const SceneParseResult& parsed,
                  uint64_t servedBy, std::string& err) {
    if (!parsed.data) {
        err = parsed.error;
        return nullptr;
    }
    // A prefab enters the cache only once it is finished, so one that refers to itself misses the
    // cache and arrives here while its key is still on the stack.
    for (const auto& k : s.loading)
        if (k == key) {
            err = "prefab \"" + key.second + "\" refers back to itself (" + chain(s, key.second) + ")";
            return nullptr;
        }
    // With 32 prefabs already under construction, the next one is refused.
    if (s.loading.size() >= kMaxPrefabNesting) {
        err = "prefabs nested more than " + std::to_string(kMaxPrefabNesting) + " deep (" + chain(s, key.second) + ")";
        return nullptr;
    }
    // Pushed only around the build, so nested loads see this key. It is popped before the result
    // is checked, so that a failed build leaves no entry behind to look like a cycle later.
    s.loading.push_back(key);
    GameObject* root = buildPrefab(*parsed.data, templateScene(), err);
    s.loading.pop_back();
    if (!root) return nullptr;
    s.cache[key] = {Ref<GameObject>(root), servedBy};
    return root;
}

GameObject* cached(ResourcesState& s, const std::pair<uint64_t, std::string>& key) {
    auto it = s.cache.find(key);
    if (it == s.cache.end()) return nullptr;
    // The template may have been destroyed, or be on its way out, since it was cached; handing it
    // out then would give callers a dying object.
    if (GameObject* g = it->second.root.get(); g && !g->isDestroying()) return g;
    s.cache.erase(it);   // destroyed by someone: load it again
    return nullptr;
}

} // namespace

void Resources::setRoot(std::string dir) {
    auto& s = state();
    if (s.root == dir) return;
    s.root = std::move(dir);
    // Templates from the old folder would hide the new folder's files.
    std::erase_if(s.cache, [](auto& e) {
        // Drops only entries loaded by path from the content folder, where both numbers are 0.
        // Templates that came from a source stay.
        if (e.first.first != 0 || e.second.servedBy != 0) return false;
        if (GameObject* g = e.second.root.get()) destroyImmediate(g);
        return true;
    });
}

const std::string& Resources::root() { return state().root; }

GameObject* Resources::load(std::string_view path) {
    std::string err;
    GameObject* g = load(path, err);
    if (!g) Log::error("Resources: cannot load \"" + std::string(path) + "\": " + err);
    return g;
}

// The cache key is (0, path) wherever the prefab is found, so the next load by this path skips the
// search.
GameObject* Resources::load(std::string_view path, std::string& err) {
    err.clear();
    if (!validPath(path, err)) return nullptr;
    auto& s = state();
    const std::pair<uint64_t, std::string> key{0, std::string(path)};
    if (GameObject* g = cached(s, key)) return g;
    if (!s.root.empty()) {
        const std::string file = fileFor(s, path);
        // An existing file settles the search: if it fails to parse, that error is returned and
        // the sources are not tried.
        if (fileExists(file)) return build(s, key, parseSceneFile(file), 0, err);
    }
    // Copied: building may add or remove sources.
    const auto sources = s.sources;
    for (const auto& src : sources) {
        auto text = readFrom(*src, path, err);
        // A source that fails ends the search with its error, while one that merely lacks the path
        // lets the loop go on to the next.
        if (!err.empty()) return nullptr;
        if (text)
            return build(s, key, parseSceneText(*text, src->describe() + ":" + std::string(path)), src->sourceId(), err);
    }
    err = "no such prefab (";
    err += s.root.empty() ? "no content folder set" : "no file " + fileFor(s, path);
    err += sources.empty() ? ", no extra sources)" : ", and none of " + std::to_string(sources.size()) + " extra sources has it)";
    return nullptr;
}

// Looks in the same places as load() but parses nothing, so a true result does not promise that
// the load will succeed.
bool Resources::exists(std::string_view path) {
    std::string err;
    if (!validPath(path, err)) return false;
    auto& s = state();
    if (cached(s, {0, std::string(path)})) return true;
    if (!s.root.empty() && fileExists(fileFor(s, path))) return true;
    const auto sources = s.sources;
    for (const auto& src : sources)
        if (containedIn(*src, path)) return true;
    return false;
}

GameObject* Resources::loadFromSource(ResourceSource& source, std::string_view name) {
    std::string err;
    GameObject* g = loadFromSource(source, name, err);
    if (!g) Log::error("Resources: cannot load \"" + std::string(name) + "\" from " + source.describe() + ": " + err);
    return g;
}

GameObject* Resources::loadFromSource(ResourceSource& source, std::string_view name, std::string& err) {
    err.clear();
    if (!validPath(name, err)) return nullptr;
    auto& s = state();
    // The source's id is in the key, so two sources can each have a prefab of the same name,
    // separate from the one loaded by path.
    const std::pair<uint64_t, std::string> key{source.sourceId(), std::string(name)};
    if (GameObject* g = cached(s, key)) return g;
    auto text = readFrom(source, name, err);
    if (!err.empty()) return nullptr;
    if (!text) {
        err = source.describe() + " has no \"" + std::string(name) + "\"";
        return nullptr;
    }
    return build(s, key, parseSceneText(*text, source.describe() + ":" + std::string(name)), source.sourceId(), err);
}

void Resources::addSource(std::shared_ptr<ResourceSource> source) {
    if (!source) return;
    auto& s = state();
    // A source added twice keeps its first place in the search order.
    for (const auto& x : s.sources)
        if (x == source) return;
    s.sources.push_back(std::move(source));
}

void Resources::removeSource(const ResourceSource& source) {
    auto& s = state();
    std::erase_if(s.sources, [&](const auto& x) { return x.get() == &source; });
    const uint64_t id = source.sourceId();
    std::erase_if(s.cache, [id](auto& e) {
        // Covers both ways in: for source 3, the keys (3, name) from loadFromSource() and the keys
        // (0, path) that it served to load().
        if (e.first.first != id && e.second.servedBy != id) return false;
        if (GameObject* g = e.second.root.get()) destroyImmediate(g);
        return true;
    });
}

void Resources::clearCache() {
    auto& s = state();
    // The entries are moved to a local map first, so the loop does not walk the live cache while
    // objects are being destroyed.
    auto cache = std::move(s.cache);
    s.cache.clear();
    for (auto& [key, e] : cache)
        if (GameObject* g = e.root.get()) destroyImmediate(g);
}

std::string Resources::templatePath(const GameObject& obj) {
    // The query works without an engine or a resources state, giving an empty string, where
    // state() would require a current engine.
    Engine* e = Engine::tryCurrent();
    if (!e) return {};
    auto* s = e->findService<ResourcesState>();
    if (!s) return {};
    // Only the template's root object matches, not its children. The result is the path or the
    // name within a source, without saying which.
    for (const auto& [key, entry] : s->cache)
        if (entry.root.get() == &obj) return key.second;
    return {};
}

} // namespace engine
