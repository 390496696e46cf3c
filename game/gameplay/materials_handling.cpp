/*
 * Copies one of two source looks onto each shared track material and then sets that look's shader.
 * The records come from reflected fields, and a record with no target material is skipped.
 */
#include "game/gameplay/materials_handling.hpp"

#include "engine/render/material.hpp"
#include "game/common/numbering.hpp"

namespace game {

void TrackMaterialInfo::reflect(TypeInfo<TrackMaterialInfo>& t) {
    t.field("actual_mat", &TrackMaterialInfo::actual_mat)
        .field("galaxy_mat", &TrackMaterialInfo::galaxy_mat)
        .field("city_mat", &TrackMaterialInfo::city_mat)
        .field("galaxy_shader", &TrackMaterialInfo::galaxy_shader)
        .field("city_shader", &TrackMaterialInfo::city_shader);
}

void MaterialsHandling::MaterialUpdate(int mode) {
    const bool galaxy = mode == Mode::Dragon;
    for (const TrackMaterialInfo& info : mat_info) {
        if (!info.actual_mat) continue;
        // References pick the source without copying the shared pointer; a missing source leaves
        // the material's properties as they are, yet its shader is still considered.
        const std::shared_ptr<Material>& from = galaxy ? info.galaxy_mat : info.city_mat;
        if (from) info.actual_mat->copyPropertiesFrom(*from);
        // The shader is set after the copy, so the named one has the last word.
        const std::string& shader = galaxy ? info.galaxy_shader : info.city_shader;
        // An unnamed shader keeps the one the material has (setShader refuses empty names loudly).
        if (!shader.empty()) info.actual_mat->setShader(shader);
    }
}

void MaterialsHandling::reflect(TypeInfo<MaterialsHandling>& t) {
    t.field("mat_info", &MaterialsHandling::mat_info).method("MaterialUpdate", &MaterialsHandling::MaterialUpdate);
}

} // namespace game
