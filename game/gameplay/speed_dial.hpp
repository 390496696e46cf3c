#pragma once
// The speed dial between the thumbs: the half ring filled from the left by the player's speed
// against its top speed, a needle on the ring and the speed in km/h as digits in the middle.
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
class Text;
}

namespace game {

using namespace engine;

class SpeedDial : public Behaviour {
public:
    Ref<Image> Arc;          // filled 0..1 over the half ring
    Ref<Text> Digits;        // whole km/h
    Ref<GameObject> Needle;  // turned about its own origin: up at half the top speed

    void lateUpdate() override;

    int shownSpeed() const { return shown_; }
    static void reflect(TypeInfo<SpeedDial>& t);

private:
    int shown_ = -1;
};

} // namespace game
