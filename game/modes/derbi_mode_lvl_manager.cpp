#include "game/modes/derbi_mode_lvl_manager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "game/modes/derbi_collision_detection.hpp"
#include "game/progress/data_storage.hpp"
#include "game/run/run_context.hpp"

namespace game {

namespace {

const Color kTruckMarker{0.95f, 0.2f, 0.2f, 1};
const Color kMineMarker{1.0f, 0.6f, 0.1f, 1};
const Color kShieldMarker{0.3f, 0.85f, 1.0f, 1};

bool isDerby() { return DataStorage::Current_Mode() == Mode::Derby; }

Transform* routePoint(WaypointContainer* route) {
    return route && route->transform().childCount() > 0 ? route->transform().child(0) : nullptr;
}

bool live(const Ref<GameObject>& g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* h = g->getComponent<DerbiCollisionDetection>();
    return !h || !h->Destroyed;
}

void mark(const Ref<GameObject>& g, const Color& c, float size = 0) {
    if (MiniMap* map = MiniMap::current(); map && g) map->addMarker(g->transform(), c, size);
}

} // namespace

Ref<DerbiModeLvlManager> DerbiModeLvlManager::instance_;

DerbiModeLvlManager* DerbiModeLvlManager::Instance() { return instance_.get(); }

void DerbiLvls::reflect(TypeInfo<DerbiLvls>& t) {
    t.field("NumberOfMines", &DerbiLvls::NumberOfMines)
        .field("NumberOfAi", &DerbiLvls::NumberOfAi)
        .field("HealthFactor", &DerbiLvls::HealthFactor);
}

void DerbiModeLvlManager::awake() {
    instance_ = this;
    SheildActive = false;
}

void DerbiModeLvlManager::onDestroy() {
    if (instance_.get() == this) instance_ = nullptr;
}

const DerbiLvls* DerbiModeLvlManager::currentLevel() const {
    const int n = DataStorage::current_level();
    if (!Levels::isDerby(n) || size_t(n - Levels::kDerbyFirst) >= Levels.size()) return nullptr;
    return &Levels[size_t(n - Levels::kDerbyFirst)];
}

void DerbiModeLvlManager::start() {
    if (!isDerby()) return;
    const DerbiLvls* lvl = currentLevel();
    if (!lvl) {
        Log::error("derby: level " + std::to_string(DataStorage::current_level()) + " has no entry in the derby table");
        return;
    }
    startDerbiMode();
    // The first two arena levels have neither mines nor a shield. Draws are independent: a mine may
    // be drawn twice, so fewer may lie about than the level draws.
    if (DataStorage::current_level() < Levels::kDerbyFirst + 2) return;
    if (!LandMines.empty())
        for (int k = 0; k < lvl->NumberOfMines; ++k) {
            const Ref<GameObject>& m = LandMines[size_t(Random::range(0, int(LandMines.size())))];
            if (!m) continue;
            m->setActive(true);
            mark(m, kMineMarker, 10);
        }
    if (!Sheilds.empty()) {
        const Ref<GameObject>& s = Sheilds[size_t(Random::range(0, int(Sheilds.size())))];
        if (s) {
            s->setActive(true);
            mark(s, kShieldMarker);
        }
    }
}

void DerbiModeLvlManager::startDerbiMode() { startRoutine(DerbiMode(), "DerbiMode"); }

Routine DerbiModeLvlManager::DerbiMode() {
    co_await WaitForSeconds(kSpawnDelay);
    const DerbiLvls* lvl = currentLevel();
    if (!lvl) co_return;
    const int n = std::min({lvl->NumberOfAi, int(AiCars.size()), int(AiPos.size())});
    if (n < lvl->NumberOfAi) Log::error("derby: the level asks for " + std::to_string(lvl->NumberOfAi) + " opponents, the arena has slots for " + std::to_string(n));
    for (int i = 0; i < n; ++i) {
        GameObject* tpl = AiCars[size_t(i)].get();
        Transform* at = AiPos[size_t(i)].get();
        if (!tpl || !at) continue;
        GameObject* car = instantiate(*tpl, at->position(), at->rotation(), &transform());
        AiCars[size_t(i)] = car;
        if (auto* h = car->getComponent<DerbiCollisionDetection>()) {
            h->EnemyHealthReduceFactor = lvl->HealthFactor;
            h->AiIndex = i;
        }
        if (auto* ai = car->getComponent<AIDriver>(); ai && size_t(i) < HuntRoutes.size() && HuntRoutes[size_t(i)])
            ai->setRoute(HuntRoutes[size_t(i)].get());
        mark(car, kTruckMarker);
    }
    spawned_ = true;
}

int DerbiModeLvlManager::liveOpponents() const {
    if (!spawned_) return 0;
    int k = 0;
    for (int i = 0; i < std::min(kSlots, int(AiCars.size())); ++i)
        if (live(AiCars[size_t(i)])) ++k;
    return k;
}

void DerbiModeLvlManager::fixedUpdate() {
    if (isDerby()) steer();
}

void DerbiModeLvlManager::steer() {
    RunContext* ms = RunContext::current();
    GameObject* player = ms ? ms->Player.get() : nullptr;
    if (!player) return;
    if (MiniMap* map = MiniMap::current(); map && !map->target) map->target = &player->transform();
    const Rigidbody* prb = player->getComponent<Rigidbody>();
    const Vec3 ppos = prb ? prb->position() : player->transform().position();
    const Vec3 pvel = prb ? prb->velocity() : Vec3(0);
    // The opponents aim a little ahead of the player, so a car crossing their path is cut off.
    if (flipped_.size() < AiCars.size()) flipped_.resize(AiCars.size(), 0.0f);
    for (size_t i = 0; i < HuntRoutes.size() && i < AiCars.size(); ++i) {
        Transform* p = routePoint(HuntRoutes[i].get());
        GameObject* car = AiCars[i].get();
        if (!p || !car || !car->activeInHierarchy()) continue;
        rightIfFlipped(*car, flipped_[i]);
        const float dist = glm::length(ppos - car->transform().position());
        const float lead = std::min(huntLead, dist / 30.0f);
        p->setPosition(aroundBlocks(car->transform().position(), ppos + Vec3(pvel.x, 0, pvel.z) * lead));
    }
    // The bot's route: beside the shield until the opponents come near, then the shield (its ten
    // seconds are spent among them), then the nearest live opponent; mines and ramps on the way are
    // driven around.
    if (Transform* p = routePoint(BotRoute.get())) {
        float best = std::numeric_limits<float>::max();
        Vec3 nearest = ppos;
        int close = 0;   // opponents near enough to meet while the shield is up
        for (int i = 0; i < std::min(kSlots, int(AiCars.size())); ++i) {
            const Ref<GameObject>& c = AiCars[size_t(i)];
            if (!spawned_ || !live(c)) continue;
            const float d = glm::length(c->transform().position() - ppos);
            close += d < 45.0f;
            if (d < best) {
                best = d;
                nearest = c->transform().position();
            }
        }
        Vec3 aim = nearest;
        bool found = best < std::numeric_limits<float>::max();
        if (!SheildActive)
            for (const Ref<GameObject>& s : Sheilds)
                if (s && s->activeInHierarchy()) {
                    // Waiting a few metres off the shield on the arena's open side (a car that
                    // waits by the wall gets pinned there); taken once the first opponent is a
                    // couple of seconds away, so its ten seconds cover the first contacts.
                    const Vec3 at = s->transform().position();
                    Vec3 open = -at;
                    open.y = 0;
                    open = glm::length(open) > 1e-3f ? glm::normalize(open) : Vec3(0, 0, 1);
                    const bool now = close >= std::min(3, liveOpponents()) || best < kTakeShieldAt;
                    aim = now ? at : at + open * kShieldStandby;
                    found = true;
                    break;
                }
        if (found) p->setPosition(aroundBlocks(ppos, aroundMines(ppos, aim)));
    }
}

void DerbiModeLvlManager::rightIfFlipped(GameObject& car, float& flippedFor) {
    // A live opponent on its side or roof would never be wrecked and the level never won: after a
    // moment it is put back on its wheels where it lies.
    auto* h = car.getComponent<DerbiCollisionDetection>();
    if (h && h->Destroyed) return;
    const Vec3 up = car.transform().rotation() * Vec3(0, 1, 0);
    flippedFor = up.y < 0.35f ? flippedFor + Time::deltaTime() : 0.0f;
    if (flippedFor < kFlipRecovery) return;
    flippedFor = 0;
    const Vec3 f = car.transform().rotation() * Vec3(0, 0, 1);
    const float yaw = std::atan2(f.x, f.z) * kRad2Deg;
    if (auto* vc = car.getComponent<VehicleController>()) vc->resetTo(car.transform().position() + Vec3(0, 1.5f, 0), quatFromEuler(Vec3(0, yaw, 0)));
}

Vec3 DerbiModeLvlManager::aroundBlocks(const Vec3& from, const Vec3& to) const {
    // A ramp between a car and where it wants to be: aim past the ramp's nearest corner on the way,
    // or the two would push at each other through it. Three rays (the middle and both sides of the
    // car) a little above the ground, under any lip.
    Vec3 d = to - from;
    d.y = 0;
    const float len = glm::length(d);
    if (len < 2.0f) return to;
    const Vec3 dir = d / len, side(dir.z, 0, -dir.x);
    const BoxCollider* block = nullptr;
    float nearest = len;
    for (float off : {0.0f, -1.3f, 1.3f}) {
        RaycastHit hit;
        if (!Physics::raycast(from + Vec3(0, -0.3f, 0) + side * off, dir, len, hit, Physics::kDefaultRaycastLayers, TriggerQuery::Ignore))
            continue;
        if (hit.rigidbody() && !hit.rigidbody()->isKinematic()) continue;   // another car: ram it
        auto* box = dynamic_cast<const BoxCollider*>(hit.collider);
        if (box && hit.distance < nearest) {
            nearest = hit.distance;
            block = box;
        }
    }
    if (!block) return to;
    // The steps under a ramp stand for the whole ramp: go round the slab, not round one step.
    if (const std::string& n = block->gameObject().name(); n.starts_with("RampBase "))
        if (Transform* parent = block->transform().parent())
            if (Transform* slab = parent->find("Ramp " + n.substr(9, n.find('.') - 9)))
                if (auto* b = slab->gameObject().getComponent<BoxCollider>()) block = b;
    // The block's corners on the ground, each pushed out from its middle by a car's clearance.
    const Transform& t = block->transform();
    const Vec3 half = block->size() * 0.5f, mid = t.transformPoint(block->center());
    Vec3 best = to;
    float bestLen = std::numeric_limits<float>::max();
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            Vec3 c = t.transformPoint(block->center() + Vec3(sx * half.x, 0, sz * half.z));
            Vec3 out = c - mid;
            out.y = 0;
            if (glm::length(out) > 1e-3f) c += glm::normalize(out) * 5.0f;
            c.y = to.y;
            const float via = glm::length(c - from) + glm::length(to - c);
            if (via < bestLen) {
                bestLen = via;
                best = c;
            }
        }
    return best;
}

