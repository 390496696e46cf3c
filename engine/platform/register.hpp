#pragma once

namespace engine {

// Declares the platform's settings keys and registers "Device" (its facts as static properties, its
// actions as static operations) for automation. Idempotent; call it before the settings file is read so
// values given there are checked against the defaults' kinds.
void registerPlatformTypes();

} // namespace engine
