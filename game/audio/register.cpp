#include "game/audio/register.hpp"

#include "engine/core/reflection.hpp"
#include "game/audio/low_memory.hpp"
#include "game/audio/physics_step_behaviour.hpp"
#include "game/audio/set_resulution.hpp"
#include "game/audio/sound_manager.hpp"

namespace game {

void registerAudioTypes() {
    Reflection::registerClass<PhysicsStepBehaviour, Behaviour>("PhysicsStepBehaviour");
    Reflection::registerClass<SetResulution, Behaviour>("SetResulution");
    Reflection::registerClass<LowMemory, Behaviour>("LowMemory");
    reflectEnum<soundEnum>({{"Music", 0}, {"Audio", 1}});
    Reflection::registerClass<SoundManager, Behaviour>("SoundManager");
    Reflection::registerClass<SoundSlider, Behaviour>("SoundSlider");
    Reflection::registerClass<ApplySound, Behaviour>("ApplySound");
    Reflection::registerClass<clickSoundManager, Behaviour>("clickSoundManager");
    Reflection::registerClass<NosSoundCustom, Behaviour>("NosSoundCustom");
}

} // namespace game