Vec3 DerbiModeLvlManager::aroundMines(const Vec3& from, const Vec3& to) const {
    constexpr float kClear = 7.0f;   // metres kept from a mine's centre
    Vec3 d = to - from;
    d.y = 0;
    const float len = glm::length(d);
    if (len < 1e-3f) return to;
    const Vec3 dir = d / len;
    float nearest = len;
    Vec3 detour = to;
    for (const Ref<GameObject>& m : LandMines) {
        if (!m || !m->activeInHierarchy()) continue;
        Vec3 rel = m->transform().position() - from;
        rel.y = 0;
        const float along = glm::dot(rel, dir);
        if (along <= 0 || along >= len || along >= nearest) continue;
        const Vec3 side = rel - dir * along;
        const float off = glm::length(side);
        if (off >= kClear) continue;
        // Pass on the side the mine is not: beside it by the clearance.
        const Vec3 away = off > 1e-3f ? -side / off : Vec3(dir.z, 0, -dir.x);
        nearest = along;
        detour = m->transform().position() + away * kClear;
        detour.y = to.y;
    }
    return detour;
}

void DerbiModeLvlManager::DisableAIDerbi(int index) { startDisableCar(index); }

void DerbiModeLvlManager::startDisableCar(int i) { startRoutine(DisableCar(i)); }

