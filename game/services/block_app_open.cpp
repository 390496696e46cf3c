/*
 * Shortly after start, adds a listener to the button on the same object that sets a shared flag
 * when clicked.
 */
#include "game/services/block_app_open.hpp"

#include "engine/ui/button.hpp"
#include "game/services/constant_values.hpp"

namespace game {

namespace {
constexpr float kDelay = 0.2f;   // after the screen's own handlers are in place
}

void BlockAppOpen::start() { startRoutine(AddClickHandler(), "AddClickHandler"); }

Routine BlockAppOpen::AddClickHandler() {
    co_await WaitForSeconds(kDelay);
    Button* button = getComponent<Button>();
    // A non-zero listener_ means the handler is attached, so a repeated run adds no second one.
    if (!button || listener_ != 0) co_return;
    listener_ = button->onClick.addListener([] { ConstantValues::BlockAppOpen = true; });
}

} // namespace game
