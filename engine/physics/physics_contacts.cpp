// Contact messages: trigger and collision enter/stay/exit, read from Bullet's contact lists.
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_state.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using namespace physics_detail;

// ---- contact events ---------------------------------------------------------------------------

ColliderState* physics_detail::colliderOf(const btCollisionObject* o, int index) {
    // The index matters only for a body: rebuildBody adds children in the order of `solids`, so
    // compound child i is solids[i]. An index outside that range, such as -1, falls back to the
    // first solid, and a body without solids gives null. A standalone collider ignores the index,
    // which may be a triangle number there.
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyState*>(o->getUserPointer());
        if (b->solids.empty()) return nullptr;
        if (index >= 0 && index < int(b->solids.size())) return b->solids[size_t(index)];
        return b->solids.front();
    }
    return nullptr;
}

namespace {

bool isDynamicPart(const ColliderState& cs) { return cs.body && !cs.body->owner->isKinematic(); }

// Uses the velocity step() stored before solving, since the solver has already changed the live
// one by now. A piece without a body counts as at rest.
Vec3 bodyVelocity(const ColliderState& cs) { return cs.body ? cs.body->stepStartVelocity : Vec3(0); }

enum class Ev { Enter, Stay, Exit };

// The behaviours told about a contact of `self`: those on its object and, when it is a part of a
// body on another object, those on the body's object. Trigger and collision messages also reach
// disabled behaviours (so one can re-enable itself on contact); inactive or dying objects hear nothing.
void notify(Collider* self, const Ref<Collider>& other, bool trigger, Ev ev, const Collision* col) {
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
    for (GameObject* g : targets) {
        if (!g || !g->activeInHierarchy() || g->isDestroying()) continue;
        // References are gathered before the first callback, because a callback may add, remove or
        // destroy components while a loop over the live list is running.
        std::vector<Ref<Behaviour>> list;
        for (auto& c : g->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->hearsContacts()) list.emplace_back(b);
        for (auto& ref : list) {
            Behaviour* b = ref.get();
            Collider* o = other.get();
            // An earlier callback may have destroyed the other collider, and then there is nothing
            // left to pass to the remaining behaviours.
            if (!o) return;
            if (!b || b->isDestroying() || !g->activeInHierarchy()) continue;
            if (trigger) {
                if (ev == Ev::Enter) b->onTriggerEnter(*o);
                else if (ev == Ev::Stay) b->onTriggerStay(*o);
                else b->onTriggerExit(*o);
            } else {
                if (ev == Ev::Enter) b->onCollisionEnter(*col);
                else if (ev == Ev::Stay) b->onCollisionStay(*col);
                else b->onCollisionExit(*col);
            }
        }
    }
}

void deliverPair(Pair& p, Ev ev) {
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    if (!p.trigger && ev == Ev::Exit) {
        // Exit reports who was touched, with no contacts left.
        p.forA = Collision{b, b->attachedRigidbody(), &b->gameObject(), p.forA.relativeVelocity, Vec3(0), {}};
        p.forB = Collision{a, a->attachedRigidbody(), &a->gameObject(), p.forB.relativeVelocity, Vec3(0), {}};
    }
    // The callbacks get local copies and references, so nothing they do to the stored pairs can
    // change or free the data being delivered.
    const Collision forA = p.forA, forB = p.forB;
    const Ref<Collider> ra = p.a, rb = p.b;
    notify(a, rb, p.trigger, ev, &forA);
    // The second side is told only if both colliders outlived the callbacks of the first.
    if (Collider* bb = rb.get(); bb && ra) notify(bb, ra, p.trigger, ev, &forB);
}

} // namespace