Routine DerbiModeLvlManager::DisableCar(int i) {
    if (i < 0 || size_t(i) >= AiCars.size()) co_return;
    if (MiniMap* map = MiniMap::current(); map && AiCars[size_t(i)]) map->removeMarker(AiCars[size_t(i)]->transform());
    co_await WaitForSecondsRealtime(kBlink);
    // The wreck blinks, then goes.
    for (int k = 0; k < 4; ++k) {
        if (GameObject* car = AiCars[size_t(i)].get()) car->setActive(k % 2 == 1);
        co_await WaitForSecondsRealtime(kBlink);
    }
    if (GameObject* car = AiCars[size_t(i)].get()) car->setActive(false);
    // Slots never spawned hold templates, which are never live in the scene.
    for (int k = 0; k < std::min(kSlots, int(AiCars.size())); ++k)
        if (AiCars[size_t(k)] && AiCars[size_t(k)]->activeInHierarchy()) co_return;
    // A player already beaten (the last hit wrecked both) does not win as well.
    if (won_ || DataStorage::Level_Fail) co_return;
    won_ = true;
    if (RunContext* ms = RunContext::current()) ms->OnLevelComplete(5);
}

void DerbiModeLvlManager::SheildFunc() {
    RunContext* ms = RunContext::current();
    if (ms && ms->Player)
        if (Transform* fx = ms->Player->transform().find("ShieldParticle")) {
            fx->gameObject().setActive(true);
            if (auto* ps = fx->gameObject().getComponent<ParticleSystem>()) ps->play();
        }
    stopRoutine("TurnOffSheild");   // a second pickup starts the ten seconds again
    startRoutine(TurnOffSheild(), "TurnOffSheild");
}

