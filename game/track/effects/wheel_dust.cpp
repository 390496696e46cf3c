/*
 * Each update turns the vehicle's motion into one intensity between 0 and 1, then gives every
 * driven wheel on the ground its share of puffs at that rate. The fraction of a puff left over is
 * carried per wheel to the next frame. The colour is worked out on the first active update and
 * again when the world look changes.
 */
#include "game/track/effects/wheel_dust.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/world_look.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace game {

namespace {

// Linear 0 to 1 between the two bounds, clamped; when they are equal or reversed it becomes a step
// at from, which avoids dividing by zero.
float ramp(float v, float from, float to) { return to > from ? std::clamp((v - from) / (to - from), 0.0f, 1.0f) : (v >= from ? 1.0f : 0.0f); }

} // namespace

void WheelDust::start() {
    vehicle_ = getComponent<VehicleController>();
    // A system assigned beforehand wins; otherwise the transform found under the name WheelDust
    // supplies it.
    if (!Dust) {
        if (Transform* t = transform().find("WheelDust")) Dust = t->gameObject().getComponent<ParticleSystem>();
    }
}

float WheelDust::intensity() const {
    VehicleController* vc = vehicle_.get();
    if (!vc) return 0;
    const float kmh = vc->speed();
    // Dust sets in at 0.3 and climbs to 1: with the defaults, 40 km/h gives 0.3, 75 km/h gives 0.5
    // * 0.7 + 0.3 = 0.65, and 110 km/h gives 1.
    float k = ramp(kmh, minSpeed, fullSpeed) * 0.7f + (kmh >= minSpeed ? 0.3f : 0.0f);
    if (Rigidbody* rb = vc->rigidbody()) {
        const float sideways = std::fabs(glm::dot(rb->velocity(), transform().right()));
        // The strongest cause wins and they do not add up. A slide is thickest at three times
        // slideSpeed: by default 5 m/s gives 0.65 and 7.5 m/s gives 1.
        k = std::max(k, ramp(sideways, slideSpeed, slideSpeed * 3) * 0.7f + (sideways >= slideSpeed ? 0.3f : 0.0f));
    }
    if (vc->appliedInputs().handBrake > 0.5f && kmh >= handBrakeSpeed) k = std::max(k, 0.8f);
    return k;
}

Color WheelDust::dustColor() const {
    const WorldLook* look = WorldLook::current();
    if (!look) return surfaceColor;
    // The hue of the light the ground gives back, at the brightness of the plain surface colour.
    const Color g = look->ambientGround;
    // The floor of 0.001 keeps a black ambient colour from dividing by zero.
    const float gl = std::max((g.r + g.g + g.b) / 3, 1e-3f);
    const float sl = (surfaceColor.r + surfaceColor.g + surfaceColor.b) / 3;
    // Dividing by the ambient average and multiplying by the surface average keeps the hue but
    // swaps the brightness: ambient (0.2, 0.4, 0.6) with the default surface gives about (0.31,
    // 0.63, 0.94). Channels are capped at 1.
    const Color tinted(std::min(g.r / gl * sl, 1.0f), std::min(g.g / gl * sl, 1.0f), std::min(g.b / gl * sl, 1.0f), surfaceColor.a);
    return Color::lerp(surfaceColor, tinted, 0.5f);
}

void WheelDust::update() {
    ParticleSystem* dust = Dust.get();
    VehicleController* vc = vehicle_.get();
    if (!dust || !vc || !dust->isActiveAndEnabled()) return;
    const WorldLook* look = WorldLook::current();
    if (!coloured_ || look != look_) {
        const Color c = dustColor();
        dust->startColor = c;
        // The same colour with zero alpha, so a puff fades out without changing hue.
        dust->endColor = Color(c.r, c.g, c.b, 0);
        look_ = look;
        coloured_ = true;
    }
    const float dt = Time::deltaTime();
    const float k = intensity();
    // owed_ has kMaxWheels slots, so wheels beyond that throw no dust.
    const int n = std::min(vc->wheelCount(), kMaxWheels);
    // Puffs drift up and back from the wheel, away from the way the vehicle goes.
    const Vec3 away = glm::normalize(Vec3(0, 1, 0) - transform().forward() * 0.6f);
    for (int i = 0; i < n; ++i) {
        // Without a wheel list every wheel counts as driven; with one, a wheel needs drive or the
        // hand brake.
        const bool driven = vc->wheels.empty() || (size_t(i) < vc->wheels.size() && (vc->wheels[size_t(i)].drive || vc->wheels[size_t(i)].handBrake));
        const WheelState w = vc->wheelState(i);
        if (!driven || !w.grounded || k <= 0 || !(dt > 0)) {
            // Dropping the fraction means a wheel that lands again starts from nothing.
            owed_[i] = 0;
            continue;
        }
        // At intensity 0.65 the default rate is 23.4 puffs a second, or 0.39 a frame at 60 frames
        // a second. The third frame reaches 1.17, emits one puff and keeps 0.17.
        owed_[i] += puffsPerSecond * k * dt;
        const int puffs = int(owed_[i]);
        if (puffs <= 0) continue;
        owed_[i] -= float(puffs);
        dust->emitAt(w.contactPoint + Vec3(0, 0.15f, 0), away, puffs);
    }
}

void WheelDust::reflect(TypeInfo<WheelDust>& t) {
    t.field("Dust", &WheelDust::Dust)
        .field("minSpeed", &WheelDust::minSpeed)
        .field("fullSpeed", &WheelDust::fullSpeed)
        .field("slideSpeed", &WheelDust::slideSpeed)
        .field("handBrakeSpeed", &WheelDust::handBrakeSpeed)
        .field("puffsPerSecond", &WheelDust::puffsPerSecond)
        .field("surfaceColor", &WheelDust::surfaceColor)
        .property("intensity", &WheelDust::intensity);
}

} // namespace game
