/*
 * Applies sky and fog to the shared render settings once, in awake.
 */
#include "game/menus/panels/menu_backdrop.hpp"

#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"

namespace game {

void MenuBackdrop::awake() {
    // An unset Sky keeps the current skybox, whereas the fog switch is written either way, so
    // false clears it.
    if (Sky) RenderSettings::setSkybox(Sky);
    RenderSettings::setFog(Fog);
    if (Fog) RenderSettings::setFogColor(FogColor);
}

void MenuBackdrop::reflect(TypeInfo<MenuBackdrop>& t) {
    t.field("Sky", &MenuBackdrop::Sky).field("Fog", &MenuBackdrop::Fog).field("FogColor", &MenuBackdrop::FogColor);
}

} // namespace game
