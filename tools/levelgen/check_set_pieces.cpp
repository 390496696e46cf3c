/*
 * Follows a vehicle through a level and records which of the level's moving set pieces it set off.
 * The SetPieceWatch constructor walks the level once and lists the pieces, and poll is then called
 * during the drive to catch what shows only for a while, such as a ride, a fall or a breath of
 * fire. summary adds to those flags what can still be read from the pieces at the end, and finish
 * turns the missed required ones into errors. The lists, the flags and the tallies are shared
 * through State.
 */
#include "tools/levelgen/check_set_pieces.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/track/animate_track.hpp"
#include "game/track/ball_throwing_script.hpp"
#include "game/track/manage_dragon_particles.hpp"
#include "game/track/moving_ramp.hpp"
#include "game/track/ramp_mover.hpp"
#include "game/track/signal_lights.hpp"

namespace levelgen {

using namespace engine;

namespace {

// One kind of set piece: how many the level has and how many the drive set off.
struct Tally {
    const char* what;
    // Start lights, ball guns and dragons have this unset: they appear in the summary, but missing
    // them is no error.
    bool required;   // the route passes every one: a missed one is a fault
    int total = 0;
    int done = 0;
};

} // namespace

// The flags in here are only ever switched on, so a piece that was seen to work stays counted
// after it has stopped or let the vehicle go. Names are copied so that finish can report a piece
// without asking the object.
struct SetPieceWatch::State {
    Ref<Transform> car;
    struct Ride {
        Ref<SplineFollower> follower;
        std::string name;
        bool carried = false, ended = false;
    };
    std::vector<Ride> rides;
    struct Collapse {
        Ref<GameObject> trigger;
        std::string name;
        bool fell = false;
    };
    std::vector<Collapse> collapses;
    std::vector<Ref<game::RampMover>> movers;
    std::vector<Ref<game::AnimateTrack>> flying;
    std::vector<Ref<game::SignalLights>> lights;
    std::vector<Ref<game::ballThrowingScript>> guns;
    struct Dragon {
        Ref<game::manageDragonParticles> fire;
        bool breathed = false;
    };
    std::vector<Dragon> dragons;
    // Pieces that carry the vehicle: a platform (its movingRamp) or a balloon (the basket's parent).
    struct Carrier {
        Ref<Transform> at;
        bool carried = false;
    };
    std::vector<Carrier> platforms, balloons;
    struct Logo {
        Ref<GameObject> letters;
        bool fell = false;
    };
    std::vector<Logo> logos;

