#include "engine/audio/register.hpp"

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

void registerCoreTypes();   // engine/core: the bases must be known first

void registerAudioTypes() {
    registerCoreTypes();
    Reflection::registerClass<AudioSource, Behaviour>("AudioSource");
    Reflection::registerClass<AudioListener, Behaviour>("AudioListener");
}

} // namespace engine
