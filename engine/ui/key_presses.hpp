#pragma once
// Keys of a hardware keyboard pressed during the current frame, by name ("Z", "C", "Space"), for
// the few behaviours that read keys directly (driving keys go through VehicleInput instead). Whoever
// routes the keyboard calls press(); the presses are forgotten at the end of the frame. Kept per
// Engine. Reached by scripts as the class "KeyPresses".
#include <string>
#include <string_view>

#include "engine/core/reflection.hpp"

namespace engine {

class KeyPresses {
public:
    static void press(const std::string& key);
    static bool pressedThisFrame(std::string_view key);   // names compare without regard to case
    static bool pressed(const std::string& key) { return pressedThisFrame(key); }
    static void clear();
    static void reflect(TypeInfo<KeyPresses>& t);
};

} // namespace engine
