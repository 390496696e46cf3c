#pragma once
// Base of the widgets a player operates (buttons, sliders). It owns the interactable switch and the
// colour transition: the target graphic is tinted normal, pressed or disabled to show the state.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Graphic;

enum class SelectableTransition { None, ColorTint };

class Selectable : public Behaviour {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;   // null: the graphic on this object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // The own switch and every enclosing canvas group allow interaction.
    bool isInteractable() const;
    // Held down by a pointer that is over it.
    virtual bool isPressed() const { return false; }

    Graphic* target() const;
    // Applies the tint of the current state to the target graphic.
    void refreshTint();

    void onEnable() override;
    void onDisable() override;
    // Picks up changes made around the widget (a canvas group turned off) before the frame is drawn.
    void lateUpdate() override;

    static void reflect(TypeInfo<Selectable>& t);

protected:
    Selectable() = default;

private:
    bool interactable_ = true;
};

} // namespace engine