    Tally rideT{"loop rides", true}, collapseT{"collapses", true}, flyingT{"flying pieces", true}, moverT{"moving ramps", true},
        platformT{"platforms", true}, balloonT{"balloons", true}, logoT{"logos", true}, lightT{"start lights", false},
        gunT{"ball guns", false}, dragonT{"dragons", false};
};

SetPieceWatch::SetPieceWatch(GameObject& level, GameObject& vehicle) : s_(std::make_unique<State>()) {
    s_->car = &vehicle.transform();
    level.visit([&](GameObject& g) {
        // Taken in only if the path has a follower, since poll recognises a ride by that
        // follower's target.
        if (g.tag().starts_with("splineFollow"))
            if (auto* p = g.getComponent<SplinePath>(); p && p->follower(0)) s_->rides.push_back({p->follower(0), g.name()});
        if (g.compareTag("destroyTracks")) s_->collapses.push_back({&g, g.name()});
        if (auto* m = g.getComponent<game::RampMover>()) s_->movers.push_back(m);
        if (auto* a = g.getComponent<game::AnimateTrack>(); a && !a->tracksList.empty()) s_->flying.push_back(a);
        if (auto* l = g.getComponent<game::SignalLights>()) s_->lights.push_back(l);
        if (auto* b = g.getComponent<game::ballThrowingScript>()) s_->guns.push_back(b);
        if (auto* d = g.getComponent<game::manageDragonParticles>()) s_->dragons.push_back({d});
        if (g.getComponent<game::movingRamp>()) s_->platforms.push_back({&g.transform()});
        // The vehicle is looked for under the basket's parent, so that parent is what gets stored;
        // a basket without one is left out.
        if (g.compareTag("balloonBasket") && g.transform().parent()) s_->balloons.push_back({g.transform().parent()});
        if (g.compareTag("destroyLogo") && g.transform().parent()) {
            // The letters DamageControl drops: the sixth child of the trigger's parent, its first child.
            Transform* holder = g.transform().parent();
            Transform* sixth = holder->childCount() > 5 ? holder->child(5) : nullptr;
            Transform* letters = sixth && sixth->childCount() ? sixth->child(0) : nullptr;
            // A logo whose letters were not found is listed all the same, with null. poll passes
            // over it, so it stays undone and finish reports it.
            s_->logos.push_back({letters ? &letters->gameObject() : nullptr});
        }
        return false;
    });
}

// Defined here because the unique_ptr needs the complete State to delete it.
SetPieceWatch::~SetPieceWatch() = default;

// Call it regularly during the drive: a ride or a fire that starts and ends between two calls goes
// unnoticed.
void SetPieceWatch::poll() {
    for (auto& r : s_->rides) {
        // A ride is under way while the follower's target is this very vehicle. Once that has been
        // seen, the first call that finds another target, or none, marks it as ended.
        const bool on = r.follower && r.follower->target.get() == s_->car.get();
        if (on) r.carried = true;
        else if (r.carried) r.ended = true;
    }
    for (auto& c : s_->collapses) {
        if (c.fell || !c.trigger) continue;
        // A piece hangs in place while its bodies are kinematic, so one child body handed over to
        // physics is enough to call it fallen. The logo letters below are judged the same way.
        for (Transform* t : c.trigger->transform().children())
            if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && !rb->isKinematic()) c.fell = true;
    }
    for (auto& d : s_->dragons)
        if (d.fire && d.fire->fireParticles && d.fire->fireParticles->isPlaying()) d.breathed = true;
    // A platform or balloon that carries the vehicle has it as a direct child. The test for a null
    // parent matters, because a vehicle without one would otherwise match a carrier whose
    // reference is null.
    Transform* parent = s_->car ? s_->car->parent() : nullptr;
    for (auto* list : {&s_->platforms, &s_->balloons})
        for (auto& c : *list)
            if (parent && c.at.get() == parent) c.carried = true;
    for (auto& l : s_->logos) {
        if (l.fell || !l.letters) continue;
        for (Transform* t : l.letters->transform().children())
            if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && !rb->isKinematic()) l.fell = true;
    }
}

// Tells whether the vehicle is being carried right now, unlike the carried flags, which remember
// an earlier ride.
bool SetPieceWatch::carried() const {
    Transform* parent = s_->car ? s_->car->parent() : nullptr;
    if (!parent) return false;
    for (const auto* list : {&s_->platforms, &s_->balloons})
        for (const auto& c : *list)
            if (c.at.get() == parent) return true;
    return false;
}

namespace {
// Every lamp must show exactly DriveColor. A missing lamp, renderer or material means not green,
// and so does an empty list, which would otherwise pass with nothing checked.
bool lightsGreen(game::SignalLights& l) {
    if (l._lights.empty()) return false;
    for (const Ref<GameObject>& lamp : l._lights) {
        auto* r = lamp ? lamp->getComponent<MeshRenderer>() : nullptr;
        if (!r || !r->sharedMaterial() || !(r->sharedMaterial()->color() == l.DriveColor)) return false;
    }
    return true;
}
} // namespace

