/*
 * Runs the animation components of one engine from a single Animate hook. Components may register
 * or unregister while a tick is walking the lists: adding appends, removing only clears the
 * handle, and the cleared entries are erased once all three walks are over. The walks go by index
 * and fetch each handle afresh, because an append can move the list's storage.
 */
#include "engine/anim/anim_system.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/parabola_mover.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/core/engine.hpp"

namespace engine {

namespace {

// Adding twice keeps one entry. An item removed and added again within a tick gets a new entry at
// the end, as its old handle no longer matches.
template <class T>
void put(std::vector<Ref<T>>& list, T* item) {
    for (auto& r : list)
        if (r.get() == item) return;
    list.emplace_back(item);
}

// Cleared in place (the tick may be walking the list); compacted after the tick.
template <class T>
void drop(std::vector<Ref<T>>& list, T* item) {
    for (auto& r : list)
        if (r.get() == item) r.reset();
}

template <class T>
void compact(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

} // namespace

AnimSystem::AnimSystem() { Engine::current().addHook(Phase::Animate, [this] { tick(); }); }

AnimSystem& AnimSystem::current() { return Engine::current().service<AnimSystem>(); }

AnimSystem* AnimSystem::find() {
    Engine* e = Engine::tryCurrent();
    return e ? e->findService<AnimSystem>() : nullptr;
}

void AnimSystem::add(Animator* a) { put(animators_, a); }
void AnimSystem::remove(Animator* a) { drop(animators_, a); }
void AnimSystem::add(SplineFollower* f) { put(followers_, f); }
void AnimSystem::remove(SplineFollower* f) { drop(followers_, f); }
void AnimSystem::add(ParabolaMover* m) { put(movers_, m); }
void AnimSystem::remove(ParabolaMover* m) { drop(movers_, m); }

void AnimSystem::tick() {
    detail::tickTweens();
    // Entries added during the tick wait for the next frame; removed ones read null.
    for (size_t i = 0, n = animators_.size(); i < n; ++i)
        if (Animator* a = animators_[i].get(); a && a->isActiveAndEnabled()) a->tick();
    // The size is read here, after the animators ran, so a follower that an animator has just
    // enabled already moves this frame.
    for (size_t i = 0, n = followers_.size(); i < n; ++i)
        if (SplineFollower* f = followers_[i].get(); f && f->isActiveAndEnabled()) f->tick();
    for (size_t i = 0, n = movers_.size(); i < n; ++i)
        if (ParabolaMover* m = movers_[i].get(); m && m->isActiveAndEnabled()) m->tick();
    compact(animators_);
    compact(followers_);
    compact(movers_);
}

} // namespace engine
