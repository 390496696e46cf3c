#pragma once
// GLSL sources of the backend, written once for GLSL ES 3.00 and GLSL 3.30 (glslHeader() comes first).
// Internal to engine/render/gles.

namespace engine::gles::shaders {

// Lit and unlit surfaces, instanced: per instance the model matrix's rows and a colour.
//
// Two looks. The full one lights each pixel: the sun with a specular highlight, hemisphere ambient
// from the sky and the ground, haze by distance that meets the sky's horizon colour, worked out in
// linear light (colours are squared on the way in and the square root taken on the way out, a cheap
// gamma of 2). FLAT is the old look, reckoned per vertex (exact for the sun on flat faces, and the
// cheapest for a software rasteriser, which spends its time per pixel); it stays as the yardstick the
// benchmarks compare against and as the low setting's fallback. Point lights are reckoned per vertex in
// both.
// Features by #define: NOTEX (no main texture: nothing to sample), DETAIL (detail albedo under a mask),
// EMISSION, EMISSION_MAP, UNLIT, FOG, POINTS (up to four point lights), FLAT; in the full look's lit
// surfaces SHADOW (the sun's shadow map dims the sun's light, never the ambient) and SHADOW_SOFT (four
// filtered lookups instead of one).
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aRow0;   // the model matrix's top three rows (affine)
layout(location = 5) in vec4 aRow1;
layout(location = 6) in vec4 aRow2;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec4 uMainST;
#ifdef DETAIL
uniform vec4 uDetailST;
out vec2 vDetailUv;
#endif
#ifndef UNLIT
uniform vec3 uLightDir;      // the way the sun's light travels
uniform vec3 uLightColor;    // colour × intensity
uniform vec3 uAmbient;
#ifdef POINTS
uniform int uPointCount;
uniform vec4 uPointPos[4];   // xyz, range
uniform vec3 uPointColor[4];
#endif
#endif
out vec2 vUv;
out vec4 vShade;             // FLAT: vertex colour × tint × light; else the linear albedo (alpha: colour × tint)
out float vDepth;
#ifndef FLAT
out vec3 vToCamera;
#ifndef UNLIT
out vec3 vNormal;
#ifdef POINTS
out vec3 vPoint;             // point lights, linear
#endif
#ifdef SHADOW
uniform mat4 uShadowMatrix;  // world to the map: texture coordinates and depth
uniform vec4 uShadow;        // normal offset (m), depth bias, the soft lookups' spread (uv)
out vec3 vShadow;
#endif
#endif
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec4 world = vec4(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p), 1.0);
    vUv = aUv * uMainST.xy + uMainST.zw;
#ifdef DETAIL
    vDetailUv = aUv * uDetailST.xy + uDetailST.zw;
#endif
    vec4 color = aColor * aTint;
#ifndef FLAT
    vToCamera = uCameraPos - world.xyz;
#endif
#ifdef UNLIT
    vShade = color;
#else
    // The normal matrix is the inverse transpose of the model's 3×3 part: up to a scale (normalised
    // away), its columns are the cross products of the model's columns.
    vec3 c0 = vec3(aRow0.x, aRow1.x, aRow2.x), c1 = vec3(aRow0.y, aRow1.y, aRow2.y), c2 = vec3(aRow0.z, aRow1.z, aRow2.z);
    vec3 k0 = cross(c1, c2);
    // A mirrored object (negative determinant) would turn its normals inside out; turn them back.
    vec3 n = normalize(mat3(k0, cross(c2, c0), cross(c0, c1)) * aNormal) * sign(dot(c0, k0));
#ifdef FLAT
    vec3 light = uAmbient + uLightColor * max(dot(n, -uLightDir), 0.0);
#else
    vec3 light = vec3(0.0);
