/*
 * Publishes the most recently started instance through a static reference; a destroyed instance
 * clears it only while it still points to itself, so a later vehicle's reference survives.
 */
#include "game/track/effects/player_particle_ref.hpp"

namespace game {

Ref<PlayerParticleRef> PlayerParticleRef::Instance;

void PlayerParticleRef::start() { Instance = this; }

void PlayerParticleRef::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PlayerParticleRef::reflect(TypeInfo<PlayerParticleRef>& t) {
    t.field("SheildParticle", &PlayerParticleRef::SheildParticle).staticField("Instance", &PlayerParticleRef::Instance);
}

} // namespace game
