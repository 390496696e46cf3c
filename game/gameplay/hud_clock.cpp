#include "game/gameplay/hud_clock.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/modes/time_system.hpp"

namespace game {

namespace {

const Color kCalmText = Color::white();
const Color kCalmBar(0.94f, 0.96f, 1.0f, 1);
const Color kAmber(1.0f, 0.70f, 0.10f, 1);
const Color kRed(1.0f, 0.23f, 0.23f, 1);
constexpr float kDimAlpha = 0.25f;

} // namespace

void HudClock::lateUpdate() {
    const float total = TimeSystem::TotalTime;
    const float left = std::max(TimeSystem::time, 0.0f);
    if (Limit && total != shownLimit_) {
        Limit->text = "/ " + TimeSystem::format(total);
        shownLimit_ = total;
    }
    if (Bar) Bar->setFillAmount(total > 0 ? std::clamp(left / total, 0.0f, 1.0f) : 0.0f);

    warning_ = total <= 0 ? Calm : left <= kCriticalSeconds ? Critical : left <= kLowSeconds ? Low : Calm;
    // The blink follows the count itself (bright in the first half of each second), so it stops with
    // the clock: a stopped clock is a steady one.
    dimmed_ = warning_ == Critical && left > 0 && left - std::floor(left) < 0.5f;
    const Color tone = warning_ == Critical ? kRed : warning_ == Low ? kAmber : kCalmText;
    if (Clock) {
        Color c = tone;
        c.a = dimmed_ ? kDimAlpha : 1.0f;
        Clock->color = c;
    }
    if (Bar) Bar->color = warning_ == Calm ? kCalmBar : tone;
}

void HudClock::reflect(TypeInfo<HudClock>& t) {
    using H = HudClock;
    t.field("Clock", &H::Clock)
        .field("Limit", &H::Limit)
        .field("Bar", &H::Bar)
        .property("warning", &H::warning)
        .property("dimmed", &H::dimmed);
}

} // namespace game
