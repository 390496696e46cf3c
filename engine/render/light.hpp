#pragma once
// A light: directional (sun, along its transform's forward) or point (from its position, to `range`).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

enum class LightType { Directional, Point };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;   // metres, point lights

    static void reflect(TypeInfo<Light>& t);
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