std::string SetPieceWatch::summary() const {
    // Being const, the method can still write the tallies, since the constness of the pointer does
    // not reach what it points to. Counts are rebuilt from zero, so repeated calls do not add up.
    State& s = *s_;
    s.rideT.total = int(s.rides.size());
    s.rideT.done = 0;
    for (const auto& r : s.rides) s.rideT.done += r.carried && r.ended ? 1 : 0;
    s.collapseT.total = int(s.collapses.size());
    s.collapseT.done = 0;
    for (const auto& c : s.collapses) s.collapseT.done += c.fell ? 1 : 0;
    s.moverT.total = s.moverT.done = 0;
    for (const auto& m : s.movers)
        if (m) {
            s.moverT.total += int(m->Ramps.size());
            // Capped at the number of ramps so that done cannot pass total: with 3 ramps and
            // ramptomove at 4, it counts 3.
            s.moverT.done += std::min(m->ramptomove, int(m->Ramps.size()));
        }
    s.flyingT.total = s.flyingT.done = 0;
    for (const auto& a : s.flying)
        if (a)
            for (size_t i = 0; i < a->tracksList.size(); ++i) {
                ++s.flyingT.total;
                GameObject* p = a->tracksList[i].get();
                // Shown and home.
                if (p && p->activeSelf() && i < a->_originalPosition.size() && p->transform().localPosition() == a->_originalPosition[i]) ++s.flyingT.done;
            }
    auto count = [](Tally& t, const auto& list, auto done) {
        t.total = int(list.size());
        t.done = 0;
        for (const auto& x : list) t.done += done(x) ? 1 : 0;
    };
    count(s.platformT, s.platforms, [](const State::Carrier& c) { return c.carried; });
    count(s.balloonT, s.balloons, [](const State::Carrier& c) { return c.carried; });
    count(s.logoT, s.logos, [](const State::Logo& l) { return l.fell; });
    s.lightT.total = int(s.lights.size());
    s.lightT.done = 0;
    for (const auto& l : s.lights) s.lightT.done += l && lightsGreen(*l) ? 1 : 0;
    s.gunT.total = int(s.guns.size());
    s.gunT.done = 0;
    // Beside the gun's tower, barrel and ball templates: the balls it threw.
    for (const auto& g : s.guns) s.gunT.done += g && g->Gun && g->Gun->transform().childCount() > 2 + int(g->balls.size()) ? 1 : 0;
    s.dragonT.total = int(s.dragons.size());
    s.dragonT.done = 0;
    for (const auto& d : s.dragons) s.dragonT.done += d.breathed ? 1 : 0;
    std::string out;
    for (const Tally* t : {&s.rideT, &s.collapseT, &s.flyingT, &s.moverT, &s.platformT, &s.balloonT, &s.logoT, &s.lightT, &s.gunT, &s.dragonT}) {
        // Kinds the level does not have are left out, so a level without set pieces gives an empty
        // string.
        if (!t->total) continue;
        if (!out.empty()) out += ", ";
        out += std::string(t->what) + " " + std::to_string(t->done) + "/" + std::to_string(t->total);
    }
    return out;
}

void SetPieceWatch::finish(bool reached, std::vector<std::string>& errors) const {
    // Called for its side effect: it refreshes the tallies that the last loop compares. The text
    // it returns is not needed here.
    summary();
    // A drive that stopped short may not have come to the later pieces, so misses are reported
    // just for one that reached the finish.
    if (!reached) return;
    const State& s = *s_;
    for (const auto& r : s.rides)
        if (!r.carried) errors.push_back("the bot reached the finish without riding " + r.name);
        else if (!r.ended) errors.push_back("the ride " + r.name + " never let the vehicle go");
    for (const auto& c : s.collapses)
        if (!c.fell) errors.push_back(c.name + " did not collapse behind the vehicle");
    // Rides and collapses are missing from this list because the loops above have already reported
    // them one by one, by name.
    for (const Tally* t : {&s.flyingT, &s.moverT, &s.platformT, &s.balloonT, &s.logoT})
        if (t->required && t->done < t->total)
            errors.push_back(std::string(t->what) + ": the bot went through " + std::to_string(t->done) + " of " + std::to_string(t->total));
}

} // namespace levelgen
