/*
 * Turns asset paths into typed meshes and materials through the engine's asset registry; a path
 * that resolves to another kind of asset fails the cast and throws like an unresolved one, with
 * whatever text err holds.
 */
#include "tools/levelgen/asset_refs.hpp"

#include <stdexcept>

#include "engine/io/assets.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace levelgen {

std::shared_ptr<engine::Mesh> mesh(const std::string& shape) {
    std::string err;
    auto m = std::dynamic_pointer_cast<engine::Mesh>(engine::Assets::resolve("Meshes/" + shape, engine::Mesh::kAssetType, err));
    if (!m) throw std::runtime_error(err);
    return m;
}

std::shared_ptr<engine::Material> material(const std::string& path) {
    std::string err;
    auto m = std::dynamic_pointer_cast<engine::Material>(engine::Assets::resolve(path, engine::Material::kAssetType, err));
    if (!m) throw std::runtime_error(err);
    return m;
}

} // namespace levelgen
