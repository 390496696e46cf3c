/*
 * Plays a one-shot sound and a particle system when an object tagged Player enters. The source
 * comes from start, which replaces any value the field held before; sound and particles are
 * independent, so either can be absent.
 */
#include "game/track/effects/volume_collider.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/particle_system.hpp"
#include "game/track/track_common.hpp"

namespace game {

void Volume_Collider::start() { audioSource = getComponent<AudioSource>(); }

void Volume_Collider::onTriggerEnter(Collider& other) {
    if (!contactObject(other).compareTag("Player")) return;
    if (audioSource && Clip) audioSource->playOneShot(Clip, kVolume);
    if (sur) sur->play();
}

void Volume_Collider::reflect(TypeInfo<Volume_Collider>& t) {
    t.field("Clip", &Volume_Collider::Clip).field("sur", &Volume_Collider::sur).field("audioSource", &Volume_Collider::audioSource);
}

} // namespace game
