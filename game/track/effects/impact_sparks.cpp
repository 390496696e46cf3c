#include "game/track/effects/impact_sparks.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"

namespace game {

namespace {

// One hit reaches the handler once per collider pair it touches (chassis and bumper, say): bursts
// closer together than this are one hit.
constexpr float kBurstGap = 0.15f;

} // namespace

void ImpactSparks::start() {
    if (!Sparks) {
        if (Transform* t = transform().find("ImpactSparks")) Sparks = t->gameObject().getComponent<ParticleSystem>();
    }
}

void ImpactSparks::update() { sinceBurst_ += Time::deltaTime(); }

int ImpactSparks::burstFor(float impactSpeed) const {
    if (!(impactSpeed >= minImpactSpeed)) return 0;
    const float span = std::max(fullImpactSpeed - minImpactSpeed, 1e-3f);
    const float t = std::clamp((impactSpeed - minImpactSpeed) / span, 0.0f, 1.0f);
    return int(std::lround(float(minBurst) + t * float(std::max(maxBurst - minBurst, 0))));
}

void ImpactSparks::onCollisionEnter(const Collision& c) { spray(c, true); }
void ImpactSparks::onCollisionStay(const Collision& c) { spray(c, false); }

void ImpactSparks::spray(const Collision& c, bool entering) {
    ParticleSystem* ps = Sparks.get();
    if (!ps || !ps->isActiveAndEnabled() || c.contacts.empty()) return;
    // Where and which way: the mean of the contact points; the normal points out of the other side.
    Vec3 point(0), normal(0);
    for (const ContactPoint& p : c.contacts) {
        point += p.point;
        normal += p.normal;
    }
    point /= float(c.contacts.size());
    if (glm::length(normal) < 1e-6f) return;
    normal = glm::normalize(normal);
    const Vec3 v = c.relativeVelocity;
    const float into = -glm::dot(v, normal);   // closing speed
    const Vec3 along = v + normal * into;        // the part sliding over the surface
    const float slide = glm::length(along);
    // Sparks fly off the surface, on the way the vehicle was going and a little up (so they show
    // over the body from the chase camera).
    const Vec3 dir = normal + (slide > 1e-3f ? along / slide * 0.8f : Vec3(0)) + Vec3(0, 0.5f, 0);

    if (entering) {
        const int n = burstFor(into);
        if (n > 0 && sinceBurst_ >= kBurstGap) {
            sinceBurst_ = 0;
            ps->emitAt(point, dir, n);
        }
        return;
    }
    if (slide < scrapeSpeed) {
        scrapeOwed_ = 0;
        return;
    }
    scrapeOwed_ += scrapesPerSecond * Time::fixedDeltaTime();
    const int n = int(scrapeOwed_);
    scrapeOwed_ -= float(n);
    if (n > 0) ps->emitAt(point, dir, n);
}

void ImpactSparks::reflect(TypeInfo<ImpactSparks>& t) {
    t.field("Sparks", &ImpactSparks::Sparks)
        .field("minImpactSpeed", &ImpactSparks::minImpactSpeed)
        .field("fullImpactSpeed", &ImpactSparks::fullImpactSpeed)
        .field("minBurst", &ImpactSparks::minBurst)
        .field("maxBurst", &ImpactSparks::maxBurst)
        .field("scrapeSpeed", &ImpactSparks::scrapeSpeed)
        .field("scrapesPerSecond", &ImpactSparks::scrapesPerSecond)
        .method("burstFor", &ImpactSparks::burstFor);
}

} // namespace game
