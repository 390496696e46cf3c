#pragma once
// The asset registry: shared resources (materials, clips, meshes) by path. Process-wide, because
// assets are shared values rather than scene objects. A file field {"asset": path} is looked up here
// first, then made by the loader registered for the field's asset type.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Asset;

class Assets {
public:
    // Makes an asset of one type from its path; null when there is none (it may throw with a reason).
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& path)>;

    // Registers `asset` under `path` (replacing any earlier one); an asset without a path takes it.
    static void add(std::string path, std::shared_ptr<Asset> asset);
    static std::shared_ptr<Asset> find(std::string_view path);
    static void remove(std::string_view path);
    static void registerLoader(std::string assetType, Loader loader);

    // The registered asset at `path`, else one made by the loader for `assetType` (then registered).
    // Null with the reason in `error` when neither has it.
    static std::shared_ptr<Asset> resolve(std::string_view path, std::string_view assetType, std::string& error);

    // Forgets every asset and loader (tests).
    static void clear();
};

} // namespace engine
