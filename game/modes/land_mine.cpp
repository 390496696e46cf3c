/*
 * Sets off a mine once, for the first live opponent or player that touches it: the visitor loses
 * health, DerbiCollisionDetection updates the bars and the defeat, and the mine shows its
 * explosion and switches itself off a second later. An opponent's health lies in its own
 * component, the player's in DataStorage.
 */
#include "game/modes/land_mine.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/minimap.hpp"
#include "game/modes/arena_contact.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

void LandMine::onTriggerEnter(Collider& other) {
    if (fired_ || !gameObject().compareTag("LandMine")) return;
    GameObject& visitor = arenaVisitor(other);
    if (visitor.compareTag("Ai")) {
        auto* h = visitor.getComponent<DerbiCollisionDetection>();
        // Returning before fired_ is set leaves the mine armed, so a wreck does not use it up.
        if (!h || h->Destroyed) return;
        h->EnemyHealth -= DerbiCollisionDetection::kPlayerLoss;
        h->UpdateHealth();
    } else if (visitor.compareTag("Player")) {
        // The shield does not help against a mine.
        DataStorage::PlayerHealth -= DerbiCollisionDetection::kPlayerLoss;
        if (auto* rb = visitor.getComponent<Rigidbody>()) rb->addForce(Vec3(0, kThrow, 0), ForceMode::Impulse);
        DerbiCollisionDetection::playerHurtByMine();
    } else {
        return;
    }
    fired_ = true;
    if (MiniMap* map = MiniMap::current()) map->removeMarker(transform());
    if (Explosion) {
        Explosion->setActive(true);
        if (auto* ps = Explosion->getComponent<ParticleSystem>()) ps->play();
    }
    startRoutine(turnOff());
    // The mine's own box colliders and its meshes go at once, while the object itself stays active
    // for the second that turnOff waits.
    for (BoxCollider* b : gameObject().getComponents<BoxCollider>()) b->setEnabled(false);
    for (const Ref<GameObject>& m : {mesh1, mesh2, mesh3})
        if (m) m->setActive(false);
}

Routine LandMine::turnOff() {
    co_await WaitForSeconds(1);
    gameObject().setActive(false);
}

void LandMine::reflect(TypeInfo<LandMine>& t) {
    t.field("Explosion", &LandMine::Explosion)
        .field("mesh1", &LandMine::mesh1)
        .field("mesh2", &LandMine::mesh2)
        .field("mesh3", &LandMine::mesh3);
}

} // namespace game
