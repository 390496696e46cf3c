/*
 * Reacts to the player's vehicle entering: it may switch off the camera's animator, may reset the
 * angular drag, and then disables its own box collider. The two effects have separate conditions,
 * and the collider goes off even when neither applied.
 */
#include "game/track/effects/vehicle_angular_drag_control.hpp"

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/common/numbering.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"
#include "game/track/track_common.hpp"

namespace game {

void vehicleAngularDragControl::onTriggerEnter(Collider& other) {
    if (!contactObject(other).compareTag("Player")) return;
    RunContext* ms = RunContext::current();
    if (DataStorage::current_level() == 2 && ms && ms->Mcamera)
        if (auto* anim = ms->Mcamera->getComponent<Animator>()) anim->setEnabled(false);
    Rigidbody* entering = other.attachedRigidbody();
    if (!entering) entering = other.getComponent<Rigidbody>();
    // The hazard's drag is an exact value it wrote, so an exact comparison is the test for it.
    if (entering && entering->angularDrag() == kHazardDrag && ms && ms->Player)
        if (auto* rb = ms->Player->getComponent<Rigidbody>())
            rb->setAngularDrag(DataStorage::Current_Mode() == Mode::Derby ? kDerbyDrag : kNormalDrag);
    if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

void vehicleAngularDragControl::reflect(TypeInfo<vehicleAngularDragControl>&) {}

} // namespace game
