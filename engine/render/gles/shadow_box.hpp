#pragma once
// Where the sun's shadow map lies: an orthographic box looking along the light, centred near what the
// camera looks at and snapped to whole texels of the map, so that as the camera moves every caster's
// shadow moves by whole texels and its edges do not crawl. Pure arithmetic, shared by the shadow pass
// and its tests.
#include "engine/core/math.hpp"

namespace engine::gles {

struct ShadowBox {
    Mat4 viewProj{1.0f};     // world to the box's clip space ([-1, 1] on every axis inside)
    Vec4 planes[6];          // a·p + d ≥ 0 inside, normalised: for culling casters
    float texel = 0;         // metres a texel covers
    float depthRange = 0;    // metres from the box's sun-side face to its far face

    // Whether a sphere touches the box.
    bool touches(const Vec3& centre, float radius) const;
};

// A box `radius` metres either side of `focus` across the light (a square map of `size` texels), from
// `towardsSun` metres on the sun's side of the focus (so that tall casters outside the view still throw
// their shadows into it) to `radius` beyond. `lightDir` is the way the light travels; any length but zero.
ShadowBox fitShadowBox(const Vec3& focus, const Vec3& lightDir, float radius, int size, float towardsSun);

// The point the box centres on for a camera at `eye` looking along `forward`: ahead of the camera, so
// that the box's square covers the near part of the view rather than what is behind.
Vec3 shadowFocus(const Vec3& eye, const Vec3& forward, float radius);

} // namespace engine::gles
