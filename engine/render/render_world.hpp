#pragma once
// What there is to draw: the enabled cameras, lights, mesh renderers, particle systems, trails, world
// looks and contact shadows of the
// running engine, each list in the order its members were enabled. Components join when enabled and leave
// when disabled (which also happens before they are destroyed), so the lists never hold a dead one.
// Once a frame, after lateUpdate, the world advances particles and trails, so they see where everything
// ended up in this frame.
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class WorldLook;
class ContactShadow;

class RenderWorld {
public:
    RenderWorld();
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    static RenderWorld& current();
    static RenderWorld* find();   // null when nothing has been enabled yet

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<TrailRenderer*>& trails() const { return trails_; }
    const std::vector<WorldLook*>& looks() const { return looks_; }
    const std::vector<ContactShadow*>& contactShadows() const { return shadows_; }

    // ---- used by the components ----
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);
    void add(TrailRenderer* t);
    void remove(TrailRenderer* t);
    void add(WorldLook* l);
    void remove(WorldLook* l);
    void add(ContactShadow* s);
    void remove(ContactShadow* s);

private:
    void lateFrame();
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleSystem*> particles_;
    std::vector<TrailRenderer*> trails_;
    std::vector<WorldLook*> looks_;
    std::vector<ContactShadow*> shadows_;
    int hook_ = 0;
};

} // namespace engine
