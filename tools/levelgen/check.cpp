/*
 * Checks a generated level and reports what is wrong as lines of text. checkStructure examines the
 * level as built: its named parts, their components, the fall zones under the road and the route.
 * checkDrive puts a copy of the level and a car into the current engine, lets a bot drive and
 * watches each step for jumps, falls, standstill and the finish. Both see roads and fall zones
 * through shapesOf, which finds them by node name and reduces them to oriented boxes.
 * coveredControls is separate and tests whether touches on a canvas reach their buttons.
 */
#include "tools/levelgen/check.hpp"

#include <optional>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/content/bot.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/common/numbering.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/anim/parabola_mover.hpp"
#include "game/track/fall_and_checkpoint.hpp"
#include "game/track/finish_trigger.hpp"
#include "game/track/jump_control.hpp"
#include "tools/levelgen/check_modes.hpp"
#include "tools/levelgen/check_set_pieces.hpp"

namespace levelgen {

using namespace engine;

namespace {

// A box turned freely in the world: centre, unit axes and half sizes along them. A point is inside
// when its offset from the centre, projected on each axis, stays within that half size; `grow`
// moves all faces outwards by the same distance.
struct Obb {
    Vec3 c, ax[3];
    float h[3];
    std::string name;
    bool contains(const Vec3& p, float grow = 0) const {
        const Vec3 d = p - c;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(glm::dot(d, ax[i])) > h[i] + grow) return false;
        return true;
    }
};

// The first three matrix columns are the box's axes multiplied by their scale, so a column's
// length is the scale: size 2 on an axis scaled by 5 gives a half size of 5. The axes are taken to
// be perpendicular, so a sheared transform would not be described correctly.
Obb obbOf(const GameObject& g, const BoxCollider& box) {
    const Mat4& m = g.transform().localToWorldMatrix();
    Obb o;
    o.c = Vec3(m * Vec4(box.center(), 1));
    for (int i = 0; i < 3; ++i) {
        const Vec3 col(m[i]);
        const float len = glm::length(col);
        // Avoids a division by zero for an axis scaled to nothing.
        o.ax[i] = len > 0 ? col / len : Vec3(0);
        o.h[i] = len * box.size()[i] * 0.5f;
    }
    o.name = g.path();
    return o;
}

std::string fmt(const Vec3& v) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.0f, %.0f, %.0f)", v.x, v.y, v.z);
    return b;
}

// Looks at direct children alone and returns the first match, or null; `named` is the one that
// searches deeper.
GameObject* child(const GameObject& g, std::string_view name) {
    for (Transform* t : g.transform().children())
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

std::vector<GameObject*> named(const GameObject& root, std::string_view name) {
    std::vector<GameObject*> out;
    root.visit([&](GameObject& g) {
        if (g.name() == name) out.push_back(&g);
        return false;
    });
    return out;
}

// World-space boxes: the solid slabs a car drives on, and the triggers that count as falling off.
struct LevelShapes {
    std::vector<Obb> roads, zones;
};

// Expects Track under the level's first child and FallZones directly under the level. A missing
// node leaves its list empty, and the callers decide whether that is an error.
LevelShapes shapesOf(const GameObject& level) {
    LevelShapes s;
    if (GameObject* course = level.transform().childCount() ? &level.transform().child(0)->gameObject() : nullptr)
        if (GameObject* track = child(*course, "Track"))
            track->visit([&](GameObject& g) {
                // Triggers and slabs switched off themselves give no support, so they are not
                // road.
                for (BoxCollider* b : g.getComponents<BoxCollider>())
                    if (!b->isTrigger() && g.activeSelf()) s.roads.push_back(obbOf(g, *b));
                return false;
            });
    if (GameObject* zones = child(level, "FallZones"))
        for (Transform* t : zones->transform().children()) {
            GameObject& g = t->gameObject();
            // Left out so that it neither counts as cover beneath the road in checkStructure nor
            // as a fall in checkDrive, which has its own limit at y < -50.
            if (g.name() == "FallZone Floor") continue;
            if (auto* b = g.getComponent<BoxCollider>(); b && b->isTrigger()) s.zones.push_back(obbOf(g, *b));
        }
    return s;
}

// The top surface of a slab: its local Y is the slab's thickness.
Vec3 topPoint(const Obb& r, float u, float v) { return r.c + r.ax[1] * r.h[1] + r.ax[0] * (u * r.h[0]) + r.ax[2] * (v * r.h[2]); }

// Probes downwards from p every 0.25 units; with `below` at 3 that is 13 points, from 0 to 3. The
// small growth keeps a point lying right on a surface from being lost to rounding.
bool onRoad(const LevelShapes& s, const Vec3& p, float below) {
    for (const Obb& r : s.roads)
        for (float d = 0; d <= below; d += 0.25f)
            if (r.contains(p - Vec3(0, d, 0), 0.05f)) return true;
    return false;
}

} // namespace

