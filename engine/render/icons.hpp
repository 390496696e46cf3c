#pragma once
// The heads-up display's icons, drawn in code: white shapes on transparent pixels (an image's colour
// tints them), smoothed at their edges. Names: left, right, gas, brake, nitro, pause, handbrake,
// respawn, clock, coin, cash, heart, dial (a half ring for a speed dial), dialTicks.
#include <memory>
#include <string_view>

namespace engine {

class Texture;

namespace icons {

// Null for a name that is none of the above.
std::shared_ptr<Texture> make(std::string_view name, int size = 128);
const char* knownNames();

} // namespace icons
} // namespace engine
