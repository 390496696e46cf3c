/*
 * A repeating timer set up in awake drives Probe, which goes from a downward ray to the hit
 * object's renderer, its shared material, the main texture and finally one pixel. No state is kept
 * between probes.
 */
#include "game/track/effects/texture_ray_cast.hpp"

#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/texture.hpp"

namespace game {

// The method is passed by name, the same string that reflect registers; the first probe has no
// delay.
void TextureRayCast::awake() { invokeRepeating("probeTick", 0.0f, kInterval); }

bool TextureRayCast::Probe() {
    RaycastHit hit;
    if (!Physics::raycast(transform().position(), Vec3(0, -1, 0), kReach, hit)) return false;
    auto* renderer = hit.collider->getComponent<MeshRenderer>();
    std::shared_ptr<Material> ground = renderer ? renderer->sharedMaterial() : nullptr;
    std::shared_ptr<Texture> tex = ground ? ground->mainTexture() : nullptr;
    // An unreadable texture would log an error at every probe; it simply shows nothing.
    if (!tex || !tex->readable) return false;
    const Vec2 scale = ground->mainTextureScale();
    // The material's tiling scales the coordinate: u 0.25 on a 512-wide texture with scale 2 gives
    // column 256. Floor keeps negative coordinates going down, so -0.5 becomes -1 and not 0.
    const int x = int(std::floor(hit.textureCoord.x * float(tex->width()) * scale.x));
    const int y = int(std::floor(hit.textureCoord.y * float(tex->height()) * scale.y));
    const Color c = tex->getPixel(x, y);
    // The probe itself worked, so a missing cube still counts as success.
    if (!cube) return true;
    if (auto* shown = cube->getComponent<MeshRenderer>()) shown->material()->setColor("_Color", c);
    return true;
}

void TextureRayCast::reflect(TypeInfo<TextureRayCast>& t) {
    t.field("cube", &TextureRayCast::cube).method("Probe", &TextureRayCast::Probe).method("probeTick", &TextureRayCast::probeTick);
}

} // namespace game
