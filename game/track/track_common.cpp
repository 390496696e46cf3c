/*
 * Resolves contacts to whole objects and gives null-tolerant access to boxes, children and
 * parents. ContactSet keeps one collider count per object, so enter() and exit() must both be fed
 * the object that contactObject returns.
 */
#include "game/track/track_common.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

using namespace engine;

GameObject& contactObject(Collider& other) {
    GameObject& g = other.gameObject();
    if (g.tag() != "Untagged" && !g.tag().empty()) return g;
    Rigidbody* rb = other.attachedRigidbody();
    return rb ? rb->gameObject() : g;
}

bool ContactSet::enter(GameObject& g) {
    // Entries whose object no longer exists are dropped here, since their exits may never arrive.
    std::erase_if(touching_, [](const auto& e) { return !e.first; });
    // For a vehicle with two colliders enter() gives true, then false, and exit() gives false,
    // then true.
    for (auto& e : touching_)
        if (e.first.get() == &g) return ++e.second == 1;
    touching_.push_back({&g, 1});
    return true;
}

bool ContactSet::exit(GameObject& g) {
    for (auto it = touching_.begin(); it != touching_.end(); ++it)
        if (it->first.get() == &g) {
            if (--it->second > 0) return false;
            touching_.erase(it);
            return true;
        }
    return true;   // its arrival came before this object listened

}

BoxCollider* boxOf(GameObject& g) { return g.getComponent<BoxCollider>(); }

void disableBox(GameObject& g) {
    if (BoxCollider* b = boxOf(g)) b->setEnabled(false);
}

GameObject* childAt(GameObject& g, int i) {
    Transform* t = i >= 0 && i < g.transform().childCount() ? g.transform().child(i) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

GameObject* parentOf(GameObject& g) {
    Transform* p = g.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

} // namespace game
