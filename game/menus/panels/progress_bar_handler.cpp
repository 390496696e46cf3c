/*
 * Sets a marker's children from the total of unlocked levels when it is enabled; below its value
 * they stay as they were.
 */
#include "game/menus/panels/progress_bar_handler.hpp"

#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {
void showChild(Transform& t, int i, bool on) {
    if (i < t.childCount()) t.child(i)->gameObject().setActive(on);
}
} // namespace

void ProgressBarHandler::onEnable() {
    if (DataStorage::Current_Mode() == Mode::Pvp) return;
    totalUnlockval = DataStorage::GetTotalLvlUnlocked();
    if (totalUnlockval < CurrentUnlockValue) return;
    Transform& t = transform();
    showChild(t, 0, false);
    showChild(t, 1, true);
    // Only an exact match celebrates: with a value of 5, a total of 5 shows children 2 and 3,
    // while 6 leaves them untouched.
    if (totalUnlockval == CurrentUnlockValue) {
        showChild(t, 2, true);
        showChild(t, 3, true);
    }
}

void ProgressBarHandler::reflect(TypeInfo<ProgressBarHandler>& t) {
    t.field("CurrentUnlockValue", &ProgressBarHandler::CurrentUnlockValue);
}

} // namespace game
