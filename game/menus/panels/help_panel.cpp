/*
 * Turns pages by hiding the current one, then showing the next; an empty list does nothing and an
 * unset entry counts as a blank page.
 */
#include "game/menus/panels/help_panel.hpp"

#include "game/menus/panels/menu_common.hpp"

namespace game {

void HelpPanel::turnTo(int next) {
    const int n = int(panels.size());
    if (n == 0) return;
    if (index >= 0 && index < n && panels[size_t(index)]) panels[size_t(index)]->setActive(false);
    // Adding n repairs a negative remainder: with 5 pages, Left on page 0 gives -1 % 5 = -1, then
    // 4.
    index = ((next % n) + n) % n;
    if (panels[size_t(index)]) panels[size_t(index)]->setActive(true);
}

void HelpPanel::Left() {
    menu::click();
    turnTo(index - 1);
}

void HelpPanel::Right() {
    menu::click();
    turnTo(index + 1);
}

void HelpPanel::Close() {
    menu::click();
    gameObject().setActive(false);
}

void HelpPanel::reflect(TypeInfo<HelpPanel>& t) {
    t.field("panels", &HelpPanel::panels)
        .method("Left", &HelpPanel::Left)
        .method("Right", &HelpPanel::Right)
        .method("Close", &HelpPanel::Close);
}

} // namespace game
