/*
 * Moves the tile chosen by the remote mode value to the front of the row, makes its button usable
 * and then spaces the row again. An index outside the list or an empty entry leaves the scene's
 * layout as it is.
 */
#include "game/menus/mode_selection/change_mode_selection.hpp"

#include "engine/ui/button.hpp"
#include "game/services/ostavo_initialization.hpp"

namespace game {

void ChangeModeSelection::start() {
    const int r = OstavoInitialization::RemoteModeSelection();
    if (r < 0 || size_t(r) >= modes.size() || !modes[size_t(r)]) return;
    Transform* featured = modes[size_t(r)].get();
    featured->setSiblingIndex(0);
    if (auto* b = featured->gameObject().getComponent<Button>()) b->setInteractable(true);
    Transform& self = transform();
    if (self.childCount() > 0) {
        // Read after the move, so this is the tile now in front, whichever one that is.
        Transform* first = self.child(0);
        if (first->gameObject().name() == "Mega Ramp" && first->childCount() > 2) first->child(2)->gameObject().setActive(false);
    }
    arrange();
}

// Offsets run evenly around zero: five tiles at a spacing of 186 land at -372, -186, 0, 186 and
// 372. Only x changes. It has to run after the reordering, since the child index decides the
// place.
void ChangeModeSelection::arrange() {
    Transform& self = transform();
    const int n = self.childCount();
    for (int i = 0; i < n; ++i) {
        Transform* c = self.child(i);
        const Vec3 p = c->localPosition();
        c->setLocalPosition(Vec3((float(i) - float(n - 1) * 0.5f) * Spacing, p.y, p.z));
    }
}

void ChangeModeSelection::reflect(TypeInfo<ChangeModeSelection>& t) {
    t.field("modes", &ChangeModeSelection::modes).field("Spacing", &ChangeModeSelection::Spacing).method("arrange", &ChangeModeSelection::arrange);
}

} // namespace game
