/*
 * Computes the UI's scale from the screen's shape and tests points against the scaled screen.
 */
#include "engine/ui/ui_screen.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float uiScaleFactor(Vec2 screen, Vec2 reference, float match) {
    if (!(reference.x > 0) || !(reference.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    const float m = std::clamp(std::isfinite(match) ? match : 0.5f, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    // A 2560x720 screen on a 1280x720 reference gives logs 1 and 0; match 0.5 yields 2^0.5, about
    // 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

void UiScreen::setSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

bool UiScreen::onScreen(Vec2 refPx) const {
    const Vec2 s = referenceSize();
    return refPx.x >= 0 && refPx.y >= 0 && refPx.x <= s.x && refPx.y <= s.y;
}

} // namespace engine
