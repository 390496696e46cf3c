/*
 * Reacts to the player touching a shield pickup in the derby. The pickup leaves the minimap and
 * the scene, the health display is brought up to date, and the derby manager is told to raise the
 * shield.
 */
#include "game/modes/sheild.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/minimap.hpp"
#include "game/modes/arena_contact.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "engine/ui/image.hpp"

namespace game {

void Sheild::onTriggerEnter(Collider& other) {
    if (!gameObject().compareTag("Sheild") || !arenaVisitor(other).compareTag("Player")) return;
    if (MiniMap* map = MiniMap::current()) map->removeMarker(transform());
    gameObject().setActive(false);
    if (DerbiCollisionDetection* h = DerbiCollisionDetection::Instance()) h->refreshBars();
    else if (RunContext* ms = RunContext::current(); ms && ms->PlayerHealthBar) ms->PlayerHealthBar->setFillAmount(DataStorage::PlayerHealth);
    // The flag is set before SheildFunc runs, so the function finds it already true.
    if (DerbiModeLvlManager* mgr = DerbiModeLvlManager::Instance()) {
        mgr->SheildActive = true;
        mgr->SheildFunc();
    }
}

void Sheild::reflect(TypeInfo<Sheild>&) {}

} // namespace game