Routine DerbiModeLvlManager::TurnOffSheild() {
    co_await WaitForSeconds(kShieldSeconds);
    RunContext* ms = RunContext::current();
    if (ms && ms->Player)
        if (Transform* fx = ms->Player->transform().find("ShieldParticle")) fx->gameObject().setActive(false);
    SheildActive = false;
}

void DerbiModeLvlManager::reflect(TypeInfo<DerbiModeLvlManager>& t) {
    using D = DerbiModeLvlManager;
    t.staticProperty("Instance", &D::Instance);
    t.field("Levels", &D::Levels)
        .field("LandMines", &D::LandMines)
        .field("Sheilds", &D::Sheilds)
        .field("AiCars", &D::AiCars)
        .field("AiPos", &D::AiPos)
        .field("SheildActive", &D::SheildActive)
        .field("HuntRoutes", &D::HuntRoutes)
        .field("BotRoute", &D::BotRoute)
        .field("huntLead", &D::huntLead)
        .method("DerbiMode", &D::startDerbiMode)
        .method("DisableAIDerbi", &D::DisableAIDerbi)
        .method("DisableCar", &D::startDisableCar)
        .method("SheildFunc", &D::SheildFunc)
        .method("liveOpponents", &D::liveOpponents);
}

} // namespace game