// Collects errors and goes on, so one run shows as many as it can. It returns early where the
// later checks would have nothing to work on: no children, no slabs, no route.
void checkStructure(const GameObject& level, const LevelExpectation& e, CheckResult& out) {
    auto err = [&](const std::string& m) { out.errors.push_back(m); };
    if (level.transform().childCount() == 0) return err("the level has no children");
    const GameObject& first = level.transform().child(0)->gameObject();
    const GameObject& startParent = e.startUnderFirstChild ? first : level;

    // The count covers the whole level, the lookup below it one parent. Both are needed: a single
    // start in the wrong place passes the first, and a stray second one passes the other.
    const auto starts = named(level, "StartPosition");
    if (starts.size() != 1) err("expected exactly one StartPosition in the level, found " + std::to_string(starts.size()));
    GameObject* start = child(startParent, "StartPosition");
    if (!start)
        err(std::string("no StartPosition ") + (e.startUnderFirstChild ? "under the first child \"" + first.name() + "\"" : "directly under the level"));
    if (e.raceTrack) {
        if (!child(startParent, "AiStartPosition")) err("race track without AiStartPosition beside its StartPosition");
        if (named(level, "AiStartPosition").size() != 1) err("expected exactly one AiStartPosition");
    }
    if (e.mode == 0 && !child(level, "DisplayCars")) err("ramp level without DisplayCars");
    if (e.endsOnJump) {
        if (named(level, "GameEndingPoint").empty()) err("ends on a jump but has no GameEndingPoint");
        if (named(level, "Ramp_Cuts_patch").empty()) err("ends on a jump but has no Ramp_Cuts_patch");
    }
    GameObject* finish = levelEnd(level);   // a parking level ends in its bay
    // A box found here implies a finish object, which is why the else branch below can use
    // `finish` without a test of its own.
    BoxCollider* finishBox = finish ? finish->getComponent<BoxCollider>() : nullptr;
    if (!finishBox || !finishBox->isTrigger()) err("no Finish trigger");
    else if (!finish->getComponent<game::FinishTrigger>() && !isParkingBay(*finish)) err("the Finish trigger has no FinishTrigger");

    // The behaviours on the track's items, with what they need from the level.
    if (GameObject* zones = child(level, "FallZones"))
        for (Transform* t : zones->transform().children())
            if (!t->gameObject().getComponent<game::FailControll>()) err("fall zone " + t->gameObject().name() + " has no FailControll");
    int jumpRamps = 0;
    level.visit([&](GameObject& g) {
        if (g.name().starts_with("CheckPoint") && !g.getComponent<game::CheckPointController>())
            err(g.name() + " has no CheckPointController");
        if (auto* jc = g.getComponent<game::JumpControl>()) {
            ++jumpRamps;
            if (!jc->Parabola || !jc->JumpStartpos) err("jump " + g.name() + " has no parabola or start point");
            else if (!jc->Parabola->endPoint) err("jump " + g.name() + ": its parabola has no landing point");
            if (jc->minSpeed <= 0) err("jump " + g.name() + " launches at any speed");
        }
        return false;
    });
    // A plain count: it shows that jumps are missing or extra, not which. checkDrive is where
    // ramps are matched to expected jumps by distance.
    if (jumpRamps != int(e.jumps.size()))
        err(std::to_string(e.jumps.size()) + " jumps expected, " + std::to_string(jumpRamps) + " ramps carry a JumpControl");

    const LevelShapes s = shapesOf(level);
    if (s.roads.empty()) return err("no drivable slabs under " + first.name() + "/Track");

    // Every drivable slab: a fall zone 3..20 m below each sample of its top, and none on it.
    int uncovered = 0, covered = 0;
    std::string firstGap;
    for (const Obb& r : s.roads) {
        // Sets the samples about 4 units apart along the slab: a half length of 20 gives 10
        // intervals, so 11 rows over 40 units, each with three points across. Short slabs still
        // get three rows.
        const int along = std::max(2, int(r.h[2] / 2.0f));
        for (int i = 0; i <= along; ++i)
            for (float u : {-0.9f, 0.0f, 0.9f}) {
                const Vec3 p = topPoint(r, u, -1.0f + 2.0f * float(i) / float(along));
                bool below = false;
                for (const Obb& z : s.zones) {
                    // Once a zone has been found, the condition on `below` skips this loop for the
                    // remaining zones, so none of them can reset the answer.
                    for (float d = 3; d <= 20 && !below; d += 1) below = z.contains(p - Vec3(0, d, 0));
                    // A car on this road (its body up to 2.5 m above the surface) must never be in a zone.
                    for (float h : {0.3f, 1.2f, 2.5f})
                        if (z.contains(p + Vec3(0, h, 0))) {
                            // The break leaves the loop over heights alone: a zone reports a
                            // sample point at most once, and the other zones are still tried.
                            err("fall zone " + z.name + " lies on the road at " + fmt(p) + " (" + r.name + ")");
                            break;
                        }
                }
                // The increment in the else branch yields the old count, so the place is recorded
                // for the first gap and the rest are merely counted.
                if (below) ++covered;
                else if (uncovered++ == 0) firstGap = r.name + " at " + fmt(p);
            }
    }
    if (uncovered) err(std::to_string(uncovered) + " of " + std::to_string(uncovered + covered) + " sampled road points have no fall zone below; first: " + firstGap);
    // Trimmed before the route is checked, so that a flood of road messages cannot push out what
    // the route checks add below.
    if (out.errors.size() > 40) out.errors.resize(40);

    // The route: on the road, no long blind stretches, through the finish.
    GameObject* wps = child(level, "Waypoints");
    WaypointContainer* route = wps ? wps->getComponent<WaypointContainer>() : nullptr;
    if (!route) return err("no Waypoints route");
    std::vector<Vec3> pts;
    for (Transform* t : wps->transform().children()) {
        pts.push_back(t->position());
        if (!t->gameObject().compareTag("TargetPoint")) err("waypoint " + t->gameObject().name() + " is not tagged TargetPoint");
        auto* b = t->gameObject().getComponent<BoxCollider>();
        if (!b || !b->isTrigger()) err("waypoint " + t->gameObject().name() + " has no trigger");
        // Waypoints may hover: a slab up to 3 units beneath them is enough.
        if (!onRoad(s, t->position(), 3.0f)) err("waypoint " + t->gameObject().name() + " at " + fmt(t->position()) + " is not over the road");
    }
    if (pts.size() < 2) return err("the route has fewer than two waypoints");
    if (start && glm::length(pts.front() - start->transform().position()) > 40) err("the route starts far from StartPosition");
    bool throughFinish = false;
    if (finishBox) {
        const Obb f = obbOf(*finish, *finishBox);
        for (size_t i = 0; i + 1 < pts.size() && !throughFinish; ++i) {
            // Walks the leg in half-unit steps, since the finish may lie between two waypoints: a
            // leg of 10 units gives 21 points. The lower bound on the length guards the division
            // when two waypoints coincide.
            const float len = glm::length(pts[i + 1] - pts[i]);
            for (float d = 0; d <= len && !throughFinish; d += 0.5f) throughFinish = f.contains(pts[i] + (pts[i + 1] - pts[i]) * (d / std::max(len, 1e-3f)));
        }
    }
    if (!throughFinish) err("the route does not pass through the finish");
}

