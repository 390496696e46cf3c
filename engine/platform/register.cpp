/*
 * Declares the device and clock settings, then registers Device with reflection under the name
 * automation uses.
 */
#include "engine/platform/register.hpp"

#include "engine/core/reflection.hpp"
#include "engine/platform/clock.hpp"
#include "engine/platform/device.hpp"

namespace engine {

void registerPlatformTypes() {
    Device::defineSettings();
    Clock::defineSettings();
    Reflection::registerClass<Device>("Device");
}

} // namespace engine
