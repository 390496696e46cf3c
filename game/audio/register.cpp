/*
 * Makes the sound code known to the engine's reflection: the enum with its two named values, then
 * five behaviour classes, each registered under its own name with Behaviour as base.
 */
#include "game/audio/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/audio/sound_manager.hpp"

namespace game {

void registerSoundTypes() {
    reflectEnum<soundEnum>({{"Music", 0}, {"Audio", 1}});
    Reflection::registerClass<SoundManager, Behaviour>("SoundManager");
    Reflection::registerClass<SoundSlider, Behaviour>("SoundSlider");
    Reflection::registerClass<ApplySound, Behaviour>("ApplySound");
    Reflection::registerClass<clickSoundManager, Behaviour>("clickSoundManager");
    Reflection::registerClass<NosSoundCustom, Behaviour>("NosSoundCustom");
}

} // namespace game
