#pragma once
// Shared, immutable-by-convention resources (materials, textures, clips, meshes) referenced by path.
#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // The resource path it was loaded from; empty for assets made in code.
    std::string path;
    // Name shown in tools and error messages ("Material", "AudioClip", ...).
    virtual const char* assetType() const = 0;
};

} // namespace engine
