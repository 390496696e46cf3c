/*
 * Switches driving hints by their index in HelpObj and caches the scene's instance.
 */
#include "game/menus/panels/help_things.hpp"

namespace game {

Ref<HelpThings> HelpThings::instance_;

HelpThings* HelpThings::Instance() {
    if (!instance_) instance_ = GameObject::findObjectOfType<HelpThings>(true);
    return instance_.get();
}

void HelpThings::awake() {
    // The first one known stays; a later one does not replace it.
    if (!instance_) instance_ = this;
}

void HelpThings::onDestroy() {
    if (instance_.get() == this) instance_.reset();
}

void HelpThings::update() {
    // While the stage is None, active hints are switched off again each frame, so one shown by
    // ActivateHelp lasts only with another stage set.
    if (HelpStage != Stage::None) return;
    for (auto& h : HelpObj)
        if (h && h->activeSelf()) h->setActive(false);
}

void HelpThings::ActivateHelp(int action) {
    for (size_t i = 0; i < HelpObj.size(); ++i)
        if (HelpObj[i]) HelpObj[i]->setActive(int(i) == action);
}

void HelpThings::reflect(TypeInfo<HelpThings>& t) {
    t.staticProperty("Instance", &HelpThings::Instance);
    t.field("HelpStage", &HelpThings::HelpStage)
        .field("HelpObj", &HelpThings::HelpObj)
        .field("HelpPanel", &HelpThings::HelpPanel)
        .method("ActivateHelp", &HelpThings::ActivateHelp);
}

} // namespace game
