/*
 * Registers an enabled light with the current render world and, on disable, removes it only if a
 * world is found.
 */
#include "engine/render/light.hpp"

#include "engine/render/render_world.hpp"

namespace engine {

void Light::onEnable() { RenderWorld::current().add(this); }

void Light::onDisable() {
    if (RenderWorld* w = RenderWorld::find()) w->remove(this);
}

void Light::reflect(TypeInfo<Light>& t) {
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range);
}

} // namespace engine
