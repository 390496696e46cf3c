#pragma once
// Re-dresses the shared track materials for a world: each record's material takes over every
// property of one of two source looks and that look's shader.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"

namespace engine {
class Material;
}

namespace game {

using namespace engine;

struct TrackMaterialInfo {
    static constexpr const char* recordName = "TrackMaterialInfo";
    std::shared_ptr<Material> actual_mat;   // the material the tracks draw with
    std::shared_ptr<Material> galaxy_mat, city_mat;
    std::string galaxy_shader, city_shader;
    static void reflect(TypeInfo<TrackMaterialInfo>& t);
};

class MaterialsHandling : public Behaviour {
public:
    std::vector<TrackMaterialInfo> mat_info;

    // World 1 takes the galaxy look; every other value the city look.
    void MaterialUpdate(int mode);

    static void reflect(TypeInfo<MaterialsHandling>& t);
};

} // namespace game
