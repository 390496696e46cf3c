#pragma once

namespace engine {

// Registers the render components (MeshFilter, MeshRenderer, Camera, Light, ParticleSystem,
// TrailRenderer), the RenderSettings statics and the enumerations' names. Idempotent.
void registerRenderTypes();

} // namespace engine
