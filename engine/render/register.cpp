/*
 * Makes the render layer's enumerations and classes known to reflection under fixed names, in a
 * single call. The core types go first, then the enumerations, then the classes with their base
 * types. The lists are written out by hand, so a new enumerator or component stays unknown to
 * reflection until it gets an entry here.
 */
#include "engine/render/register.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/render/world_look.hpp"

namespace engine {

void registerCoreTypes();   // engine/core: the bases must be known first

void registerRenderTypes() {
    registerCoreTypes();
    // Each pair ties a name to the enumerator's own integer value, so reordering an enum in its
    // header needs no change here, while renaming an enumerator leaves the registered string as it
    // was.
    reflectEnum<LightType>({{"Directional", int(LightType::Directional)}, {"Point", int(LightType::Point)}});
    reflectEnum<CameraClearFlags>({{"Skybox", int(CameraClearFlags::Skybox)},
                                   {"SolidColor", int(CameraClearFlags::SolidColor)},
                                   {"Depth", int(CameraClearFlags::Depth)},
                                   {"Nothing", int(CameraClearFlags::Nothing)}});
    reflectEnum<SimulationSpace>({{"Local", int(SimulationSpace::Local)}, {"World", int(SimulationSpace::World)}});
    reflectEnum<ParticleBlend>({{"Alpha", int(ParticleBlend::Alpha)}, {"Additive", int(ParticleBlend::Additive)}});
    reflectEnum<FogMode>({{"Linear", int(FogMode::Linear)},
                          {"Exponential", int(FogMode::Exponential)},
                          {"ExponentialSquared", int(FogMode::ExponentialSquared)}});
    reflectEnum<TextureWrap>({{"Repeat", int(TextureWrap::Repeat)}, {"Clamp", int(TextureWrap::Clamp)}});
    reflectEnum<TextureFilter>({{"Point", int(TextureFilter::Point)}, {"Bilinear", int(TextureFilter::Bilinear)}});
    // The second template argument is the base class: MeshFilter derives from Component directly,
    // the other components below from Behaviour.
    Reflection::registerClass<MeshFilter, Component>("MeshFilter");
    Reflection::registerClass<MeshRenderer, Behaviour>("MeshRenderer");
    Reflection::registerClass<Camera, Behaviour>("Camera");
    Reflection::registerClass<Light, Behaviour>("Light");
    Reflection::registerClass<ParticleSystem, Behaviour>("ParticleSystem");
    Reflection::registerClass<TrailRenderer, Behaviour>("TrailRenderer");
    Reflection::registerClass<WorldLook, Behaviour>("WorldLook");
    Reflection::registerClass<ContactShadow, Behaviour>("ContactShadow");
    // No base is given: this is a holder of static properties, not a component.
    Reflection::registerClass<RenderSettings>("RenderSettings");
}

} // namespace engine