// The driving time left once the controls respond. At 0 the loop in checkDrive does not run at all
// and the level is reported as not finished.
float driveBudget(int levelSeconds) { return std::max(0.0f, float(levelSeconds) - kControlsDelay); }

namespace {

// The checkpoints of a level in the order the drive takes them: a taken one hides itself.
struct CheckpointWatch {
    std::vector<std::pair<Ref<game::CheckPointController>, bool>> all;   // and whether it was seen taken
    // Where checkDrive puts the car back after a fall; null until a checkpoint has been taken.
    Ref<game::CheckPointController> last;
    explicit CheckpointWatch(GameObject& level) {
        level.visit([&](GameObject& g) {
            if (auto* c = g.getComponent<game::CheckPointController>()) all.push_back({c, false});
            return false;
        });
    }
    // Has to run after every engine step, because the order of taking is known from when each
    // object goes inactive. If two do so in the same step, the later one in `all` becomes `last`.
    void poll() {
        for (auto& [c, taken] : all)
            if (c && !taken && !c->gameObject().activeSelf()) {
                taken = true;
                last = c;
            }
    }
    int taken() const {
        int n = 0;
        for (const auto& e : all) n += e.second ? 1 : 0;
        return n;
    }
};

// The first waypoint ahead of a pose: the nearest one in front of it.
int waypointAhead(AIDriver& ai, const Vec3& p, const Vec3& fwd) {
    const std::vector<Transform*> wps = ai.waypoints();
    int best = -1;
    float bestD = 1e9f;
    for (size_t i = 0; i < wps.size(); ++i) {
        const Vec3 d = wps[i]->position() - p;
        // Skips what is behind, beside or less than one unit ahead, so a car put back on top of a
        // waypoint aims at the following one.
        if (glm::dot(d, fwd) < 1.0f) continue;
        if (glm::length(d) < bestD) bestD = glm::length(d), best = int(i);
    }
    // With nothing ahead the last waypoint is the target; an empty route gives 0.
    return best < 0 ? std::max(0, int(wps.size()) - 1) : best;
}

} // namespace

