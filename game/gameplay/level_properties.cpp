/*
 * Dresses a level's surroundings: on waking it puts the cube map on the sky material, and SetUpEnv
 * switches the scenery groups so that one environment replaces another. Each handled case sets all
 * five groups, so the result does not depend on what was shown before.
 */
#include "game/gameplay/level_properties.hpp"

#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "game/common/show.hpp"
#include "game/gameplay/main_script.hpp"

namespace game {

namespace {
} // namespace

void LevelProperties::awake() {
    if (skyBox && Mapcubemap) skyBox->setTexture("_Tex", Mapcubemap);
}

void LevelProperties::SetUpEnv(int i) {
    switch (i) {
        case 0:
            show(Space, false), show(Mountain, false), show(Mountan2, false), show(OtherPorps, false);
            show(City, true);
            break;
        case 1:
            show(Space, true);
            show(Mountain, false), show(Mountan2, false), show(City, false), show(OtherPorps, false);
            break;
        case 2:
            show(Space, false), show(City, false);
            show(OtherPorps, true);
            // The range excludes its upper end, so the draw is 0 or 1 and the two mountain sets
            // are equally likely. The sky changes only with Mountan2, and only if DrySky is set;
            // the other branch leaves the current sky.
            if (Random::range(0, 2) == 0) {
                show(Mountan2, true), show(Mountain, false);
                if (MainScript* ms = MainScript::Instance(); ms && ms->DrySky) RenderSettings::setSkybox(ms->DrySky);
            } else {
                show(Mountain, true), show(Mountan2, false);
            }
            break;
        case -1:
            show(Space, false), show(Mountain, false), show(Mountan2, false), show(City, false), show(OtherPorps, false);
            break;
        // Unlike -1, which hides every group, other numbers leave the scenery as it stands.
        default:
            break;
    }
}

void LevelProperties::reflect(TypeInfo<LevelProperties>& t) {
    t.field("skyBox", &LevelProperties::skyBox)
        .field("Mapcubemap", &LevelProperties::Mapcubemap)
        .field("Space", &LevelProperties::Space)
        .field("Mountain", &LevelProperties::Mountain)
        .field("Mountan2", &LevelProperties::Mountan2)
        .field("City", &LevelProperties::City)
        .field("OtherPorps", &LevelProperties::OtherPorps)
        .method("SetUpEnv", &LevelProperties::SetUpEnv);
}

} // namespace game
