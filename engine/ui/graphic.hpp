#pragma once
// Base of everything a canvas draws. A graphic fills its object's rectangle (the parent's rectangle when
// the object has no RectTransform) and, while `raycastTarget` is set, catches pointers there.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // Multiplies the colour; a selectable's colour transition sets it (not saved with the scene).
    Color tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }
    // color × tint, per channel.
    Color tintedColor() const;

    RectTransform* rectTransform() const;
    // The root canvas that shows this graphic, or null.
    Canvas* canvas() const;

    static void reflect(TypeInfo<Graphic>& t);

protected:
    Graphic() = default;

private:
    Color tint_ = Color::white();
};

} // namespace engine
