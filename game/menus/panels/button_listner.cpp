/*
 * Sets AdShown on the ad manager when the button on the same object is clicked, from start until
 * the object is destroyed.
 */
#include "game/menus/panels/button_listner.hpp"

#include "engine/ui/button.hpp"
#include "game/services/ads_manager_wrapper.hpp"

namespace game {

void ButtonListner::start() {
    myButton = getComponent<Button>();
    if (!myButton) return;
    // The listener outlives this call, so it checks the reference before using it.
    Ref<ButtonListner> self(this);
    listener_ = myButton->onClick.addListener([self] {
        if (self) self->markAdShown();
    });
}

void ButtonListner::onDestroy() {
    if (myButton && listener_) myButton->onClick.removeListener(listener_);
}

void ButtonListner::markAdShown() {
    if (AdsManagerWrapper* ads = AdsManagerWrapper::Instance()) ads->AdShown = true;
}

void ButtonListner::reflect(TypeInfo<ButtonListner>& t) { t.method("markAdShown", &ButtonListner::markAdShown); }

} // namespace game
