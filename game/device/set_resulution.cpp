#include "game/device/set_resulution.hpp"

#include <cstdint>

#include "engine/platform/device.hpp"

namespace game {

bool SetResulution::scaledResolution(int width, int height, int& outWidth, int& outHeight) {
    if (width < kLines || height <= 0) return false;
    // W × (720 / H) in integers: truncated toward zero without a rounding error of the quotient
    // (2400 × 1080 must give 1600, not 1599).
    outWidth = int(int64_t(width) * kLines / height);
    outHeight = kLines;
    return true;
}

void SetResulution::start() {
    int w = 0, h = 0;
    if (!scaledResolution(Device::screenWidth(), Device::screenHeight(), w, h)) return;
    Device::setResolution(w, h, true);
}

} // namespace game