#endif
#ifdef POINTS
    for (int i = 0; i < 4; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - world.xyz;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
#endif
#ifdef FLAT
    vShade = vec4(color.rgb * light, color.a);
#else
    vShade = vec4(color.rgb * color.rgb, color.a);
    vNormal = n;
#ifdef SHADOW
    // Looked up a little out along the normal and towards the sun, so a lit face never shadows itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadow.x, 1.0)).xyz - vec3(0.0, 0.0, uShadow.y);
#endif
#ifdef POINTS
    vPoint = light;
#endif
#endif
#endif
#if defined(FLAT) || !defined(FOG)
    vDepth = dot(world.xyz - uCameraPos, uCameraForward);
#else
    vDepth = 0.0;
#endif
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kSurfaceFragment = R"(
in vec2 vUv;
in vec4 vShade;
in float vDepth;
#ifdef DETAIL
in vec2 vDetailUv;
uniform sampler2D uDetailAlbedo;
uniform sampler2D uDetailMask;
#endif
#ifndef NOTEX
uniform sampler2D uMainTex;
#endif
#ifdef EMISSION
uniform vec3 uEmission;
#ifdef EMISSION_MAP
uniform sampler2D uEmissionMap;
#endif
#endif
#ifdef FOG
uniform vec3 uFogColor;
uniform vec4 uFog;           // mode (1 linear, 2 exp, 3 exp2), start, end, density
#endif
#ifndef FLAT
in vec3 vToCamera;
#endif
#if !defined(FLAT) && !defined(UNLIT)
in vec3 vNormal;
#ifdef POINTS
in vec3 vPoint;
#endif
uniform vec3 uLightDir;
uniform vec3 uLightColor;    // linear
uniform vec3 uSkyLight;      // hemisphere ambient, linear
uniform vec3 uGroundLight;
uniform vec2 uGloss;         // specular strength, exponent
#ifdef SHADOW
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uShadow;
// How much of the sun reaches the pixel: each lookup compares against four texels and blends them
// (linear filtering on a comparison texture); towards the map's edge the shadow fades out, so its
// end is never seen as a line.
float sunReach() {
#ifdef SHADOW_SOFT
    float o = uShadow.z;
    float k = 0.25 * (texture(uShadowMap, vShadow + vec3(-o, -o, 0.0)) + texture(uShadowMap, vShadow + vec3(o, -o, 0.0)) +
                      texture(uShadowMap, vShadow + vec3(-o, o, 0.0)) + texture(uShadowMap, vShadow + vec3(o, o, 0.0)));
#else
    float k = texture(uShadowMap, vShadow);
#endif
    vec2 e = abs(vShadow.xy * 2.0 - 1.0);
    return mix(k, 1.0, clamp((max(e.x, e.y) - 0.8) * 6.0, 0.0, 1.0));
}
#endif
#endif
out vec4 fragColor;
void main() {
#ifdef NOTEX
    vec4 c = vShade;
#else
    vec4 t = texture(uMainTex, vUv);
#ifdef FLAT
    vec4 c = t * vShade;
#else
    vec4 c = vec4(t.rgb * t.rgb, t.a) * vShade;
#endif
#endif
#ifdef DETAIL
    vec3 detail = texture(uDetailAlbedo, vDetailUv).rgb * 2.0;
#ifndef FLAT
    detail *= detail;
#endif
    c.rgb *= mix(vec3(1.0), detail, texture(uDetailMask, vUv).a);
#endif
#if !defined(FLAT) && !defined(UNLIT)
    vec3 n = normalize(vNormal);
    float dist2 = dot(vToCamera, vToCamera);
    vec3 v = vToCamera * inversesqrt(max(dist2, 1e-8));
    vec3 l = -uLightDir;
    float diffuse = max(dot(n, l), 0.0);
    vec3 h = normalize(l + v);
    // Schlick's stand-in for pow(x, e): one division instead of a logarithm and an exponential.
    float x = max(dot(n, h), 0.0);
    float spec = diffuse > 0.0 ? x / (uGloss.y - uGloss.y * x + x) * uGloss.x : 0.0;
#ifdef SHADOW
    float reach = sunReach();
    diffuse *= reach;
    spec *= reach;
#endif
    vec3 light = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5) + uLightColor * diffuse;
#ifdef POINTS
    light += vPoint;
#endif
    c.rgb = c.rgb * light + uLightColor * spec;
#elif !defined(FLAT)
    c.rgb *= c.rgb;
#endif
#ifdef EMISSION
#ifdef FLAT
#ifdef EMISSION_MAP
    c.rgb += uEmission * texture(uEmissionMap, vUv).rgb;
#else
    c.rgb += uEmission;
#endif
#else
#ifdef EMISSION_MAP
    vec3 e = uEmission * texture(uEmissionMap, vUv).rgb;
#else
    vec3 e = uEmission;
#endif
    c.rgb += e * e;
#endif
#endif
#ifdef FOG
#ifdef FLAT
    float f;
    if (uFog.x < 1.5) f = (uFog.z - vDepth) / max(uFog.z - uFog.y, 1e-4);
    else if (uFog.x < 2.5) f = exp(-uFog.w * vDepth);
    else f = exp(-(uFog.w * vDepth) * (uFog.w * vDepth));
    c.rgb = mix(uFogColor, c.rgb, clamp(f, 0.0, 1.0));
#else
    // By distance, not view depth, so the haze is the same all round and meets the sky's horizon.
#ifdef UNLIT
    float dist2 = dot(vToCamera, vToCamera);
#endif
    float f;
    if (uFog.x > 2.5) f = exp(-uFog.w * uFog.w * dist2);   // the worlds' haze: no square root needed
    else if (uFog.x > 1.5) f = exp(-uFog.w * sqrt(dist2));
    else f = (uFog.z - sqrt(dist2)) / max(uFog.z - uFog.y, 1e-4);
    c.rgb = mix(uFogColor, c.rgb, clamp(f, 0.0, 1.0));
#endif
#endif
#ifdef FLAT
    fragColor = c;
#else
    fragColor = vec4(sqrt(max(c.rgb, vec3(0.0))), c.a);
#endif
}
)";

