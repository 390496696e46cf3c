/*
 * Starts and stops the particle system assigned to fireParticles; both methods do nothing while it
 * is unset, and reflect registers them by name beside the field.
 */
#include "game/track/manage_dragon_particles.hpp"

#include "engine/render/particle_system.hpp"

namespace game {

void manageDragonParticles::startParticles() {
    if (fireParticles) fireParticles->play();
}

void manageDragonParticles::stopParticles() {
    if (fireParticles) fireParticles->stop();
}

void manageDragonParticles::reflect(TypeInfo<manageDragonParticles>& t) {
    t.field("fireParticles", &manageDragonParticles::fireParticles)
        .method("startParticles", &manageDragonParticles::startParticles)
        .method("stopParticles", &manageDragonParticles::stopParticles);
}

} // namespace game
