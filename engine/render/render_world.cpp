/*
 * Keeps the lists of enabled render components and advances the particles and trails once a frame.
 * The constructor hooks lateFrame() into the engine's LateFrame phase and the destructor unhooks
 * it. The lists hold plain pointers and own nothing, so a component has to be removed before it is
 * destroyed.
 */
#include "engine/render/render_world.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/trail_renderer.hpp"

namespace engine {
namespace {

template <class T>
void addOnce(std::vector<T*>& list, T* item) {
    // Null and repeated items are dropped: lateFrame() dereferences every entry, and a system
    // listed twice would be simulated twice a frame.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void removeFrom(std::vector<T*>& list, T* item) {
    // Keeps the order of the remaining items, and does nothing when the item is not in the list.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// The hook captures this, so the object must stay at its address for as long as the hook is
// registered.
RenderWorld::RenderWorld() { hook_ = Engine::current().addHook(Phase::LateFrame, [this] { lateFrame(); }); }

RenderWorld::~RenderWorld() {
    // There may be no current engine left at this point, hence tryCurrent().
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
}

RenderWorld& RenderWorld::current() { return Engine::current().service<RenderWorld>(); }

RenderWorld* RenderWorld::find() {
    Engine* e = Engine::tryCurrent();
    return e ? e->findService<RenderWorld>() : nullptr;
}

void RenderWorld::add(Camera* c) { addOnce(cameras_, c); }
void RenderWorld::remove(Camera* c) { removeFrom(cameras_, c); }
void RenderWorld::add(Light* l) { addOnce(lights_, l); }
void RenderWorld::remove(Light* l) { removeFrom(lights_, l); }
void RenderWorld::add(MeshRenderer* r) { addOnce(renderers_, r); }
void RenderWorld::remove(MeshRenderer* r) { removeFrom(renderers_, r); }
void RenderWorld::add(ParticleSystem* p) { addOnce(particles_, p); }
void RenderWorld::remove(ParticleSystem* p) { removeFrom(particles_, p); }
void RenderWorld::add(TrailRenderer* t) { addOnce(trails_, t); }
void RenderWorld::remove(TrailRenderer* t) { removeFrom(trails_, t); }
void RenderWorld::add(WorldLook* l) { addOnce(looks_, l); }
void RenderWorld::remove(WorldLook* l) { removeFrom(looks_, l); }
void RenderWorld::add(ContactShadow* s) { addOnce(shadows_, s); }
void RenderWorld::remove(ContactShadow* s) { removeFrom(shadows_, s); }

void RenderWorld::lateFrame() {
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // By index: nothing here runs game code, but a list may still change under a future caller.
    for (size_t i = 0; i < particles_.size(); ++i) {
        ParticleSystem* p = particles_[i];
        p->simulate(p->useUnscaledTime ? unscaled : scaled);
    }
    // Trails get scaled time only; unlike particle systems they have no choice of clock here.
    for (size_t i = 0; i < trails_.size(); ++i) trails_[i]->sample(scaled);
}

} // namespace engine