// Loads the whole garage, then picks up to three different vehicles that stand for its extremes.
// One vehicle that cannot be loaded empties the result and sets `error`.
std::vector<ValidationVehicle> validationVehicles(std::string& error) {
    std::vector<ValidationVehicle> garage;
    for (int n = 0; n < game::Vehicles::kGarageCount; ++n) {
        ValidationVehicle v;
        v.number = n;
        std::string why;
        GameObject* g = Resources::load(v.path(), why);
        auto* vc = g ? g->getComponent<VehicleController>() : nullptr;
        if (!vc) {
            error = v.path() + ": " + (g ? "no VehicleController" : why);
            return {};
        }
        v.topSpeed = vc->maxspeed;
        v.mass = vc->mass;
        garage.push_back(v);
    }
    std::vector<ValidationVehicle> out;
    // Roles are filled in the order of the calls and a vehicle serves once: if the slowest is also
    // the heaviest, "heaviest" goes to the next heaviest one. The comparisons are strict, so equal
    // vehicles are decided by the lower garage number.
    auto pick = [&](const char* role, auto better) {
        const ValidationVehicle* best = nullptr;
        for (const ValidationVehicle& v : garage) {
            bool taken = false;
            for (const ValidationVehicle& o : out) taken |= o.number == v.number;
            if (!taken && (!best || better(v, *best))) best = &v;
        }
        if (!best) return;
        out.push_back(*best);
        out.back().role = role;
    };
    pick("slowest", [](const ValidationVehicle& a, const ValidationVehicle& b) { return a.topSpeed < b.topSpeed; });
    pick("fastest", [](const ValidationVehicle& a, const ValidationVehicle& b) { return a.topSpeed > b.topSpeed; });
    pick("heaviest", [](const ValidationVehicle& a, const ValidationVehicle& b) { return a.mass > b.mass; });
    return out;
}

