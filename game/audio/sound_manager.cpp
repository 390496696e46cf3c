// (being written) sound and music
#include "game/audio/sound_manager.hpp"

namespace game {
Ref<SoundManager> SoundManager::instance_;
SoundManager* SoundManager::Instance() { return instance_.get(); }
void SoundManager::ButtonPress() {}
void SoundManager::MusicHandling(bool) {}
void SoundManager::SoundHandling(bool) {}
void SoundManager::LevelComplete() {}
void SoundManager::LevelFail() {}
void SoundManager::awake() {}
void SoundManager::start() {}
void SoundManager::update() {}
void SoundManager::reflect(TypeInfo<SoundManager>&) {}
void SoundSlider::onEnable() {}
void SoundSlider::ControlVolume() {}
void SoundSlider::reflect(TypeInfo<SoundSlider>&) {}
void ApplySound::update() {}
void ApplySound::reflect(TypeInfo<ApplySound>&) {}
Ref<clickSoundManager> clickSoundManager::instance;
void clickSoundManager::awake() {}
void clickSoundManager::playClickSound() {}
void clickSoundManager::reflect(TypeInfo<clickSoundManager>&) {}
void NosSoundCustom::EnableSound() {}
void NosSoundCustom::DisableSound() {}
void NosSoundCustom::reflect(TypeInfo<NosSoundCustom>&) {}
} // namespace game
