/*
 * Pulls a scroll list's content toward the nearest whole step on each late update, and leaves it
 * alone while it is dragged or still gliding fast.
 */
#include "game/menus/garage/list_snap.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace game {

void ListSnap::lateUpdate() {
    auto* scroll = gameObject().getComponent<ScrollRect>();
    RectTransform* content = scroll ? scroll->content.get() : nullptr;
    if (!content || !(step > 0) || scroll->isDragging()) return;
    if (std::abs(scroll->velocity().y) > settleSpeed) return;
    const int items = content->transform().childCount();
    if (items == 0) return;
    const Vec2 at = content->anchoredPosition();
    // With a step of 92 and the content at 200, the quotient rounds to 2 and the target is 184.
    // The clamp brings overscroll back to an end.
    const float target = std::clamp(std::round(at.y / step), 0.0f, float(items - 1)) * step;
    if (at.y == target) return;
    scroll->stopMovement();
    // Unscaled, like the list's own motion, so it settles while the game is paused too.
    const float k = 1.0f - std::exp(-rate * Time::unscaledDeltaTime());
    // Easing alone only approaches the target, so the last half unit is jumped and the equality
    // test above can end the work.
    const float y = std::abs(target - at.y) < 0.5f ? target : at.y + (target - at.y) * k;
    content->setAnchoredPosition(Vec2(at.x, y));
}

void ListSnap::reflect(TypeInfo<ListSnap>& t) {
    t.field("step", &ListSnap::step).field("settleSpeed", &ListSnap::settleSpeed).field("rate", &ListSnap::rate);
}

} // namespace game
