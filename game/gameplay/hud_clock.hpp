#pragma once
// The level's clock on the heads-up display, against its limit: the time left (written by the level
// timer), the seconds granted so far as "/ mm:ss" and a bar that drains from full to empty. Running
// low the bar and the clock turn amber, in the last seconds red with the clock blinking, so the
// warning never rests on colour alone. The +TIME reward raises the limit and refills the bar by
// what it grants.
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
class Text;
}

namespace game {

using namespace engine;

class HudClock : public Behaviour {
public:
    static constexpr float kLowSeconds = 20;        // amber from here
    static constexpr float kCriticalSeconds = 10;   // red and blinking from here

    enum Warning { Calm = 0, Low = 1, Critical = 2 };

    Ref<Text> Clock;   // the time left, written by the level timer; coloured and blinked here
    Ref<Text> Limit;   // "/ mm:ss"
    Ref<Image> Bar;    // filled horizontally: the time left against the limit

    void lateUpdate() override;

    // What the display shows now (read after a frame): the warning level and whether the clock is
    // in the dim half of its blink.
    int warning() const { return warning_; }
    bool dimmed() const { return dimmed_; }

    static void reflect(TypeInfo<HudClock>& t);

private:
    float shownLimit_ = -1;
    int warning_ = Calm;
    bool dimmed_ = false;
};

} // namespace game
