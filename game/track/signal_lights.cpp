/*
 * Paints up to four child lamps in the stop colour at start, then switches them to the drive
 * colour in child order. start() must fill _lights before the sequence runs, since the sequence
 * walks that list. It begins by itself with runOnStart, otherwise through StartTrafficLights.
 */
#include "game/track/signal_lights.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/track/track_common.hpp"

namespace game {

void SignalLights::start() {
    // With fewer than four children the remaining slots stay empty; paint() skips them.
    _lights.assign(4, Ref<GameObject>());
    const int n = transform().childCount();
    for (int i = 0; i < 4 && i < n; ++i) _lights[size_t(i)] = &transform().child(i)->gameObject();
    for (const Ref<GameObject>& lamp : _lights) paint(lamp.get(), stopColor);
    if (runOnStart) StartTrafficLights();
}

void SignalLights::StartTrafficLights() { startRoutine(sequence(), "lights"); }

Routine SignalLights::sequence() {
    co_await WaitForSeconds(startDelay);
    // With the default delays the lamps switch 1, 1.5, 2 and 2.5 seconds after the start. An empty
    // slot still takes up its delay.
    for (size_t i = 0; i < _lights.size(); ++i) {
        paint(_lights[i].get(), DriveColor);
        co_await WaitForSeconds(lightSwitchingDelay);
    }
}

// The lamp's own colour and glow, and the light on its first child.
void SignalLights::paint(GameObject* lamp, const Color& c) {
    if (!lamp) return;
    if (auto* r = lamp->getComponent<MeshRenderer>()) {
        std::shared_ptr<Material> m = r->material();
        if (m) {
            m->setColor("_Color", c);
            m->setColor("_EmissionColor", c);
        }
    }
    if (GameObject* first = childAt(*lamp, 0))
        if (auto* l = first->getComponent<Light>()) l->color = c;
}

void SignalLights::reflect(TypeInfo<SignalLights>& t) {
    using S = SignalLights;
    t.field("startDelay", &S::startDelay)
        .field("lightSwitchingDelay", &S::lightSwitchingDelay)
        .field("runOnStart", &S::runOnStart)
        .field("stopColor", &S::stopColor)
        .field("DriveColor", &S::DriveColor)
        .field("_lights", &S::_lights)
        .method("StartTrafficLights", &S::StartTrafficLights);
}

} // namespace game
