#pragma once
// Lowers the render resolution of large screens to 720 lines when it starts; screens narrower than
// 720 pixels keep their own.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class SetResulution : public Behaviour {
public:
    static constexpr int kLines = 720;

    // The resolution for a screen of width × height; false when the screen keeps its own.
    static bool scaledResolution(int width, int height, int& outWidth, int& outHeight);

    void start() override;

    static void reflect(TypeInfo<SetResulution>&) {}
};

} // namespace game