// Each pass of the loop steps the engine first and then reads the outcome in a fixed order:
// watches, jumps, finish, fall, standstill. The finish comes before the fall, so a car that
// satisfies both in one step has arrived. Missing parts end the method before anything moves.
void checkDrive(const GameObject& levelTemplate, const LevelExpectation& e, float timeLimit, CheckResult& out, const DriveSpec& how) {
    std::string error;
    GameObject* carTemplate = Resources::load(how.vehicle, error);
    if (!carTemplate) return out.errors.push_back(how.vehicle + ": " + error);
    const bool keyboard = how.driver == Driver::Keyboard;
    const std::string who = keyboard ? "the keyboard bot" : "the AI";
    GameObject* level = instantiate(levelTemplate);
    // A snapshot taken before the first step: slabs or zones that move later are still tested
    // where they stood.
    const LevelShapes s = shapesOf(*level);
    GameObject* start = nullptr;
    for (GameObject* g : named(*level, "StartPosition")) start = g;
    GameObject* wps = child(*level, "Waypoints");
    GameObject* finish = levelEnd(*level);
    if (!start || !wps || !finish) return out.errors.push_back("cannot drive: start, route or finish missing");
    if (!finish->getComponent<game::FinishTrigger>() && !isParkingBay(*finish))
        return out.errors.push_back("cannot drive: the finish has no FinishTrigger");
    // Set for a parking bay alone; its presence selects the rule by which the drive ends, a
    // standstill in place of a crossed trigger.
    std::optional<ParkingWatch> parking;
    if (isParkingBay(*finish)) parking.emplace(*finish);
    // Runs parallel to e.jumps and keeps null where no ramp was matched, so later uses test the
    // entry first.
    std::vector<ParabolaMover*> movers;
    for (size_t j = 0; j < e.jumps.size(); ++j) movers.push_back(nullptr);
    level->visit([&](GameObject& g) {
        if (auto* jc = g.getComponent<game::JumpControl>()) {
            // Which expected jump this ramp serves: the nearest take-off.
            float best = 1e9f;
            size_t at = 0;
            for (size_t j = 0; j < e.jumps.size(); ++j) {
                const float d = glm::length(g.transform().position() - e.jumps[j].takeoff);
                if (d < best) best = d, at = j;
            }
            // A ramp more than 12 units from all expected take-offs is ignored. With no expected
            // jumps `best` keeps its huge start value, so index 0 of the empty vector is not
            // touched.
            if (best < 12 && jc->Parabola) movers[at] = jc->Parabola.get();
        }
        return false;
    });

    GameObject* car = instantiate(*carTemplate, start->transform().position(), start->transform().rotation());
    car->setTag("Player");
    auto* vc = car->getComponent<VehicleController>();
    if (!vc) return out.errors.push_back("cannot drive: " + how.vehicle + " has no VehicleController");
    // The keyboard bot presses the keys of the player's input model.
    if (keyboard && !VehicleInput::current()) GameObject::create("PlayerInput")->addComponent<VehicleInput>();
    // The same drivers the automation bot uses.
    const std::string why = keyboard ? game::startKeyboardBot(*car, how.style) : game::startBot(*car);
    if (!why.empty()) return out.errors.push_back("cannot drive: " + why);
    auto* ai = car->getComponent<AIDriver>();
    // Serves both drivers: the AI component if the car has one, else the keyboard bot's view, else
    // -1.
    auto waypointNow = [&] {
        game::KeyboardBotView v;
        return ai ? ai->currentWaypoint : game::keyboardBotView(*car, v) ? v.next : -1;
    };
    // Set after the last precondition, so the early returns above leave the flag as it was.
    out.drove = true;
    CheckpointWatch checkpoints(*level);
    SetPieceWatch setPieces(*level, *car);

    // Starts every jump afresh; a gotKmh still below zero at the end means that the take-off was
    // not crossed.
    out.jumps.assign(e.jumps.size(), JumpResult{});
    for (size_t j = 0; j < e.jumps.size(); ++j) out.jumps[j].needKmh = e.jumps[j].speedKmh;
    // Jumps are watched one at a time in the order of e.jumps, so that list has to follow the
    // course.
    size_t nextJump = 0;
    float stuck = 0, t = 0;
    const float dt = 0.02f;
    // Splits the way from the take-off into a part along the jump's heading and the distance off
    // that line, height included. With yaw 0 and the take-off at (0, 0, 100), a car at (3, 0, 95)
    // gives -5 along and 3 to the side.
    auto lateral = [](const JumpExpectation& j, const Vec3& p) {
        const Vec3 f(std::sin(j.yaw * kDeg2Rad), 0, std::cos(j.yaw * kDeg2Rad));
        const Vec3 d = p - j.takeoff;
        return std::pair<float, float>(glm::dot(d, f), glm::length(d - f * glm::dot(d, f)));
    };
    // The large negative value means "still before the lip", so the first sample after a reset can
    // already count as a crossing.
    float prevAlong = -1e9f;
    // LEVELCHECK_TRACE=1 prints the drive ten times a second (for tuning a level by hand).
    const bool trace = std::getenv("LEVELCHECK_TRACE") != nullptr;
    while (t < timeLimit) {
        Engine::current().step(dt);
        t += dt;
        checkpoints.poll();
        setPieces.poll();
        const Vec3 p = car->transform().position();
        const float kmh = vc->speed();
        bool flying = false;
        // A mover may be carrying something else, so the flight counts if its target is this car.
        for (size_t j = 0; j < movers.size(); ++j)
            if (movers[j] && movers[j]->isMoving() && movers[j]->target.get() == &car->transform()) {
                flying = true;
                out.jumps[j].flew = true;
            }
        if (trace && int(t / dt) % 5 == 0) {
            std::string under = "-";
            // Takes the first slab in the list found within 3 units below the car. A name without
            // a slash is kept whole, because npos + 1 wraps round to 0.
            for (const Obb& r : s.roads)
                for (float d = 0; d <= 3.0f && under == "-"; d += 0.25f)
                    if (r.contains(p - Vec3(0, d, 0))) under = r.name.substr(r.name.rfind('/') + 1);
            const DriveInputs& in = vc->appliedInputs();
            game::KeyboardBotView kv;
            const int sees = game::keyboardBotView(*car, kv) ? kv.seenEnd : -1;
            // How far off the route's line the car is (flat).
            float off = 1e9f;
            const std::vector<Transform*> route = wps->getComponent<WaypointContainer>()->waypoints();
            for (size_t i = 0; i + 1 < route.size(); ++i) {
                // Distance to the nearest point of each leg, with heights zeroed. For a leg from
                // (0, 0) to (10, 0) and a car at (4, 3), u is 0.4 and the distance 3; clamping u
                // measures to the end point when the car is past it.
                Vec3 a = route[i]->position(), b = route[i + 1]->position(), q = p;
                a.y = b.y = q.y = 0;
                const float len2 = glm::dot(b - a, b - a);
                const float u = len2 > 0 ? std::clamp(glm::dot(q - a, b - a) / len2, 0.0f, 1.0f) : 0.0f;
                off = std::min(off, glm::length(q - (a + (b - a) * u)));
            }
            std::fprintf(stderr, "t=%5.1f pos=%s off=%.1f v=%5.1f target=%5.1f wp=%d sees=%d in=%.1f/%.1f/%+.1f on %s%s\n", t, fmt(p).c_str(), off, kmh,
                         ai ? ai->targetSpeed : game::keyboardBotView(*car, kv) ? kv.pace : -1.0f, waypointNow(), sees, in.throttle, in.brake, in.steer, under.c_str(), flying ? " (in flight)" : "");
        }
        if (nextJump < e.jumps.size()) {
            const auto [along, side] = lateral(e.jumps[nextJump], p);
            // Crossing the plane of the lip, near it (on the road or already on the arc).
            if (prevAlong < 0 && along >= 0 && side < 12 && std::fabs(p.y - e.jumps[nextJump].takeoff.y) < 4) {
                const float got = kmh;
                out.jumps[nextJump].gotKmh = got;
                // Too little speed is an error for the AI alone; the keyboard bot's speed is
                // recorded without complaint.
                if (got < e.jumps[nextJump].speedKmh && !keyboard)
                    out.errors.push_back("jump " + std::to_string(nextJump) + " at " + fmt(e.jumps[nextJump].takeoff) + ": took off at " +
                                         std::to_string(int(got)) + " km/h, needs " + std::to_string(int(e.jumps[nextJump].speedKmh)));
                ++nextJump;
                prevAlong = -1e9f;
                // Skips the finish, fall and standstill tests for this single step; the next step
                // makes them again.
                continue;
            }
            prevAlong = along;
        }
        // The finish trigger hides itself when the vehicle crosses it; a bay wants a standstill in it.
        if (parking ? parking->poll(*car, dt) : !finish->activeSelf()) {
            out.reached = true;
            out.aiSeconds = t;
            break;
        }
        // The height limit catches a car that slipped past all the zones, and in that case `into`
        // keeps its general text.
        bool fell = p.y < -50;
        std::string into = "below the level";
        for (const Obb& z : s.zones)
            if (!fell && z.contains(p)) fell = true, into = z.name;
        if (fell) {
            // The game respawns at the last checkpoint taken; before the first one the run is lost.
            game::CheckPointController* cp = checkpoints.last.get();
            const std::string where = who + " fell at " + fmt(p) + " after " + std::to_string(int(t)) + " s (waypoint " +
                                      std::to_string(waypointNow()) + ", into " + into + ")";
            // The validation wants a checkpoint before any place the AI may fall; a person's run
            // comes back at the start, as the game's does.
            if (!cp && !keyboard) return out.errors.push_back(where + " before any checkpoint");
            // Counts before comparing: with maxRespawns at 2 the car is put back twice and the
            // third fall ends the drive.
            if (++out.respawns > how.maxRespawns) return out.errors.push_back(where + ", fall " + std::to_string(out.respawns));
            // The checkpoint's own spawn point is preferred, then the checkpoint itself. The start
            // is used when none was taken, which the return above leaves to the keyboard bot.
            Transform* spawn = !cp ? &start->transform() : cp->spawn() ? cp->spawn() : &cp->transform();
            // A parabola still running would go on moving the car after it is put back, and a
            // kinematic body does not respond to forces, so both are undone before resetTo.
            for (ParabolaMover* m : movers)
                if (m && m->target.get() == &car->transform()) m->stop();
            if (auto* rb = car->getComponent<Rigidbody>()) rb->setIsKinematic(false);
            vc->resetTo(spawn->position(), spawn->rotation());
            // The driver's target still belongs to the place of the fall: the AI gets a new
            // waypoint for the spawn pose, the keyboard bot is started again.
            if (ai) ai->currentWaypoint = waypointAhead(*ai, spawn->position(), spawn->forward());
            else game::startKeyboardBot(*car, how.style);
            // Jumps whose lip lies behind the spawn point are passed over and the first one ahead
            // is watched again. With the car 30 beyond jump 0 and 50 short of jump 1, the loop
            // stops at 1. Crossing a jump again overwrites its recorded speed.
            nextJump = 0;
            while (nextJump < e.jumps.size() && lateral(e.jumps[nextJump], spawn->position()).first > 0) ++nextJump;
            prevAlong = -1e9f;
            stuck = 0;
            continue;
        }
        // Needs more than 8 seconds on end below 3 km/h, about 400 steps; one faster step, a
        // flight or a ride on a set piece starts the count again.
        stuck = kmh < 3 && !flying && !setPieces.carried() ? stuck + dt : 0;
        if (stuck > 8) return out.errors.push_back(who + " got stuck at " + fmt(p) + " (waypoint " + std::to_string(waypointNow()) + ")");
    }
    // Reached by finishing or by running out of time. A car that got stuck or fell too often has
    // returned already, without these results.
    out.checkpoints = checkpoints.taken();
    out.setPieces = setPieces.summary();
    setPieces.finish(out.reached, out.errors);
    if (!out.reached)
        out.errors.push_back(who + " did not reach the finish trigger in " + std::to_string(int(timeLimit)) + " s of driving");
    // An uncrossed take-off is reported only for a finished drive; otherwise every jump beyond the
    // stopping point would be blamed too. A missing flight counts against a jump that had enough
    // speed and a matched parabola.
    for (size_t j = 0; j < e.jumps.size(); ++j) {
        if (out.reached && out.jumps[j].gotKmh < 0)
            out.errors.push_back(who + " never crossed the take-off of jump " + std::to_string(j) + " at " + fmt(e.jumps[j].takeoff));
        if (out.jumps[j].gotKmh >= out.jumps[j].needKmh && movers[j] && !out.jumps[j].flew)
            out.errors.push_back("jump " + std::to_string(j) + " at " + fmt(e.jumps[j].takeoff) + " did not throw the vehicle along its parabola");
    }
}