// The gradient sky: a dome round the camera whose vertices carry the colours, so a pixel only
// interpolates (the sky is most of many frames' pixels). It sits on the far plane and is drawn after
// the opaque objects, so it only fills what they left empty.
inline constexpr const char* kSkyDomeVertex = R"(
layout(location = 0) in vec3 aPos;   // a unit sphere
uniform mat4 uViewRotProj;           // projection × the view's rotation
uniform float uRotation;             // degrees about +Y
uniform float uExposure;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    float y = aPos.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, pow(-y, 0.5));
    vColor = c * uExposure;
    float a = radians(uRotation);
    vec3 d = vec3(aPos.x * cos(a) + aPos.z * sin(a), aPos.y, -aPos.x * sin(a) + aPos.z * cos(a));
    vec4 clip = uViewRotProj * vec4(d, 1.0);
    gl_Position = clip.xyww;
}
)";

// Draws whose colour is all worked out per vertex (the plain sky dome, the hills).
inline constexpr const char* kVertexColourFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// The full look's sky, in up to three draws over one dome whose rings crowd towards the horizon, so
// that what is worked out per vertex follows the sky's curves. A software rasteriser spends its time
// per pixel and runs both sides of a branch, so each part gets its own program and a pixel does as
// little as it can: the gradient is reckoned per vertex everywhere; clouds add one bilinear lookup in
// a picture that already holds their colour and cover (remade when the look changes), laid on a plane
// overhead and fading out towards the horizon; below the horizon the far ground is seen through the
// haze by the distance a ray from the camera travels to reach it, per pixel, so it meets the level's
// hazed ground plane without a seam (and those pixels are few: the level's own ground covers most).
// SKY_CLOUDS: the clouds' lookup; SKY_GROUND: the far ground under the haze. Neither: the gradient.
inline constexpr const char* kSkyFullVertex = R"(
layout(location = 0) in vec3 aPos;   // a unit sphere
uniform mat4 uViewRotProj;
uniform float uRotation;
uniform vec3 uTop;           // already × exposure
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec4 uCloud;         // offset xy
#ifdef SKY_GROUND
out float vDown;             // how far below the horizon
#else
out vec3 vColor;
#endif
#ifdef SKY_CLOUDS
out vec3 vCloud;             // the picture's uv; how much of the clouds shows (fading to the horizon)
#endif
void main() {
    float y = aPos.y;
#ifdef SKY_GROUND
    vDown = -y;
#else
    vColor = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, sqrt(-y));
#endif
#ifdef SKY_CLOUDS
    vCloud = vec3(aPos.xz / (y + 0.1) * 0.12 + uCloud.xy, smoothstep(0.0, 0.12, y));
#endif
    float a = radians(uRotation);
    vec3 d = vec3(aPos.x * cos(a) + aPos.z * sin(a), aPos.y, -aPos.x * sin(a) + aPos.z * cos(a));
    vec4 clip = uViewRotProj * vec4(d, 1.0);
    gl_Position = clip.xyww;
}
)";

inline constexpr const char* kSkyFullFragment = R"(
#ifdef SKY_GROUND
in float vDown;
uniform vec3 uHorizon;
uniform vec4 uGround;        // linear ground colour
uniform vec2 uHaze;          // camera height above the ground × haze density
#else
in vec3 vColor;
#endif
#ifdef SKY_CLOUDS
in vec3 vCloud;
uniform sampler2D uClouds;   // rgb: the clouds' colour as shown, a: their cover
#endif
out vec4 fragColor;
void main() {
#ifdef SKY_GROUND
    float k = uHaze.x / max(vDown, 1e-4);
    fragColor = vec4(sqrt(mix(uHorizon * uHorizon, uGround.rgb, exp(-k * k))), 1.0);
#elif defined(SKY_CLOUDS)
    vec4 t = texture(uClouds, vCloud.xy);
    fragColor = vec4(mix(vColor, t.rgb, t.a * vCloud.z), 1.0);
#else
    fragColor = vec4(vColor, 1.0);
#endif
}
)";

