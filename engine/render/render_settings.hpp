#pragma once
// Scene-wide look of the running engine: the sky, the ambient light and the fog. The game switches them
// per world (ambient intensity 1.5 in one world, 0.5 in another) and turns the sky.
#include <memory>

#include "engine/core/math.hpp"

namespace engine {

class Material;
template <class C> class TypeInfo;

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    // The sky material (shaders "Sky/Gradient" or "Sky/Cube"); null draws the camera's background colour.
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> m);
    // The sky's turn about the vertical axis in degrees: the "_Rotation" of the sky material (0 without
    // one; setting it without a sky does nothing).
    static float skyboxRotation();
    static void setSkyboxRotation(float degrees);

    // Ambient light = ambientLight × ambientIntensity. Negative intensities are refused with a warning.
    static Color ambientLight();
    static void setAmbientLight(Color c);
    static float ambientIntensity();
    static void setAmbientIntensity(float v);

    static bool fog();
    static void setFog(bool on);
    static Color fogColor();
    static void setFogColor(Color c);
    static FogMode fogMode();
    static void setFogMode(FogMode m);
    static float fogDensity();                 // exponential modes; ≥ 0
    static void setFogDensity(float d);
    static float fogStartDistance();           // linear mode
    static void setFogStartDistance(float d);
    static float fogEndDistance();
    static void setFogEndDistance(float d);

    static void reflect(TypeInfo<RenderSettings>& t);
};

} // namespace engine
