/*
 * Turns per-pointer callbacks into the button's three scene events. An accepted down puts the
 * pointer id in holders_, the matching up moves it to clickable_, and the click takes it out
 * again. Up and click each look for the id the step before left, so a refused press makes both do
 * nothing.
 */
#include "engine/ui/button.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

bool Button::isPressed() const {
    // With two holders and one of them slid off, the button still shows pressed; with no holders
    // it does not.
    return std::any_of(holders_.begin(), holders_.end(), [](const Holder& h) { return h.inside; });
}

void Button::handlePointerDown(const PointerEvent& e) {
    std::erase(clickable_, e.pointerId);   // a click is owed only to the press that follows
    if (!isActiveAndEnabled() || !isInteractable()) return;
    if (std::any_of(holders_.begin(), holders_.end(), [&](const Holder& h) { return h.pointerId == e.pointerId; }))
        return;
    // Recorded before the event fires, so listeners already see isHeld() as true.
    holders_.push_back({e.pointerId, true});
    refreshTint();
    onPointerDown.invoke();
}

void Button::handlePointerUp(const PointerEvent& e) {
    auto it = std::find_if(holders_.begin(), holders_.end(), [&](const Holder& h) { return h.pointerId == e.pointerId; });
    if (it == holders_.end()) return;
    holders_.erase(it);
    clickable_.push_back(e.pointerId);
    refreshTint();
    onPointerUp.invoke();
}

void Button::handlePointerClick(const PointerEvent& e) {
    auto it = std::find(clickable_.begin(), clickable_.end(), e.pointerId);
    if (it == clickable_.end()) return;
    clickable_.erase(it);
    if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}

void Button::handlePressInside(const PointerEvent& e, bool inside) {
    for (Holder& h : holders_)
        if (h.pointerId == e.pointerId) h.inside = inside;
    refreshTint();
}

void Button::onDisable() {
    const bool dying = isDestroying() || gameObject().isDestroying();
    // Must run before the lists are cleared: handlePointerUp has to find the pointer in holders_
    // or it fires nothing.
    if (Engine* eng = Engine::tryCurrent())
        if (EventSystem* es = eng->findService<EventSystem>()) es->releaseObject(gameObject(), dying);
    holders_.clear();
    // Drops the clicks that the releases just above made due.
    clickable_.clear();
    Selectable::onDisable();
}

void Button::reflect(TypeInfo<Button>& t) {
    t.field("onClick", &Button::onClick)
        .field("onPointerDown", &Button::onPointerDown)
        .field("onPointerUp", &Button::onPointerUp)
        .property("held", &Button::isHeld);
}

} // namespace engine