void PhysicsWorld::Impl::endPairsOf(Collider& c) {
    const uint64_t id = c.instanceId();
    for (auto it = pairs.begin(); it != pairs.end();) {
        // The exit is only queued here; flushExits delivers it later, so removing a collider in
        // the middle of a dispatch does not start callbacks from inside the map scan.
        if (it->first.first == id || it->first.second == id) {
            pendingExits.push_back(std::move(it->second));
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::Impl::flushExits(const Collider* only) {
    if (pendingExits.empty()) return;
    std::vector<Pair> batch;
    for (auto it = pendingExits.begin(); it != pendingExits.end();) {
        // A null `only` takes every queued pair. Matches move to `batch` before any callback runs,
        // because a callback that removes a collider appends to pendingExits and would invalidate
        // this iterator.
        if (!only || it->a.get() == only || it->b.get() == only) {
            batch.push_back(std::move(*it));
            it = pendingExits.erase(it);
        } else {
            ++it;
        }
    }
    ++dispatchDepth;
    for (Pair& p : batch) deliverPair(p, Ev::Exit);
    --dispatchDepth;
}

void PhysicsWorld::Impl::dispatchContacts() {
    // Exits queued between steps go out first, so a pair that ended and touches again hears its
    // exit before the new enter.
    flushExits(nullptr);
    const uint64_t now = steps;
    const int n = dispatcher->getNumManifolds();
    std::vector<std::pair<uint64_t, uint64_t>> fresh;
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int nc = m->getNumContacts();
        if (nc == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < nc; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderState* c0 = colliderOf(o0, pt.m_index0);
            ColliderState* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trig = c0->trigger || c1->trigger;
            // Triggers report real overlap; solid contacts count while the manifold keeps them.
            if (trig ? pt.getDistance() > 0.0f : pt.getDistance() > m->getContactBreakingThreshold()) continue;
            // A trigger pair needs a body on at least one side, kinematic or not. A solid pair
            // needs a non-kinematic body, so a kinematic platform resting on static ground sends
            // no messages.
            if (trig ? !(c0->body || c1->body) : !(isDynamicPart(*c0) || isDynamicPart(*c1))) continue;
            const uint64_t id0 = c0->owner->instanceId(), id1 = c1->owner->instanceId();
            // Bullet may list the two objects either way round, so the smaller id always becomes
            // side a. Ids 7 and 3 give swap = true, key (3, 7) and ca = c1, and the pair keeps one
            // entry from step to step.
            const bool swap = id1 < id0;
            ColliderState* ca = swap ? c1 : c0;
            ColliderState* cb = swap ? c0 : c1;
            const auto key = std::make_pair(std::min(id0, id1), std::max(id0, id1));
            auto [it, inserted] = pairs.try_emplace(key);
            Pair& p = it->second;
            if (inserted) {
                p.a = ca->owner;
                p.b = cb->owner;
                p.trigger = trig;
                fresh.push_back(key);
            }
            // The first point seen in a step clears the data of the last one; later points, even
            // from another manifold of the same pair, add to it. A fresh Pair has lastSeen 0,
            // which differs from `now` because step() counts before dispatching.
            if (p.lastSeen != now) {
                p.lastSeen = now;
                p.trigger = trig;
                // Velocity of a relative to b before impact. If a falls at (0, -5, 0) onto a
                // static b, forA gets (0, -5, 0) and forB gets (0, 5, 0).
                const Vec3 rel = bodyVelocity(*ca) - bodyVelocity(*cb);
                p.forA = Collision{cb->owner, cb->owner->attachedRigidbody(), &cb->owner->gameObject(), rel, Vec3(0), {}};
                p.forB = Collision{ca->owner, ca->owner->attachedRigidbody(), &ca->owner->gameObject(), -rel, Vec3(0), {}};
            }
            if (!trig) {
                // Bullet's normal points from body 1 towards body 0.
                const Vec3 n0 = gv(pt.m_normalWorldOnB);
                const Vec3 nA = swap ? -n0 : n0;
                // Either way round, this is the point on the surface of cb, and nA points from cb
                // towards ca.
                const Vec3 point = gv(swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
                const float imp = pt.getAppliedImpulse();
                p.forA.contacts.push_back({point, nA, pt.getDistance(), ca->owner, cb->owner});
                p.forB.contacts.push_back({point, -nA, pt.getDistance(), cb->owner, ca->owner});
                p.forA.impulse += nA * imp;
                p.forB.impulse -= nA * imp;
            }
        }
    }
    // Decide every event first: callbacks may add or end pairs while they run.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, Ev>> events;
    std::vector<Pair> ended;
    // Sorted for the binary_search below, which tells pairs created in this step (enter) from
    // those already known (stay).
    std::sort(fresh.begin(), fresh.end());
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.lastSeen == now) {
            const bool isNew = std::binary_search(fresh.begin(), fresh.end(), it->first);
            events.emplace_back(it->first, isNew ? Ev::Enter : Ev::Stay);
            ++it;
        } else {
            ended.push_back(std::move(it->second));
            it = pairs.erase(it);
        }
    }
    ++dispatchDepth;
    for (Pair& p : ended) deliverPair(p, Ev::Exit);
    for (auto& [key, ev] : events) {
        auto it = pairs.find(key);
        if (it == pairs.end()) continue;   // ended by an earlier callback; its exit is queued
        // A callback may erase this map entry, so the delivery works on a copy.
        Pair copy = it->second;
        deliverPair(copy, ev);
    }
    --dispatchDepth;
    // Delivers the exits of pairs that the callbacks above ended themselves.
    flushExits(nullptr);
}

} // namespace engine
