/*
 * Finds the running engine's record and appends sound starts, dropping the oldest beyond the
 * capacity while soundCount keeps the full total.
 */
#include "engine/platform/platform_record.hpp"

#include "engine/core/engine.hpp"

namespace engine {

PlatformRecord& PlatformRecord::current() { return Engine::current().service<PlatformRecord>(); }

void PlatformRecord::addSound(SoundStart s) {
    ++soundCount;
    sounds.push_back(std::move(s));
    while (sounds.size() > kSoundCapacity) sounds.pop_front();
}

} // namespace engine
