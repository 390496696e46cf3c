#pragma once
// Small helpers the screens share: the interface click. Keys without an accessor of their own go
// through DataStorage::getInt / setInt / hasKey. Header only.
#include "game/audio/sound_manager.hpp"
#include "game/progress/data_storage.hpp"

namespace game::menu {

// The interface click, when the click-sound object exists.
inline void click() {
    if (clickSoundManager::instance) clickSoundManager::instance->playClickSound();
}

} // namespace game::menu
