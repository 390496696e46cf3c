#pragma once
// A button. Pointer down on it fires onPointerDown and shows it pressed; the matching pointer up fires
// onPointerUp; onClick fires when the pointer lifts over the same button while it is still enabled and
// interactable. A non-interactable button swallows pointers without reacting. Hiding or disabling a held
// button releases it at once (onPointerUp, no click), so a hold-to-drive button never sticks down.
#include <vector>

#include "engine/core/scene_event.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

class Button final : public Selectable, public PointerPressHandler {
public:
    SceneEvent onClick;
    SceneEvent onPointerDown;
    SceneEvent onPointerUp;

    bool isPressed() const override;
    // Held by some pointer, over the button or not.
    bool isHeld() const { return !holders_.empty(); }

    void handlePointerDown(const PointerEvent& e) override;
    void handlePointerUp(const PointerEvent& e) override;
    void handlePointerClick(const PointerEvent& e) override;
    void handlePressInside(const PointerEvent& e, bool inside) override;

    void onDisable() override;

    static void reflect(TypeInfo<Button>& t);

private:
    struct Holder {
        int pointerId;
        bool inside;
    };
    std::vector<Holder> holders_;     // pointers whose press fired onPointerDown
    std::vector<int> clickable_;      // pointers released after a fired press, awaiting their click
};

} // namespace engine
