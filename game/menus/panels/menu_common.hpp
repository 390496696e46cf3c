#pragma once
// Small helpers the screens share: raw preference keys that have no DataStorage accessor, and the
// interface click. Header only.
#include <string_view>

#include "engine/prefs/preference_store.hpp"
#include "game/audio/sound_manager.hpp"

namespace game::menu {

inline int prefInt(std::string_view key, int def = 0) {
    engine::PreferenceStore* s = engine::PreferenceStore::current();
    return s ? s->getInt(key, def) : def;
}
inline void setPrefInt(std::string_view key, int value) {
    if (engine::PreferenceStore* s = engine::PreferenceStore::current()) s->setInt(key, value);
}
inline bool hasPref(std::string_view key) {
    engine::PreferenceStore* s = engine::PreferenceStore::current();
    return s && s->hasKey(key);
}

// The interface click, when the click-sound object exists.
inline void click() {
    if (clickSoundManager::instance) clickSoundManager::instance->playClickSound();
}

} // namespace game::menu