// Far hills: rings of silhouettes round the horizon, drawn after the sky where nothing nearer is,
// their colour half swallowed by the haze (the nearer ring less so), reckoned per vertex.
inline constexpr const char* kHillsVertex = R"(
layout(location = 0) in vec4 aHill;   // direction x, z on the horizon; height (0..1); 0 at the foot, 1 on top
uniform mat4 uViewRotProj;
uniform vec2 uHill;                   // height in radians, how far out the ring is (0 far .. 1 near)
uniform vec3 uHorizon;                // linear
uniform vec3 uHillColor;              // linear
uniform float uStrength;              // how much of the hill shows through the haze
out vec3 vColor;
void main() {
    float e = aHill.w * aHill.z * uHill.x;
    vec3 d = vec3(aHill.x * cos(e), sin(e) - (1.0 - aHill.w) * 0.03, aHill.y * cos(e));
    vColor = sqrt(mix(uHorizon, uHillColor, uStrength * (0.6 + 0.4 * aHill.w)));
    vec4 clip = uViewRotProj * vec4(d, 1.0);
    gl_Position = clip.xyww;
}
)";

// The textured sky: a full-screen triangle whose pixels look `_Tex` up by view direction, as a 6:1 strip
// of cube faces (+X, -X, +Y, -Y, +Z, -Z) or an equirectangular panorama.
inline constexpr const char* kSkyTexVertex = R"(
uniform mat3 uCameraRot;     // camera to world (engine axes: +Z ahead)
uniform vec2 uTanHalf;       // tan of half the field of view, x and y
uniform float uRotation;     // degrees about +Y
out vec3 vDir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec3 d = uCameraRot * vec3(p.x * uTanHalf.x, p.y * uTanHalf.y, 1.0);
    float a = radians(uRotation);
    vDir = vec3(d.x * cos(a) - d.z * sin(a), d.y, d.x * sin(a) + d.z * cos(a));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyTexFragment = R"(
in vec3 vDir;
uniform float uExposure;
uniform sampler2D uTex;
uniform vec3 uTint;
uniform float uStrip;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
    vec3 d = normalize(vDir);
    vec2 uv;
    if (uStrip > 0.5) {
        vec3 ad = abs(d);
        float face;
        vec2 st;
        if (ad.x >= ad.y && ad.x >= ad.z) { face = d.x > 0.0 ? 0.0 : 1.0; st = vec2(d.x > 0.0 ? -d.z : d.z, d.y) / ad.x; }
        else if (ad.y >= ad.z) { face = d.y > 0.0 ? 2.0 : 3.0; st = vec2(d.x, d.y > 0.0 ? -d.z : d.z) / ad.y; }
        else { face = d.z > 0.0 ? 4.0 : 5.0; st = vec2(d.z > 0.0 ? d.x : -d.x, d.y) / ad.z; }
        uv = vec2((face + clamp(st.x * 0.5 + 0.5, 0.002, 0.998)) / 6.0, st.y * 0.5 + 0.5);
    } else {
        uv = vec2(atan(d.x, d.z) / (2.0 * PI) + 0.5, asin(clamp(d.y, -1.0, 1.0)) / PI + 0.5);
    }
    fragColor = vec4(texture(uTex, uv).rgb * uTint * uExposure, 1.0);
}
)";

// Camera-facing particles, trail ribbons and contact shadows: world-space vertices with a colour, textured.
inline constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uPull;          // camera position, metres to move each vertex towards it (contact shadows)
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    vec3 toCamera = uPull.xyz - aPos;
    gl_Position = uViewProj * vec4(aPos + toCamera * (uPull.w / max(length(toCamera), 1e-3)), 1.0);
}
)";

inline constexpr const char* kBillboardFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor * uColor;
}
)";

// The shadow map's depths: the casters' positions seen from the sun, instanced as the surfaces are.
inline constexpr const char* kShadowDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aRow0;
layout(location = 5) in vec4 aRow1;
layout(location = 6) in vec4 aRow2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uLightViewProj * vec4(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p), 1.0);
}
)";

inline constexpr const char* kShadowDepthFragment = R"(
void main() {
}
)";

} // namespace engine::gles::shaders