// ---- the touch layout of a canvas ----------------------------------------------------------------

namespace {

// The hit areas of a screen in drawing order (later on top), the screen itself taken as shown.
std::vector<const GameObject*> hitAreas(const GameObject& screen) {
    std::vector<const GameObject*> out;
    // A lambda cannot name itself, so it receives itself as an argument. Parents are added before
    // their children and siblings in order, which yields the drawing order topHit depends on.
    auto walk = [&](auto&& self, const GameObject& g) -> void {
        for (const Graphic* gr : g.getComponents<Graphic>())
            if (gr->enabled() && gr->raycastTarget && g.getComponent<RectTransform>()) {
                out.push_back(&g);
                // One entry per object is enough, however many graphics it carries.
                break;
            }
        for (Transform* t : g.transform().children())
            if (t->gameObject().activeSelf()) self(self, t->gameObject());
    };
    walk(walk, screen);
    return out;
}

// Later entries overwrite earlier ones, so the last area containing the point wins; null means
// that nothing there takes a touch.
const GameObject* topHit(const std::vector<const GameObject*>& areas, Vec2 p) {
    const GameObject* top = nullptr;
    for (const GameObject* g : areas)
        if (g->getComponent<RectTransform>()->containsReferencePoint(p)) top = g;
    return top;
}

// Starts with the object itself and climbs to the root, so a touch on a button's label or icon
// belongs to the button. Null is accepted and returned.
const GameObject* owningButton(const GameObject* g) {
    for (; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (g->getComponent<Button>()) return g;
    return nullptr;
}

// The centre and four points near the corners (a tenth of the size in from each edge).
std::vector<Vec2> touchPoints(const RectTransform& rt) {
    const UiRect r = rt.rectInReference();
    // A button of 360 by 110 is tested 36 in from the sides and 11 in from the top and bottom.
    const Vec2 in = (r.max - r.min) * 0.1f;
    return {(r.min + r.max) * 0.5f, r.min + in, Vec2(r.max.x - in.x, r.min.y + in.y), Vec2(r.min.x + in.x, r.max.y - in.y), r.max - in};
}

std::string at(Vec2 p) {
    char b[48];
    std::snprintf(b, sizeof b, "(%.0f, %.0f)", p.x, p.y);
    return b;
}

} // namespace

// Tests each outermost button at five points and returns a line for every touch that would go
// elsewhere; an empty result means that all of them arrive. The canvas must have a RectTransform.
// Screens are its direct children, a later one lying over an earlier one.
std::vector<std::string> coveredControls(const GameObject& canvas) {
    std::vector<std::string> out;
    std::vector<const GameObject*> screens;
    for (Transform* t : canvas.transform().children())
        if (t->gameObject().getComponent<RectTransform>()) screens.push_back(&t->gameObject());
    const UiRect whole = canvas.getComponent<RectTransform>()->rectInReference();
    std::vector<bool> popups;
    for (const GameObject* screen : screens) {
        // A screen that falls short of the canvas by more than one unit on any side counts as a
        // popup; the unit absorbs rounding.
        const UiRect own = screen->getComponent<RectTransform>()->rectInReference();
        // A lone button on the canvas is a control of the run, not a popup.
        popups.push_back(!screen->getComponent<Button>() && (own.min.x > whole.min.x + 1 || own.min.y > whole.min.y + 1 ||
                                                              own.max.x < whole.max.x - 1 || own.max.y < whole.max.y - 1));
    }
    for (size_t i = 0; i < screens.size(); ++i) {
        const std::vector<const GameObject*> areas = hitAreas(*screens[i]);
        // Popups come one at a time, so only the panels they may show over count.
        std::vector<std::vector<const GameObject*>> later(screens.size());
        // The list stays empty for earlier screens, for other popups and for full-size screens
        // under test, and topHit finds nothing in an empty list.
        if (popups[i])
            for (size_t j = i + 1; j < screens.size(); ++j)
                if (!popups[j]) later[j] = hitAreas(*screens[j]);
        auto visit = [&](auto&& self, const GameObject& g) -> void {
            // A button inside another (the nitro gauge's) is part of that control, not one of its own.
            const GameObject* parent = g.transform().parent() ? &g.transform().parent()->gameObject() : nullptr;
            if (g.getComponent<Button>() && !owningButton(parent))
                for (Vec2 p : touchPoints(*g.getComponent<RectTransform>())) {
                    const GameObject* top = topHit(areas, p);
                    // Compares the owning buttons and not the hit objects, so a child drawn over
                    // its own button does not count as covering it.
                    if (owningButton(top) != &g)
                        out.push_back(g.path() + " at " + at(p) + ": the touch goes to " + (top ? top->path() : std::string("nothing")));
                    // Here any area that takes touches is a problem, even a plain background
                    // without a button.
                    for (size_t j = 0; j < later.size(); ++j)
                        if (const GameObject* over = topHit(later[j], p))
                            out.push_back(g.path() + " at " + at(p) + ": " + screens[j]->name() +
                                          ", drawn later, would take the touch (" + over->path() + ")");
                }
            // Follows active children alone, as hitAreas does; a hidden button has no area there
            // and would otherwise be reported as unreachable.
            for (Transform* t : g.transform().children())
                if (t->gameObject().activeSelf()) self(self, t->gameObject());
        };
        visit(visit, *screens[i]);
    }
    return out;
}

} // namespace levelgen
