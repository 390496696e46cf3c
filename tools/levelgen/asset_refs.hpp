#pragma once
// Meshes and materials by their asset paths ("Meshes/box", "Colors/RRGGBB", "Materials/Track"); a path
// that does not resolve stops the generation with the registry's reason.
#include <memory>
#include <string>

namespace engine {
class Mesh;
class Material;
}

namespace levelgen {

std::shared_ptr<engine::Mesh> mesh(const std::string& shape);   // "Meshes/" + shape
std::shared_ptr<engine::Material> material(const std::string& path);

} // namespace levelgen
