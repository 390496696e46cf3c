/*
 * Works out whether a widget can be used and tints its target graphic to match, again on each
 * lateUpdate, so that a change of pressed state or enclosing canvas group needs no notice.
 */
#include "engine/ui/selectable.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    refreshTint();
}

// Enabled groups on this object and up its parent chain can only take interaction away; one that
// allows it doesn't override another that forbids it.
bool Selectable::isInteractable() const {
    if (!interactable_) return false;
    // Asked every frame for every button: walk the components without gathering them.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable) return false;
    return true;
}

Graphic* Selectable::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Selectable::refreshTint() {
    if (transition != SelectableTransition::ColorTint) return;
    Graphic* g = target();
    if (!g) return;
    // Disabled is tested first, so a widget switched off while held stops looking pressed.
    if (!isInteractable()) g->setTint(disabledColor);
    else if (isPressed()) g->setTint(pressedColor);
    else g->setTint(normalColor);
}

void Selectable::onEnable() { refreshTint(); }

// Clears a pressed tint that would otherwise stay, going by the own switch alone and leaving
// canvas groups out.
void Selectable::onDisable() {
    if (transition != SelectableTransition::ColorTint) return;
    if (Graphic* g = target()) g->setTint(interactable_ ? normalColor : disabledColor);
}

void Selectable::lateUpdate() { refreshTint(); }

void Selectable::reflect(TypeInfo<Selectable>& t) {
    t.property("interactable", &Selectable::interactable, &Selectable::setInteractable, true)
        .property("pressed", &Selectable::isPressed)
        .field("transition", &Selectable::transition)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor);
}

} // namespace engine
