/*
 * Keeps the sky, the ambient light and the fog in one state object that belongs to the current
 * engine, and reads and writes it through static accessors. Setters that take a plain number
 * refuse bad input with a warning and leave the old value in place; colours, modes and switches
 * are stored as given. The sky's rotation is the exception: it lives in the sky material, not in
 * the state. reflect() publishes the same accessors as static properties.
 */
#include "engine/render/render_settings.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflection.hpp"
#include "engine/render/material.hpp"

namespace engine {
namespace {

// These values hold until a setter changes them. Fog is off but fully configured, so setFog(true)
// alone gives exponential-squared fog of density 0.01.
struct RenderSettingsState {
    std::shared_ptr<Material> skybox;
    Color ambientLight{0.4f, 0.4f, 0.4f, 1};
    float ambientIntensity = 1;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStart = 0;
    float fogEnd = 300;
};

// Looked up on every call instead of being cached in a static, so the settings follow whichever
// engine is current.
RenderSettingsState& state() { return Engine::current().service<RenderSettingsState>(); }

// Distances and densities: finite and not negative, else refused with a warning naming the setting.
bool acceptable(const char* what, float v) {
    // Both tests are needed: positive infinity would pass v >= 0 alone. Zero is accepted, so an
    // ambient intensity or a fog density can be turned right down.
    if (std::isfinite(v) && v >= 0) return true;
    Log::warning(std::string("RenderSettings: ") + what + " " + std::to_string(v) +
                 " must be a finite number of 0 or more; unchanged");
    return false;
}

} // namespace

std::shared_ptr<Material> RenderSettings::skybox() { return state().skybox; }
// The rotation comes with the material, so a new sky shows its own "_Rotation", not the previous
// sky's.
void RenderSettings::setSkybox(std::shared_ptr<Material> m) { state().skybox = std::move(m); }

float RenderSettings::skyboxRotation() {
    const auto& sky = state().skybox;
    return sky ? sky->getFloat("_Rotation") : 0.0f;
}

void RenderSettings::setSkyboxRotation(float degrees) {
    // Checked before the fmod below, which would turn an infinite angle into NaN and store that in
    // the material.
    if (!std::isfinite(degrees)) {
        Log::warning("RenderSettings: the sky rotation must be a finite number of degrees; unchanged");
        return;
    }
    // fmod keeps the sign, so 450 is stored as 90 and -450 as -90; the getter returns this reduced
    // angle, not the one passed in. Anything else that uses the same material sees the change too.
    if (const auto& sky = state().skybox) sky->setFloat("_Rotation", std::fmod(degrees, 360.0f));
}

Color RenderSettings::ambientLight() { return state().ambientLight; }
void RenderSettings::setAmbientLight(Color c) { state().ambientLight = c; }
float RenderSettings::ambientIntensity() { return state().ambientIntensity; }
void RenderSettings::setAmbientIntensity(float v) {
    if (acceptable("ambient intensity", v)) state().ambientIntensity = v;
}

bool RenderSettings::fog() { return state().fog; }
void RenderSettings::setFog(bool on) { state().fog = on; }
Color RenderSettings::fogColor() { return state().fogColor; }
void RenderSettings::setFogColor(Color c) { state().fogColor = c; }
FogMode RenderSettings::fogMode() { return state().fogMode; }
void RenderSettings::setFogMode(FogMode m) { state().fogMode = m; }
float RenderSettings::fogDensity() { return state().fogDensity; }
void RenderSettings::setFogDensity(float d) {
    if (acceptable("fog density", d)) state().fogDensity = d;
}
float RenderSettings::fogStartDistance() { return state().fogStart; }
void RenderSettings::setFogStartDistance(float d) {
    if (acceptable("fog start distance", d)) state().fogStart = d;
}
float RenderSettings::fogEndDistance() { return state().fogEnd; }
void RenderSettings::setFogEndDistance(float d) {
    if (acceptable("fog end distance", d)) state().fogEnd = d;
}

void RenderSettings::reflect(TypeInfo<RenderSettings>& t) {
    // Bound to the public setters rather than to the state's fields, so a value written through a
    // property meets the same checks as one set from code.
    t.staticProperty("skybox", &RenderSettings::skybox, &RenderSettings::setSkybox)
        .staticProperty("skyboxRotation", &RenderSettings::skyboxRotation, &RenderSettings::setSkyboxRotation)
        .staticProperty("ambientLight", &RenderSettings::ambientLight, &RenderSettings::setAmbientLight)
        .staticProperty("ambientIntensity", &RenderSettings::ambientIntensity, &RenderSettings::setAmbientIntensity)
        .staticProperty("fog", &RenderSettings::fog, &RenderSettings::setFog)
        .staticProperty("fogColor", &RenderSettings::fogColor, &RenderSettings::setFogColor)
        .staticProperty("fogMode", &RenderSettings::fogMode, &RenderSettings::setFogMode)
        .staticProperty("fogDensity", &RenderSettings::fogDensity, &RenderSettings::setFogDensity)
        .staticProperty("fogStartDistance", &RenderSettings::fogStartDistance, &RenderSettings::setFogStartDistance)
        .staticProperty("fogEndDistance", &RenderSettings::fogEndDistance, &RenderSettings::setFogEndDistance);
}

} // namespace engine
