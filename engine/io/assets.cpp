/*
 * Keeps one process-wide table of assets by path and one of loaders by asset type, both behind a
 * single mutex. resolve() ties them together: it looks for a registered asset, otherwise runs the
 * loader for the type and registers what that makes, so later lookups share the same object.
 */
#include "engine/io/assets.hpp"

#include <map>
#include <mutex>

#include "engine/core/asset.hpp"

namespace engine {
namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> allows lookup by string_view without building a string.
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> assets;
    std::map<std::string, Assets::Loader, std::less<>> loaders;
};

Registry& registry() {
    // Built on the first call, so static initialisers elsewhere can register assets whatever order
    // they run in.
    static Registry r;
    return r;
}

} // namespace

void Assets::add(std::string path, std::shared_ptr<Asset> asset) {
    // Must come before the move of path below, which leaves it unspecified.
    if (asset && asset->path.empty()) asset->path = path;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.assets[std::move(path)] = std::move(asset);
}

std::shared_ptr<Asset> Assets::find(std::string_view path) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.assets.find(path);
    return it == r.assets.end() ? nullptr : it->second;
}

void Assets::remove(std::string_view path) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Found first and erased by iterator, since erasing by a string_view key needs C++23. Holders
    // of the shared pointer keep the asset alive.
    if (auto it = r.assets.find(path); it != r.assets.end()) r.assets.erase(it);
}

void Assets::registerLoader(std::string assetType, Loader loader) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.loaders[std::move(assetType)] = std::move(loader);
}

std::shared_ptr<Asset> Assets::resolve(std::string_view path, std::string_view assetType, std::string& error) {
    error.clear();
    if (auto a = find(path)) return a;
    Loader loader;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        // Copied out, so the loader stays usable after the lock is released even if it is replaced
        // meanwhile. Running it under this non-recursive mutex would deadlock as soon as it looked
        // up another asset.
        if (auto it = r.loaders.find(assetType); it != r.loaders.end()) loader = it->second;
    }
    const std::string p(path);
    if (!loader) {
        error = "unknown asset \"" + p + "\" (none registered, and no loader for " + std::string(assetType) + ")";
        return nullptr;
    }
    // The loader runs unlocked: it may look up other assets.
    std::shared_ptr<Asset> made;
    try {
        made = loader(p);
    } catch (const std::exception& e) {
        error = "asset \"" + p + "\" could not be loaded: " + e.what();
        return nullptr;
    }
    if (!made) {
        error = "unknown asset \"" + p + "\" (the " + std::string(assetType) + " loader has none)";
        return nullptr;
    }
    add(p, made);
    return made;
}

void Assets::clear() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.assets.clear();
    r.loaders.clear();
}

} // namespace engine
