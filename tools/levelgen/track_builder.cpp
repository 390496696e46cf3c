#include "tools/levelgen/track_builder.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "engine/anim/animator.hpp"
#include "engine/anim/parabola_mover.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/anim/spline_follower.hpp"
#include "engine/anim/spline_path.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/common/numbering.hpp"
#include "game/gameplay/cutscene_behaviours.hpp"
#include "game/track/damage_control.hpp"
#include "tools/levelgen/asset_refs.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vocabulary.hpp"
#include "tools/levelgen/world_looks.hpp"

namespace levelgen {

using namespace engine;

std::string modeFolder(int mode) {
    switch (mode) {
    case 0: return "Levels/";
    case 1: return "Levels/DragonLevels/";
    case 2: return "Levels/Jungle/";
    case 3: return "Levels/Stunt/";
    case 4: return "Levels/Scifi/";
    default: return "";
    }
}

bool isInstalledLevel(int number) { return game::Levels::isInstalled(number); }

namespace {

constexpr float kGravity = 9.81f;
constexpr float kThickness = 1.0f;       // road slabs
constexpr float kMinHeight = 10.0f;      // the course never comes nearer the ground than this
constexpr float kWaypointSpacing = 12.0f;
constexpr float kFallMargin = 14.0f;     // fall zones reach this far beside a stretch
constexpr float kFallTop = 5.0f;         // their top lies this far below the surface
constexpr float kFallDepth = 4.0f;
constexpr float kKickerLength = 10.0f;
// A jump's landing pad must also catch a vehicle that takes off this fast.
constexpr float kFastestTakeoff = 33.0f;   // m/s (~120 km/h)

struct Look {
    std::string name;
    float height, width;
    std::string road, landing, rail, pillar, accent, accent2, ground;
};

const Look& lookFor(const std::string& name, const SourceLoc& loc) {
    static const std::map<std::string, Look> looks = {
        {"city", {"city", 45, 12, "Materials/Track", "Materials/Track", "Colors/d8dde6", "Colors/8a94a6", "Colors/2a6ad8",
                  "Glow/ffd23a", "Colors/3a4050"}},
        {"dragon", {"dragon", 60, 11, "Materials/Track", "Materials/Track", "Colors/3a0a0a", "Colors/5a1a12", "Glow/ff5a10",
                    "Colors/8a1a10", "Glow/c83a0a"}},
        {"jungle", {"jungle", 30, 10, "Materials/JungleRoad", "Materials/JungleRoad", "Colors/6a4a2a", "Colors/5a3a22",
                    "Colors/3aa83a", "Colors/1e7a2a", "Colors/2a5a1e"}},
        {"stunt", {"stunt", 35, 11, "Materials/StuntRoad", "Materials/StuntRoad", "Colors/ffd21a", "Colors/50586a",
                   "Colors/e0284a", "Colors/1a8cff", "Colors/30343c"}},
        {"scifi", {"scifi", 80, 10, "Materials/ScifiRoad", "Materials/ScifiRoad", "Materials/Neon", "", "Materials/NeonPink",
                   "Materials/Neon", ""}},
    };
    auto it = looks.find(name);
    if (it == looks.end()) throw DescriptionError(loc, "no look \"" + name + "\" (city, dragon, jungle, stunt, scifi)");
    return it->second;
}

Vec3 dirOf(float yawDeg) { return Vec3(std::sin(yawDeg * kDeg2Rad), 0, std::cos(yawDeg * kDeg2Rad)); }
Vec3 rightOf(float yawDeg) { return Vec3(std::cos(yawDeg * kDeg2Rad), 0, -std::sin(yawDeg * kDeg2Rad)); }
Quat yawRot(float yawDeg) { return quatFromEuler(Vec3(0, yawDeg, 0)); }


struct Piece {
    Vec3 a, b;          // surface centre at both ends
    Vec3 up;            // surface normal
    float width;
    GameObject* obj;
    float s0 = 0;       // distance along the route where it starts
    float extB = 0;     // how far its slab reaches past b (to close the joint with the next piece)
};

// The pose of a slab whose top surface runs from a to b.
struct SlabPose {
    Vec3 centre, forward, up, right;
    Quat rot;
    float length;
};

SlabPose slabPose(const Vec3& a, const Vec3& b, float rollDeg) {
    SlabPose s;
    Vec3 d = b - a;
    s.length = glm::length(d);
    s.forward = d / s.length;
    Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), s.forward));
    Vec3 up = glm::cross(s.forward, right);
    const float r = rollDeg * kDeg2Rad;
    s.up = glm::normalize(up * std::cos(r) + right * std::sin(r));
    s.right = glm::normalize(glm::cross(s.up, s.forward));
    s.rot = quatLookRotation(s.forward, s.up);
    s.centre = (a + b) * 0.5f - s.up * (kThickness * 0.5f);
    return s;
}

class Builder {
public:
    Builder(const LevelDesc& d, const BuildOptions& o, Scene& scene, LevelInfo& info)
        : desc_(d), opt_(o), info_(info), look_(lookFor(d.look, d.loc)), rng_(uint32_t(d.keys.count("seed") ? d.keys.at("seed") : d.number * 7919 + 13)) {
        root_ = GameObject::create("Level " + std::to_string(d.number), scene);
        course_ = node("Course", root_);
        track_ = node("Track", course_);
        ramps_ = node("Ramps", track_);
        startParent_ = opt_.startUnderFirstChild ? course_ : root_;
        waypoints_ = node("Waypoints", root_);
        auto* wc = waypoints_->addComponent<WaypointContainer>();
        wc->closedLoop = false;
        attachItem(*waypoints_, "waypoints");
        fallZones_ = node("FallZones", root_);
        items_ = node("Items", root_);
        scenery_ = node("Scenery", root_);
        width_ = look_.width;
        if (opt_.raceTrack) width_ = std::max(width_, 11.0f);
        p_ = Vec3(0, look_.height, 0);
    }

    GameObject* build() {
        for (const Step& s : desc_.steps) {
            cur_ = &s;
            step(s);
        }
        finishChecks();
        flyingPieces();
        decorate();
        info_.length = length_;
        return root_;
    }

private:
    // ---- object helpers ----------------------------------------------------------------------

    GameObject* node(const std::string& name, GameObject* parent) { return GameObject::create(name, &parent->transform()); }

    GameObject* at(const std::string& name, GameObject* parent, const Vec3& pos, const Quat& rot = Quat(1, 0, 0, 0)) {
        GameObject* g = node(name, parent);
        g->transform().setPositionAndRotation(pos, rot);
        return g;
    }

    // A visible box sized by its scale; a collider when it is part of the course.
    GameObject* slab(const std::string& name, GameObject* parent, const Vec3& centre, const Quat& rot, const Vec3& size,
                     const std::string& mat, bool collider, const std::string& shape = "box") {
        GameObject* g = at(name, parent, centre, rot);
        g->transform().setLocalScale(size);
        g->addComponent<MeshFilter>()->mesh = mesh(shape);
        g->addComponent<MeshRenderer>()->setSharedMaterial(material(mat));
        if (collider) g->addComponent<BoxCollider>();
        return g;
    }

    GameObject* triggerBox(const std::string& name, GameObject* parent, const Vec3& centre, const Quat& rot, const Vec3& size,
                           const std::string& tag = "Untagged") {
        GameObject* g = at(name, parent, centre, rot);
        g->setTag(tag);
        auto* box = g->addComponent<BoxCollider>();
        box->setSize(size);
        box->setIsTrigger(true);
        return g;
    }

    // A deck beside the road for a prop that stands off its edge: from `from` to `to` metres out from
    // the centre line on `side`, `back` to `ahead` metres along the course, its top level with the
    // road at `roadPoint`, so nothing beside an elevated road stands on air. Where the world has
    // supports, one carries it down to the ground.
    void footing(const Vec3& roadPoint, float side, float from, float to, float back, float ahead) {
        if (to <= from) return;
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        const Vec3 top = roadPoint + r * (side * (from + to) * 0.5f) + f * ((ahead - back) * 0.5f);
        const std::string& mat = look_.pillar.empty() ? look_.rail : look_.pillar;
        slab("Footing", scenery_, top - Vec3(0, kThickness * 0.5f, 0), yawRot(yaw_), Vec3(to - from, kThickness, ahead + back), mat, true);
        const float h = top.y - kThickness;
        if (!look_.pillar.empty() && !look_.ground.empty() && h > 1.0f)
            slab("Pillar", scenery_, Vec3(top.x, h * 0.5f, top.z), Quat(1, 0, 0, 0), Vec3(std::min(1.2f, to - from), h, 1.2f),
                 look_.pillar, false, look_.name == "jungle" ? "cylinder" : "box");
    }

    [[noreturn]] void fail(const std::string& what) const { throw DescriptionError(cur_ ? cur_->loc : desc_.loc, what); }

    // ---- the course ----------------------------------------------------------------------------

    Piece& addPiece(const Vec3& a, const Vec3& b, float roll, const std::string& mat, const std::string& kind,
                    float width = -1, GameObject* parent = nullptr, float overlap = 0.3f) {
        if (width <= 0) width = width_;
        if (std::min(a.y, b.y) < kMinHeight)
            fail(kind + " goes down to " + std::to_string(int(std::min(a.y, b.y))) + " m; the course stays above " +
                 std::to_string(int(kMinHeight)) + " m");
        SlabPose s = slabPose(a, b, roll);
        // Pieces overlap a little at their joints to close the wedge where the road changes
        // direction. Where one runs straight on from the other in the same plane the overlap only
        // makes two coplanar tops fight in the depth buffer (a flickering band across the road), so
        // there the two meet end to end.
        float extA = overlap * 0.5f;
        if (!pieces_.empty()) {
            Piece& prev = pieces_.back();
            const Vec3 d0 = prev.b - prev.a;
            if (prev.obj && glm::length(prev.b - a) < 1e-3f && glm::length(d0) > 1e-3f &&
                glm::dot(glm::normalize(d0), s.forward) > 0.99999f && glm::dot(prev.up, s.up) > 0.99999f) {
                Transform& t = prev.obj->transform();
                t.setPosition(t.position() - glm::normalize(d0) * (prev.extB * 0.5f));
                Vec3 sc = t.localScale();
                sc.z -= prev.extB;
                t.setLocalScale(sc);
                prev.extB = 0;
                extA = 0;
            }
        }
        const float extB = overlap * 0.5f;
        GameObject* g = slab(kind + " " + std::to_string(pieces_.size()), parent ? parent : ramps_,
                             s.centre + s.forward * ((extB - extA) * 0.5f), s.rot, Vec3(width, kThickness, s.length + extA + extB), mat, true);
        pieces_.push_back({a, b, s.up, width, g, length_, extB});
        zoneAdd(a, b, width);
        length_ += glm::length(b - a);
        return pieces_.back();
    }

    // Fall zones cover runs of pieces that keep roughly one heading and height, so a curve of many
    // chords needs a few zones, not one per chord.
    void zoneAdd(const Vec3& a, const Vec3& b, float width) {
        if (zoneOpen_) {
            Vec3 d0 = zoneB_ - zoneA_, d1 = b - a;
            d0.y = d1.y = 0;
            const float turn = glm::length(d0) > 1e-3f && glm::length(d1) > 1e-3f
                                   ? std::acos(std::clamp(glm::dot(glm::normalize(d0), glm::normalize(d1)), -1.0f, 1.0f)) * kRad2Deg
                                   : 0.0f;
            const float lo = std::min({zoneLo_, a.y, b.y}), hi = std::max({zoneHi_, a.y, b.y});
            const bool joined = glm::length(a - zoneB_) < 0.5f;
            if (joined && turn < 25.0f && hi - lo < 3.0f && glm::length(b - zoneA_) < 60.0f) {
                zoneB_ = b;
                zoneS1_ = length_ + glm::length(b - a);
                zoneW_ = std::max(zoneW_, width);
                zoneLo_ = lo;
                zoneHi_ = hi;
                return;
            }
            zoneFlush();
        }
        zoneOpen_ = true;
        zoneA_ = a;
        zoneB_ = b;
        zoneS0_ = length_;
        zoneS1_ = length_ + glm::length(b - a);
        zoneW_ = width;
        zoneLo_ = std::min(a.y, b.y);
        zoneHi_ = std::max(a.y, b.y);
    }
    void zoneFlush() {
        if (!zoneOpen_) return;
        zoneOpen_ = false;
        Vec3 a = zoneA_, b = zoneB_;
        a.y = b.y = zoneLo_;
        fallZoneUnder(a, b, zoneW_, zoneS0_, zoneS1_);
    }

    // Recorded now, made at the end, when every road is known: a zone must not reach down onto a
    // road that passes below (a spiral's lower turn, a track crossing underneath).
    struct Zone {
        Vec3 centre;
        float yaw, width, length, top;
        float s0, s1;   // the stretch of route it lies under
    };
    void fallZoneUnder(const Vec3& a, const Vec3& b, float width, float s0, float s1) {
        Vec3 flat = b - a;
        flat.y = 0;
        const float len = glm::length(flat);
        const float yaw = len > 1e-3f ? std::atan2(flat.x, flat.z) * kRad2Deg : yaw_;
        const float top = std::min(a.y, b.y) - kFallTop;
        zones_.push_back({Vec3((a.x + b.x) * 0.5f, 0, (a.z + b.z) * 0.5f), yaw, width + 2 * kFallMargin, len + 2 * 8.0f, top, s0, s1});
    }

    void makeZones() {
        for (const Zone& z : zones_) {
            const Vec3 f = dirOf(z.yaw), r = rightOf(z.yaw);
            float bottom = z.top - kFallDepth, top = z.top;
            for (const Piece& p : pieces_) {
                const float len = glm::length(p.b - p.a);
                // The zone's own stretch and its neighbours slope into it by design.
                if (p.s0 + len > z.s0 - 40.0f && p.s0 < z.s1 + 40.0f) continue;
                for (float d = 0; d <= len; d += 2.0f) {
                    const Vec3 q = p.a + (p.b - p.a) * (d / std::max(len, 1e-3f));
                    const Vec3 rel = q - z.centre;
                    if (std::fabs(glm::dot(rel, f)) > z.length * 0.5f + p.width * 0.5f ||
                        std::fabs(glm::dot(rel, r)) > z.width * 0.5f + p.width * 0.5f)
                        continue;
                    // A road inside the zone's height, or just below it: keep 3 m of air above it.
                    if (q.y < top + 0.5f && q.y > bottom - 3.0f) bottom = std::max(bottom, q.y + 3.0f);
                }
            }
            if (top - bottom < 0.8f) continue;   // no room: the lower road's own zone catches the fall
            GameObject* g = triggerBox("FallZone " + std::to_string(fallCount_++), fallZones_, Vec3(z.centre.x, (top + bottom) * 0.5f, z.centre.z),
                                       yawRot(z.yaw), Vec3(z.width, top - bottom, z.length));
            attachItem(*g, "fallZone");
            minY_ = std::min(minY_, bottom);
        }
    }

    // `takeOff` marks the lip of a jump: the bot keeps its speed through it and across the gap.
    // and "Narrow" one on a plank, where it slows down.
    void waypoint(bool force = false, bool takeOff = false, bool narrow = false) {
        if (!force && glm::length(p_ - lastWaypoint_) < kWaypointSpacing) return;
        const char* kind = takeOff ? "TakeOff " : narrow ? "Narrow " : "WP ";
        triggerBox(kind + std::to_string(waypointCount_++), waypoints_, p_ + Vec3(0, 1.0f, 0), yawRot(yaw_), Vec3(width_ + 4, 6, 3),
                   "TargetPoint");
        lastWaypoint_ = p_;
    }

    // A run of chords from the cursor; `fn(t)` gives the cursor offset at t in [0, 1].
    void advance(Vec3 to, float newYaw, float roll, const std::string& mat, const std::string& kind, float width = -1) {
        addPiece(p_, to, roll, mat, kind, width);
        p_ = to;
        yaw_ = newYaw;
        placePending(pieces_.back());
        waypoint();
    }

    void requireStarted() {
        if (!started_) fail(cur_->op + " before \"start\"");
        if (finished_) fail(cur_->op + " after the finish");
    }

    void step(const Step& s) {
        const std::string& op = s.op;
        if (op == "start") return start();
        if (op == "width") {
            const float w = float(s.num(0));
            if (w < 3 || w > 40) fail("width must be 3..40 m");
            width_ = opt_.raceTrack ? std::max(w, 11.0f) : w;
            return;
        }
        if (op == "coins") return pend(s, [this, n = int(s.num(0))](const Piece& p) { coins(p, n); });
        if (op == "woodbox") return pend(s, [this, n = int(s.num(0, 1))](const Piece& p) { woodBoxes(p, n); });
        if (op == "checkpoint") return requireStarted(), checkpoint();
        if (op == "genbox") return requireStarted(), genBox();
        if (op == "boards") return requireStarted(), boards(int(s.num(0, 6)));
        if (op == "signal") return requireStarted(), signal();
        if (op == "spin") return requireStarted(), spinner();
        requireStarted();
        if (op == "straight") return straight(float(s.num(0)), look_.road, "Road");
        if (op == "bridge") return bridge(float(s.num(0)));
        if (op == "plank") return plank(float(s.num(0)), float(s.num(1, 3.2)));
        if (op == "landing") return straight(float(s.num(0)), look_.landing, "Landing", width_ * 1.5f);
        if (op == "curve" || op == "bank") {
            const bool bank = op == "bank";
            return curve(turn(s.word(0)), float(s.num(1)), float(s.num(2)), bank ? float(s.num(3, 14)) : 0.0f,
                         float(s.num(bank ? 4 : 3, 0)));
        }
        if (op == "spiral") return curve(turn(s.word(0)), float(s.num(1)), float(s.num(2)) * 360.0f, 8.0f, float(s.num(3)));
        if (op == "ramp") {
            const std::string& dir = s.word(0);
            if (dir != "up" && dir != "down") fail("ramp goes up or down, not \"" + dir + "\"");
            return ramp(float(s.num(1)), float(s.num(2)) * (dir == "up" ? 1 : -1));
        }
        if (op == "gap") return gap(float(s.num(0)), float(s.num(1, 0)), float(s.num(2, 40)), float(s.num(3, 14)), false);
        if (op == "finaljump") return gap(float(s.num(0)), float(s.num(1, 0)), float(s.num(2, 60)), float(s.num(3, 14)), true);
        if (op == "finish") return finish();
        if (op == "parking") return parking(float(s.num(0, 30)));
        if (op == "loop") return loop(float(s.num(0)), s.has(1) ? s.word(1) : std::string("plain"));
        if (op == "collapse") return collapse(float(s.num(0)));
        if (op == "mixramps") return mixRamps(int(s.num(0)));
        if (op == "rampmover") return rampMover(int(s.num(0)));
        if (op == "showtracks") return showTracks();
        if (op == "gun") return gun(int(s.num(0, 2)));
        if (op == "dragon") return dragon(float(s.num(0, 1)));
        if (op == "platform") return platform(float(s.num(0, 50)), float(s.num(1, 14)));
        if (op == "logo") return logo(s.has(0) ? s.word(0) : std::string("STUNT"));
        if (op == "balloon") return balloon();
        if (op == "introplane") return introPlane();
        fail("unknown step \"" + op + "\"");
    }

    float turn(const std::string& w) {
        if (w == "left") return -1;
        if (w == "right") return 1;
        fail("expected left or right, got \"" + w + "\"");
    }

    void positive(float v, const char* what, float lo = 0.5f, float hi = 2000.0f) {
        if (!(v >= lo && v <= hi)) fail(std::string(what) + " must be " + std::to_string(int(lo)) + ".." + std::to_string(int(hi)));
    }

    void start() {
        if (started_) fail("a level has one start");
        started_ = true;
        // The start platform: wide enough for two cars side by side in a race.
        const Vec3 from = p_;
        const Vec3 to = p_ + dirOf(yaw_) * 24.0f;
        addPiece(from, to, 0, look_.road, "Start");
        const Vec3 spot = p_ + dirOf(yaw_) * 7.0f + Vec3(0, 1.0f, 0);
        const Vec3 side = rightOf(yaw_) * (width_ * 0.25f);
        if (opt_.raceTrack) {
            at("StartPosition", startParent_, spot - side, yawRot(yaw_));
            at("AiStartPosition", startParent_, spot + side, yawRot(yaw_));
        } else {
            at("StartPosition", startParent_, spot, yawRot(yaw_));
        }
        info_.start = opt_.raceTrack ? spot - side : spot;
        info_.startYaw = yaw_;
        lastWaypoint_ = p_;
        p_ = to;
        waypoint(true);
        if (desc_.mode == 0) displayCars(from);
    }

    void straight(float len, const std::string& mat, const std::string& kind, float width = -1) {
        positive(len, "length", 1);
        const Vec3 f = dirOf(yaw_);
        // Long stretches in chords so waypoints and fall zones follow closely.
        const int n = std::max(1, int(std::ceil(len / 40.0f)));
        for (int i = 0; i < n; ++i) advance(p_ + f * (len / float(n)), yaw_, 0, mat, kind, width);
    }

    void bridge(float len) {
        const Vec3 a = p_;
        straight(len, look_.road, "Bridge");
        const Vec3 b = p_;
        // Towers and cables: scenery, no colliders.
        const Vec3 r = rightOf(yaw_) * (width_ * 0.5f + 0.6f);
        // They rise from the ground where the world has one; in the floating world each stands on a
        // footing at the deck's side.
        const bool grounded = !look_.ground.empty();
        for (const Vec3& e : {a, b}) {
            for (float s : {-1.0f, 1.0f}) {
                const float bottom = grounded ? 0.0f : e.y, top = e.y + 14.0f;
                slab("Tower", scenery_, Vec3(e.x, 0, e.z) + r * s + Vec3(0, (bottom + top) * 0.5f, 0), yawRot(yaw_),
                     Vec3(1.2f, top - bottom, 1.2f), look_.pillar.empty() ? look_.rail : look_.pillar, false);
                if (!grounded) footing(e, s, width_ * 0.5f, width_ * 0.5f + 1.4f, 0.8f, 0.8f);
            }
        }
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 ta = a + r * s + Vec3(0, 14, 0), tb = b + r * s + Vec3(0, 14, 0);
            SlabPose c = slabPose(ta, tb, 0);
            slab("Cable", scenery_, (ta + tb) * 0.5f, c.rot, Vec3(0.25f, 0.25f, c.length), look_.rail, false);
        }
    }

    void plank(float len, float width) {
        positive(len, "length", 1, 400);
        if (width < 2.4f || width > width_) fail("a plank is 2.4 m wide at least and no wider than the road");
        const Vec3 f = dirOf(yaw_);
        const int n = std::max(2, int(std::ceil(len / 10.0f)));
        waypoint(true, false, true);
        for (int i = 0; i < n; ++i) {
            addPiece(p_, p_ + f * (len / float(n)), 0, "Materials/Wood", "Plank", width);
            p_ += f * (len / float(n));
            placePending(pieces_.back());
            waypoint(true, false, true);
        }
    }

    void curve(float dir, float radius, float angle, float roll, float rise) {
        positive(radius, "radius", 12, 1000);
        positive(angle, "angle", 1, 1440);
        const int n = std::max(1, int(std::ceil(angle / 7.5f)));
        const float delta = angle / float(n);
        for (int i = 0; i < n; ++i) {
            const float midYaw = yaw_ + dir * delta * 0.5f;
            const float chord = 2 * radius * std::sin(delta * 0.5f * kDeg2Rad);
            const Vec3 to = p_ + dirOf(midYaw) * chord + Vec3(0, rise / float(n), 0);
            // The bank rolls in over the first chords and out over the last ones.
            const float ease = std::min({1.0f, float(i + 1) / 3.0f, float(n - i) / 3.0f});
            const float overlap = 0.3f + width_ * std::tan(delta * 0.5f * kDeg2Rad);
            addPiece(p_, to, roll * ease * dir, look_.road, roll > 0 ? "Bank" : "Curve", -1, nullptr, overlap);
            p_ = to;
            yaw_ += dir * delta;
            placePending(pieces_.back());
            waypoint();
        }
    }

    void ramp(float len, float rise) {
        positive(len, "length", 4);
        if (std::fabs(rise) > len * 0.6f) fail("a ramp rises at most 0.6 m per metre");
        const int n = std::max(6, int(std::ceil(len / 6.0f)));
        const Vec3 base = p_, f = dirOf(yaw_);
        for (int i = 1; i <= n; ++i) {
            const float t = float(i) / float(n);
            const float h = rise * (3 * t * t - 2 * t * t * t);   // eases in and out, no kinks
            advance(base + f * (len * t) + Vec3(0, h, 0), yaw_, 0, "Materials/Ramp", "Ramp");
        }
    }

    // A kicker, the gap and the landing pad. The take-off speed is the slowest that carries a
    // vehicle past the pad's edge; the pad is long enough for the fastest.
    void gap(float span, float drop, float land, float angle, bool final) {
        positive(span, "gap", 4, 200);
        if (drop < -6 || drop > 60) fail("drop must be -6..60 m");
        if (angle < 6 || angle > 30) fail("take-off angle must be 6..30 degrees");
        if (final && finished_) fail("the level already has a finish");
        const Vec3 f = dirOf(yaw_);
        const float tanT = std::tan(angle * kDeg2Rad);
        const Vec3 kickStart = p_;
        const int n = 5;
        GameObject* kicker = node(final ? "FinalKicker" : "Kicker " + std::to_string(info_.jumps.size()), ramps_);
        for (int i = 1; i <= n; ++i) {
            const float x = kKickerLength * float(i) / float(n);
            const Vec3 to = kickStart + f * x + Vec3(0, tanT * x * x / (2 * kKickerLength), 0);
            addPiece(p_, to, 0, "Materials/Ramp", "Kicker", -1, kicker);
            p_ = to;
        }
        const Vec3 lip = p_;
        waypoint(true, true);
        const float kickH = lip.y - kickStart.y;
        const float h = kickH + drop;   // lip above the landing surface
        const Vec3 landStart = kickStart + f * (kKickerLength + span) - Vec3(0, drop, 0);
        // Slowest take-off that lands 6 m onto the pad.
        const float reach = span + 6.0f;
        const float c2 = std::cos(angle * kDeg2Rad) * std::cos(angle * kDeg2Rad);
        const float denom = 2 * c2 * (reach * tanT + h);
        if (denom <= 0) fail("the landing is too high for this take-off");
        const float vNeed = std::sqrt(kGravity * reach * reach / denom);
        // Where the fastest take-off comes down.
        const float vx = kFastestTakeoff * std::cos(angle * kDeg2Rad), vy = kFastestTakeoff * std::sin(angle * kDeg2Rad);
        const float tFly = (vy + std::sqrt(vy * vy + 2 * kGravity * std::max(h, 0.0f))) / kGravity;
        const float farthest = vx * tFly;
        // Room beyond the fastest touch-down to settle before whatever follows.
        land = std::min(std::max(land, farthest - span + 35.0f), 180.0f);

        JumpInfo j;
        j.takeoff = lip;
        j.landing = landStart;
        j.yaw = yaw_;
        j.speedKmh = std::ceil(vNeed * 3.6f);
        j.final = final;
        j.loc = cur_->loc;
        info_.jumps.push_back(j);

        // The gap: nothing to drive on, a fall zone below.
        length_ += span;
        zoneFlush();
        {
            Vec3 a = lip, b = landStart;
            a.y = b.y = std::min(lip.y, landStart.y);
            fallZoneUnder(a, b, width_, length_ - span, length_);
        }
        jumpTrigger(lip, landStart, vNeed, span, final);

        p_ = landStart;
        lastWaypoint_ = p_ - f * 100.0f;
        const Vec3 padEnd = landStart + f * land;
        const int m = std::max(1, int(std::ceil(land / 40.0f)));
        for (int i = 1; i <= m; ++i) {
            const Vec3 to = landStart + (padEnd - landStart) * (float(i) / float(m));
            addPiece(p_, to, 0, look_.landing, "Landing", width_ * 1.5f);
            p_ = to;
            placePending(pieces_.back());
            if (final && i == 1) finishAt(landStart + f * std::min(25.0f, land * 0.4f));
            waypoint(i == 1);
        }
        if (final) {
            finished_ = true;
            // A patch of road before the last kicker, flush with the surface: the jump ramps switch
            // its collider on when the player takes them, and it never stands in the way.
            GameObject* patch = at("Ramp_Cuts_patch", root_, kickStart - f * 2.0f - Vec3(0, 0.1f, 0), yawRot(yaw_));
            auto* box = patch->addComponent<BoxCollider>();
            box->setSize(Vec3(width_, 0.2f, 4));
            box->setEnabled(false);
        }
    }

    void jumpTrigger(const Vec3& lip, const Vec3& landStart, float vNeed, float span, bool final) {
        const Vec3 f = dirOf(yaw_);
        const std::string name = final ? "GameEndingPoint" : "JumpRamp " + std::to_string(info_.jumps.size() - 1);
        GameObject* j = triggerBox(name, items_, lip - f * 3.0f + Vec3(0, 1.5f, 0), yawRot(yaw_), Vec3(width_, 4, 6));
        GameObject* startPt = at("JumpStart", j, lip + Vec3(0, 1.0f, 0), yawRot(yaw_));
        GameObject* endPt = at("LandingPoint", j, landStart + f * 10.0f + Vec3(0, 1.0f, 0), yawRot(yaw_));
        GameObject* fixedCam = at("FixedCam", j, lip + rightOf(yaw_) * (width_ + 12) + Vec3(0, 8, 0) + f * (span * 0.5f),
                                  quatLookRotation(glm::normalize((lip + landStart) * 0.5f - (lip + rightOf(yaw_) * (width_ + 12) + Vec3(0, 8, 0) + f * (span * 0.5f)))));
        GameObject* landCam = at("LandingCam", j, landStart + f * 30.0f - rightOf(yaw_) * 10.0f + Vec3(0, 6, 0),
                                 quatLookRotation(glm::normalize(-f + Vec3(0, -0.2f, 0))));
        auto* mover = j->addComponent<ParabolaMover>();
        mover->startPoint = &startPt->transform();
        mover->endPoint = &endPt->transform();
        mover->height = std::max(2.0f, span * 0.2f);
        mover->duration = std::max(0.8f, (span + 10.0f) / (vNeed * 1.15f));
        mover->orientToPath = false;
        attachItem(*j, "jump", {{"JumpControl", "JumpStartpos", Value(static_cast<Object*>(&startPt->transform()))},
                                {"JumpControl", "Parabola", Value(static_cast<Object*>(mover))},
                                {"JumpControl", "minSpeed", Value(std::ceil(vNeed * 3.6f))},
                                {"JumpControl", "FixedCamPos", Value(static_cast<Object*>(&fixedCam->transform()))},
                                {"JumpControl", "LandingPos", Value(static_cast<Object*>(&landCam->transform()))}});
    }

    void finish() {
        if (finished_) fail("the level already has a finish");
        finishAt(p_ + dirOf(yaw_) * 2.0f);
        finished_ = true;
        // Run-off beyond the line, so the car can stop.
        straight(40, look_.road, "RunOff");
    }

    // The end of a parking level: a lot of `len` metres with a marked bay at its far end and a wall
    // behind it; the route ends inside the bay, and standing still there completes the level.
    void parking(float len) {
        if (finished_) fail("the level already has a finish");
        positive(len, "length", 16);
        straight(len, look_.road, "ParkingLot");
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        const Quat q = yawRot(yaw_);
        const float bayW = std::min(width_ - 1.0f, 5.0f), bayL = 8.0f;
        const Vec3 bay = p_ - f * 3.0f;
        // The route ends in the middle of the bay, where a driver stops, not at the wall behind it.
        if (Transform* wt = &waypoints_->transform(); wt->childCount() > 0) wt->child(wt->childCount() - 1)->setPosition(bay + Vec3(0, 1.0f, 0));
        GameObject* trig = triggerBox("ParkingBay", root_, bay + Vec3(0, 1.5f, 0), q, Vec3(bayW, 3, bayL));
        GameObject* cam = at("ParkingCamera", trig, bay - f * 12.0f + r * 7.0f + Vec3(0, 6, 0),
                             quatLookRotation(glm::normalize(f * 12.0f - r * 7.0f - Vec3(0, 5, 0))));
        attachItem(*trig, "parking", {{"ParkingController", "FinishPos", Value(static_cast<Object*>(&cam->transform()))}});
        // The bay's marking: glowing lines on three sides, a "P" board behind it, a wall to stop at.
        const std::string paint = "Glow/ffd21a";
        for (float sd : {-1.0f, 1.0f})
            slab("BayLine", trig, bay + r * (sd * bayW * 0.5f) + Vec3(0, 0.03f, 0), q, Vec3(0.25f, 0.06f, bayL), paint, false);
        slab("BayLine", trig, bay - f * (bayL * 0.5f) + Vec3(0, 0.03f, 0), q, Vec3(bayW, 0.06f, 0.25f), paint, false);
        slab("BayFloor", trig, bay + Vec3(0, 0.02f, 0), q, Vec3(bayW - 0.3f, 0.03f, bayL - 0.3f), "Colors/1a6ad0", false);
        // The wall and the sign stand on a kerb just past the lot's end.
        slab("LotEnd", scenery_, p_ + f * 1.15f - Vec3(0, kThickness * 0.5f, 0), q, Vec3(width_, kThickness, 1.7f),
             look_.pillar.empty() ? look_.rail : look_.pillar, true);
        slab("ParkingWall", root_, p_ + f * 1.0f + Vec3(0, 0.8f, 0), q, Vec3(width_, 1.6f, 0.8f), look_.accent, true);
        slab("ParkingSign", scenery_, p_ + f * 1.5f + Vec3(0, 3.2f, 0), q, Vec3(2.4f, 2.4f, 0.2f), "Colors/1a6ad0", false);
        slab("ParkingSignP", scenery_, p_ + f * 1.35f + Vec3(0, 3.2f, 0), q, Vec3(0.5f, 1.8f, 0.05f), "Colors/ffffff", false);
        slab("ParkingSignBowl", scenery_, p_ + f * 1.35f + r * 0.35f + Vec3(0, 3.7f, 0), q, Vec3(0.7f, 0.8f, 0.05f), "Colors/ffffff", false);
        for (float sd : {-1.0f, 1.0f})
            slab("SignPost", scenery_, p_ + f * 1.5f + r * (sd * 1.0f) + Vec3(0, 1.0f, 0), q, Vec3(0.15f, 2.0f, 0.15f), look_.rail, false);
        info_.finish = bay;
        info_.parking = true;
        finished_ = true;
    }

    // `gate`: posts and a banner over the line; without, a chequered strip on the road (where
    // something arrives from above, as the balloon does).
    void finishAt(const Vec3& spot, bool gate = true) {
        GameObject* fin = triggerBox("Finish", root_, spot + Vec3(0, 3, 0), yawRot(yaw_), Vec3(width_ * 1.6f, 8, 4));
        GameObject* cam = at("FinishCamera", fin, spot - dirOf(yaw_) * 14.0f + rightOf(yaw_) * 9.0f + Vec3(0, 6, 0),
                             quatLookRotation(glm::normalize(dirOf(yaw_) * 14.0f - rightOf(yaw_) * 9.0f - Vec3(0, 5, 0))));
        attachItem(*fin, "finish", {{"FinishTrigger", "Delay", Value(3.0)},
                                    {"FinishTrigger", "LevelCompleteCamPos", Value(static_cast<Object*>(&cam->transform()))}});
        info_.finish = spot;
        if (!gate) {
            slab("Line", fin, spot + Vec3(0, 0.03f, 0), yawRot(yaw_), Vec3(width_ * 1.4f, 0.05f, 1.6f), "Materials/Finish", false);
            return;
        }
        // The gate: two posts and a chequered banner.
        const float out = width_ * 0.8f + 0.8f;
        const Vec3 r = rightOf(yaw_) * out;
        const float under = pieces_.empty() ? width_ * 0.5f : pieces_.back().width * 0.5f;
        for (float s : {-1.0f, 1.0f}) {
            slab("Post", fin, spot + r * s + Vec3(0, 4, 0), yawRot(yaw_), Vec3(1, 8, 1), look_.accent, false);
            footing(spot, s, under, out + 0.8f, 0.8f, 0.8f);
        }
        slab("Banner", fin, spot + Vec3(0, 8.5f, 0), yawRot(yaw_), Vec3(width_ * 1.6f + 3, 1.6f, 0.4f), "Materials/Finish", false);
    }

    void checkpoint() {
        GameObject* cp = triggerBox("CheckPoint " + std::to_string(checkpoints_++), items_, p_ + Vec3(0, 2.5f, 0), yawRot(yaw_),
                                    Vec3(width_ + 2, 5, 3));
        at("SpawnPoint", cp, p_ + Vec3(0, 1.0f, 0), yawRot(yaw_));
        slab("Arch", cp, p_ + Vec3(0, 6, 0), yawRot(yaw_), Vec3(width_ + 2, 0.6f, 0.6f), "Materials/Checkpoint", false);
        // The arch stands on two posts just off the road's edges.
        const float out = width_ * 0.5f + 0.7f;
        for (float s : {-1.0f, 1.0f}) {
            slab("Post", scenery_, p_ + rightOf(yaw_) * (s * out) + Vec3(0, 2.85f, 0), yawRot(yaw_), Vec3(0.5f, 5.7f, 0.5f),
                 "Materials/Checkpoint", false);
            footing(p_, s, width_ * 0.5f, out + 0.6f, 0.6f, 0.6f);
        }
        attachItem(*cp, "checkpoint");
    }

    void genBox() {
        // Leaving it owes the vehicle a prop on the road ahead.
        triggerBox("PropGate " + std::to_string(genBoxes_++), items_, p_ + Vec3(0, 2, 0), yawRot(yaw_), Vec3(width_, 4, 3),
                   "generateBoxCollider");
    }

    // Items that ride on the next stretch of road.
    void pend(const Step& s, std::function<void(const Piece&)> fn) {
        requireStarted();
        if (s.has(0) && s.num(0) < 0) fail(s.op + " count must not be negative");
        pending_.push_back(std::move(fn));
    }
    void placePending(const Piece& p) {
        auto todo = std::move(pending_);
        pending_.clear();
        for (auto& fn : todo) fn(p);
    }

    void coins(const Piece& p, int n) {
        for (int i = 0; i < n; ++i) {
            const float t = (float(i) + 0.5f) / float(n);
            const Vec3 pos = p.a + (p.b - p.a) * t + p.up * 1.3f;
            GameObject* holder = at("Coin " + std::to_string(coins_++), items_, pos, yawRot(yaw_));
            GameObject* c = at("coin", holder, pos, quatFromEuler(Vec3(0, yaw_, 90)));
            c->setTag("coin");
            c->transform().setLocalScale(Vec3(1.1f, 0.2f, 1.1f));
            c->addComponent<MeshFilter>()->mesh = mesh("cylinder");
            c->addComponent<MeshRenderer>()->setSharedMaterial(material("Materials/Coin"));
            auto* sc = c->addComponent<SphereCollider>();
            sc->setIsTrigger(true);
            sc->setRadius(0.9f);
            attachItem(*c, "coin");
        }
    }

    void woodBoxes(const Piece& p, int n) {
        const Vec3 f = glm::normalize(p.b - p.a), r = rightOf(yaw_);
        for (int i = 0; i < n; ++i) {
            const float t = (float(i) + 0.5f) / float(n);
            const float side = (i % 2 ? 1.0f : -1.0f) * p.width * 0.2f;
            const Vec3 pos = p.a + (p.b - p.a) * t + r * side + p.up * 0.8f;
            woodBox(items_, pos, f);
        }
    }

    // A breakable crate: its own trigger, child 0 holding the planks that fly, child 1 the whole crate.
    GameObject* woodBox(GameObject* parent, const Vec3& pos, const Vec3& f) {
        const Quat rot = quatLookRotation(f);
        GameObject* box = at("woodBox", parent, pos, rot);
        box->setTag("woodBox");
        auto* bc = box->addComponent<BoxCollider>();
        bc->setSize(Vec3(1.8f));
        bc->setIsTrigger(true);
        attachItem(*box, "woodBox", {{"AutoDestroyScript", "enabled", Value(false)}, {"AutoDestroyScript", "timeToDestroy", Value(3.0)}});
        GameObject* planks = at("Planks", box, pos, rot);
        auto* pc = planks->addComponent<BoxCollider>();
        pc->setSize(Vec3(1.6f));
        pc->setIsTrigger(true);
        for (int k = 0; k < 4; ++k)
            slab("Plank", planks, pos + Vec3(0, -0.6f + 0.4f * float(k), 0), rot, Vec3(1.6f, 0.35f, 1.6f), "Materials/Wood", false);
        slab("Whole", box, pos, rot, Vec3(1.6f), "Materials/Wood", false);
        return box;
    }

    void boards(int n) {
        // A stack of boards beside the road, blown apart by a trigger on the road.
        const Vec3 r = rightOf(yaw_);
        const Vec3 base = p_ + r * (width_ * 0.5f + 3.0f);
        footing(p_, 1, width_ * 0.5f, width_ * 0.5f + 5.0f, 2.0f, 2.0f);
        GameObject* stack = at("Boards " + std::to_string(boardSets_), items_, base, yawRot(yaw_));
        // Each board rests on the one below, the lowest on the footing.
        for (int i = 0; i < n; ++i) {
            GameObject* b = slab("Board", stack, base + Vec3(0, 0.25f + 0.5f * float(i), 0), yawRot(yaw_ + float(i % 2) * 90.0f),
                                 Vec3(3.0f, 0.5f, 0.8f), "Materials/Wood", true);
            b->setTag("Board");
        }
        attachItem(*stack, "boards", {{"ApplyForce", "radius", Value(8.0)}, {"ApplyForce", "power", Value(600.0)}});
        GameObject* trig = triggerBox("BoardsTrigger " + std::to_string(boardSets_++), items_, p_ + Vec3(0, 2, 0), yawRot(yaw_),
                                      Vec3(width_, 4, 3));
        std::vector<VocabularyField> fields{{"TriggerControll", "targetTag", Value("Player")}};
        // The trigger fires the blast only when the blast's class exists to receive it.
        if (Reflection::find("ApplyForce")) {
            Value::Map call{{"target", Value(static_cast<Object*>(stack))}, {"component", Value("ApplyForce")}, {"method", Value("Action")}};
            fields.push_back({"TriggerControll", "OnTrigger", Value(Value::List{Value(call)})});
        }
        attachItem(*trig, "trigger", fields);
    }

    void signal() {
        GameObject* s = at("SignalLights", items_, p_ + rightOf(yaw_) * (width_ * 0.5f + 1.5f) + Vec3(0, 3, 0), yawRot(yaw_));
        // The pole carries the four lamps up to the top one.
        slab("Pole", scenery_, p_ + rightOf(yaw_) * (width_ * 0.5f + 1.5f) + Vec3(0, 2.8f, 0), yawRot(yaw_), Vec3(0.3f, 5.6f, 0.3f), "Colors/30343c", false);
        footing(p_, 1, width_ * 0.5f, width_ * 0.5f + 2.5f, 0.8f, 0.8f);
        for (int i = 0; i < 4; ++i) {
            GameObject* lamp = slab("Lamp " + std::to_string(i), s, p_ + rightOf(yaw_) * (width_ * 0.5f + 1.5f) + Vec3(0, 3.2f + 0.7f * float(i), 0),
                                    yawRot(yaw_), Vec3(0.6f), "Glow/ff2a1a", false, "sphere");
            GameObject* light = node("Light", lamp);
            auto* l = light->addComponent<Light>();
            l->type = LightType::Point;
        }
        attachItem(*s, "signal", {{"SignalLights", "runOnStart", Value(true)}});
    }

    void spinner() {
        const Vec3 pos = p_ + rightOf(yaw_) * (width_ * 0.5f + 8.0f) + Vec3(0, 6, 0);
        GameObject* fan = at("Spinner", scenery_, pos, yawRot(yaw_));
        slab("Mast", scenery_, pos - Vec3(0, 3.0f, 0), yawRot(yaw_), Vec3(0.7f, 6.0f, 0.7f), look_.rail, false, "cylinder");
        footing(p_, 1, width_ * 0.5f, width_ * 0.5f + 9.5f, 1.2f, 1.2f);
        for (int k = 0; k < 3; ++k)
            slab("Blade", fan, pos, yawRot(yaw_ + 60.0f * float(k)), Vec3(12, 0.5f, 1.2f), look_.accent, false);
        attachItem(*fan, "spin", {{"Rotation2", "var", Value(0.3)}});
    }

    // A vertical loop ride over a straight base: the ride trigger hands the vehicle to a path once
    // round the loop and out along the base. Each kind of ride leaves along a world axis (its end
    // push or held yaw is in world terms), so the course must head that way. The plain ride brings
    // the ride cameras, the speed cut before it and the push out of it.
    void loop(float radius, const std::string& kind) {
        positive(radius, "radius", 6, 40);
        struct Kind {
            const char *word, *tag, *cameraPos;
            float heading;
        };
        static const Kind kinds[] = {{"plain", "splineFollow", "SpiralCameraPosition", 0},
                                     {"level5", "splineFollow_Level5", "SpiralCameraPosition", 180},
                                     {"level5_1", "splineFollow_Level5_1", "SpiralCameraPosition1", 90},
                                     {"level8", "splineFollow_Level8", "SpiralCameraPosition", 180}};
        const Kind* k = nullptr;
        for (const Kind& c : kinds)
            if (kind == c.word) k = &c;
        if (!k) fail("a loop ride is plain, level5, level5_1 or level8, not \"" + kind + "\"");
        const float heading = std::fmod(std::fmod(yaw_, 360.0f) + 360.0f, 360.0f);
        if (std::fabs(heading - k->heading) > 3.0f && std::fabs(heading - k->heading) < 357.0f)
            fail(std::string("a ") + k->word + " loop ride must head " + std::to_string(int(k->heading)) + " degrees; the course heads " +
                 std::to_string(int(std::round(heading))));
        if (rideCameraSpots_.count(k->cameraPos)) fail(std::string("a level has one ride that uses ") + k->cameraPos);
        rideCameraSpots_.insert(k->cameraPos);
        const bool plain = k->word == std::string("plain");

        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_), up(0, 1, 0);
        const Vec3 entry = p_;
        const float baseLen = radius * 2 + 40;
        if (plain) triggerBox("SpeedCut " + std::to_string(loops_), items_, entry + f * 0.5f + Vec3(0, 2, 0), yawRot(yaw_), Vec3(width_, 4, 1), "reduceSpeedNow");
        GameObject* ride = triggerBox("LoopRide " + std::to_string(loops_), items_, entry + f * 3.0f + Vec3(0, 2, 0), yawRot(yaw_),
                                      Vec3(width_, 4, 2), k->tag);
        straight(baseLen, look_.road, "LoopBase");
        // The path, 1 m above the surface where the vehicle's body rides: along the base to the
        // loop's foot, once round with the vehicle's roof towards the centre, out along the base.
        auto* path = ride->addComponent<SplinePath>();
        auto add = [&](const Vec3& pt, const Vec3& u) {
            path->points.push_back(ride->transform().inverseTransformPoint(pt));
            path->ups.push_back(ride->transform().inverseTransformDirection(u));
        };
        const Vec3 foot = entry + f * 15.0f;
        const Vec3 c = foot + up * radius;
        add(entry + f * 3.0f + up, up);
        add(entry + f * 9.0f + up, up);
        const int n = 24;
        std::vector<Vec3> ring;
        for (int i = 0; i <= n; ++i) {
            const float a = float(i) / float(n) * 2 * kPi;
            const Vec3 pt = c - up * (radius * std::cos(a)) + f * (radius * std::sin(a));
            ring.push_back(pt);
            const Vec3 inward = glm::normalize(c - pt);
            add(pt + inward, inward);
        }
        for (float d : {6.0f, 14.0f}) add(foot + f * d + up, up);
        const Vec3 exit = entry + f * (baseLen - 6.0f);
        add(exit + up, up);
        for (int i = 0; i < n; ++i) {
            const Vec3 pt = ring[size_t(i)], pt2 = ring[size_t(i + 1)];
            SlabPose sp = slabPose(pt, pt2, 0);
            // The loop's inside faces the centre: its "up" points inward.
            const Vec3 inward = glm::normalize(c - (pt + pt2) * 0.5f);
            slab("LoopPiece", scenery_, (pt + pt2) * 0.5f - inward * 0.5f, quatLookRotation(sp.forward, inward),
                 Vec3(width_ * 0.8f, kThickness, sp.length + 0.4f), "Materials/Ramp", false);
        }
        auto* follower = ride->addComponent<SplineFollower>();
        follower->rotateToTangent = true;
        at(k->cameraPos, root_, c + r * (radius * 2.5f + width_) + Vec3(0, 2, 0), quatLookRotation(-r));
        if (plain) {
            // Ride cameras 0..3 hand over at each quarter of the loop; the end of the path switches
            // them off and pushes the vehicle out along the base.
            // Beside the entry, ahead and to the side, across, and beyond the loop and to its side
            // looking back at the way down and out (seen straight along the course, the loop shows
            // only its edge and hides the car).
            const Vec3 spots[] = {c + r * (radius * 2.6f + width_) - f * radius + up * 2.0f,
                                  c + f * (radius * 2.4f) + r * (radius * 1.8f + width_) + up * (radius * 0.5f),
                                  c - r * (radius * 2.6f + width_) + up * 3.0f,
                                  foot + f * (radius * 2.0f + 14.0f) + r * (radius * 1.4f + width_) + up * (radius * 0.5f + 3.0f)};
            const Vec3 looks[] = {c, c, c, foot + up * (radius * 0.4f)};
            GameObject* cams = node("RideCameras", root_);
            for (int i = 0; i < 4; ++i) {
                GameObject* cam = at("RideCamera " + std::to_string(i), cams, spots[i], quatLookRotation(glm::normalize(looks[i] - spots[i])));
                auto* camera = cam->addComponent<Camera>();
                camera->depth = 2;
                camera->fieldOfView = 60;
                camera->farClipPlane = 1500;
                cam->setActive(false);
                rideCameras_.push_back(Value(static_cast<Object*>(cam)));
            }
            for (int q = 1; q <= 3; ++q) {
                const float a = float(q) * 0.5f * kPi;
                const Vec3 pt = c - up * (radius * std::cos(a)) + f * (radius * std::sin(a));
                triggerBox("RideCamera Switch " + std::to_string(q), items_, pt + glm::normalize(c - pt), yawRot(yaw_), Vec3(width_, 3, 3),
                           "enableCamera" + std::to_string(q));
            }
            triggerBox("RideEnd " + std::to_string(loops_), items_, exit + Vec3(0, 2, 0), yawRot(yaw_), Vec3(width_, 4, 3), "dissableAllCameras");
        }
        ++loops_;
    }

    // A stretch that falls once the vehicle has crossed it: the trigger lies beyond its end, so the
    // pieces drop behind the vehicle. Each piece drives on its box; its mesh collider is the one the
    // collapse switches off when the piece turns dynamic.
    void collapse(float len) {
        positive(len, "length", 10, 300);
        const Vec3 f = dirOf(yaw_);
        const Vec3 endPt = p_ + f * len;
        GameObject* trig = triggerBox("Collapse " + std::to_string(collapses_++), ramps_, endPt + f * 3.0f + Vec3(0, 2, 0), yawRot(yaw_),
                                      Vec3(width_ + 2, 4, 3), "destroyTracks");
        const int n = std::max(2, int(std::ceil(len / 8.0f)));
        for (int i = 0; i < n; ++i) {
            const Vec3 to = p_ + f * (len / float(n));
            Piece& pc = addPiece(p_, to, 0, look_.road, "Falling", -1, trig);
            auto* rb = pc.obj->addComponent<Rigidbody>();
            rb->setIsKinematic(true);
            rb->setMass(400);
            pc.obj->addComponent<MeshCollider>()->setEnabled(false);
            p_ = to;
            placePending(pc);
            waypoint();
        }
    }

    // Pieces that fly into place in front of the vehicle; each piece is a row of three parts, each
    // part driving on a child box (the part's own box becomes the tall trigger that brings in the
    // next piece). All the level's flying pieces are one list, in driving order.
    void mixRamps(int n) {
        if (n < 1 || n > 40) fail("mixramps takes 1..40 pieces");
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        for (int i = 0; i < n; ++i) {
            const Vec3 from = p_, to = p_ + f * 10.0f;
            SlabPose sp = slabPose(from, to, 0);
            GameObject* piece = at("MixPiece " + std::to_string(flying_.size()), ramps_, (from + to) * 0.5f, sp.rot);
            piece->setTag("MixRamps");
            for (int k = -1; k <= 1; ++k) {
                GameObject* part = slab("Part", piece, sp.centre + r * (float(k) * width_ / 3.0f), sp.rot,
                                        Vec3(width_ / 3.0f + 0.05f, kThickness, sp.length + 0.3f), k == 0 ? "Materials/Ramp" : look_.road, false);
                node("Deck", part)->addComponent<BoxCollider>();
                pieces_.push_back({from + r * (float(k) * width_ / 3.0f), to + r * (float(k) * width_ / 3.0f), sp.up, width_ / 3.0f, part, length_});
            }
            zoneAdd(from, to, width_);
            length_ += 10.0f;
            flying_.push_back(Value(static_cast<Object*>(piece)));
            p_ = to;
            placePending(pieces_.back());
            waypoint();
        }
    }

    // The level's one AnimateTrack: its flying pieces and the ride cameras. Quick enough that a
    // piece brought in by the one before it is home before a car at cruising speed gets there.
    void flyingPieces() {
        if (flying_.empty() && rideCameras_.empty()) return;
        GameObject* anim = node("AnimateTrack", items_);
        attachItem(*anim, "animateTrack", {{"AnimateTrack", "tracksList", Value(flying_)},
                                           {"AnimateTrack", "spiralCameraFollows", Value(rideCameras_)},
                                           {"AnimateTrack", "animationSpeed", Value(30.0)},
                                           {"AnimateTrack", "positionThreshold", Value(8.0)}});
    }

    // A row of low ramps that step aside as the vehicle comes and slide back in front of it. They
    // jump along the world axis across the road (left/right on a course along Z, forward/back on
    // one along X), far enough apart that each is home before the vehicle reaches it (a ramp takes
    // one step a frame, so on a slow frame rate it slides home later).
    static constexpr float kMoverSpacing = 25.0f, kMoverStep = 0.05f;
    void rampMover(int n) {
        if (n < 1 || n > 12) fail("rampmover takes 1..12 ramps");
        const Vec3 f = dirOf(yaw_);
        GameObject* trig = triggerBox("RampMover " + std::to_string(movers_++), items_, p_ + Vec3(0, 2, 0), yawRot(yaw_), Vec3(width_, 4, 4));
        Value::List list;
        const Vec3 base = p_;
        straight(float(n) * kMoverSpacing + 15.0f, look_.road, "Road");
        for (int i = 0; i < n; ++i) {
            // A tilted slab rising 1.2 m over 8 m, so a box collider is the ramp's true shape.
            const Vec3 from = base + f * (20.0f + kMoverSpacing * float(i)), to = from + f * 8.0f + Vec3(0, 1.2f, 0);
            SlabPose sp = slabPose(from, to, 0);
            GameObject* bump = slab("MovingRamp " + std::to_string(i), items_, sp.centre, sp.rot, Vec3(width_ * 0.6f, kThickness, sp.length),
                                    "Materials/Ramp", true);
            list.push_back(Value(static_cast<Object*>(bump)));
        }
        const bool alongZ = std::fabs(f.z) >= std::fabs(f.x);
        auto* whoosh = trig->addComponent<AudioSource>();
        whoosh->playOnAwake = false;
        whoosh->setClip(asset<AudioClip>("Audio/nitro"));
        attachItem(*trig, "rampMover", {{"RampMover", "Ramps", Value(list)},
                                        {"RampMover", "RampMovementSpeed", Value(double(kMoverStep))},
                                        {"RampMover", "RampDistanceFromPosition", Value(15.0)},
                                        {"RampMover", "RampMoveDirect", Value(alongZ ? 7 : 9)}});   // LR or FB
    }

    // A gun beside the road that drops a ball onto it every few seconds (the balls roll off or are
    // pushed aside; a fall zone takes those that fall).
    void gun(int templates) {
        if (templates < 1 || templates > 4) fail("gun takes 1..4 ball kinds");
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        const Vec3 base = p_ + r * (width_ * 0.5f + 4.0f);
        GameObject* g = at("BallGun " + std::to_string(guns_++), items_, base + Vec3(0, 3, 0), yawRot(yaw_ - 90));
        slab("Tower", g, base + Vec3(0, 1.5f, 0), yawRot(yaw_), Vec3(2.5f, 3, 2.5f), look_.rail, false);
        // The tower and the chutes' upper ends stand on one deck beside the road.
        footing(p_, 1, width_ * 0.5f, width_ * 0.5f + 5.75f, 2.0f, 7.5f + 5.0f * float(templates - 1));
        GameObject* barrel = slab("Barrel", g, base + Vec3(0, 3.4f, 0) - r * 1.5f, yawRot(yaw_ + 90), Vec3(0.9f, 0.9f, 3), look_.accent, false, "cylinder");
        auto* anim = g->addComponent<Animator>();
        {
            // The barrel kicks back as each ball leaves.
            AnimationCurve kick;
            kick.keys = {{0, 1}, {0.15f, 0.7f}, {0.6f, 1}, {4, 1}};
            AnimTrack t;
            t.path = barrel->name();
            t.property = AnimProperty::LocalScale;
            t.x = AnimationCurve::linear(0, 0.9f, 4, 0.9f);
            t.y = t.x;
            t.z = kick;
            t.z.keys[0].value = t.z.keys[2].value = t.z.keys[3].value = 3;
            t.z.keys[1].value = 2.2f;
            AnimState st;
            st.name = "Fire";
            st.clip.name = "Fire";
            st.clip.loop = true;
            st.clip.length = 4;
            st.clip.tracks.push_back(t);
            anim->states.push_back(st);
        }
        Value::List balls;
        const char* paints[] = {"Glow/ff3a3a", "Glow/3ad0ff", "Glow/ffd23a", "Glow/7aff5a"};
        for (int i = 0; i < templates; ++i) {
            // Each kind drops onto its own chute from the gun down to the road's edge, a little
            // further on for each kind, and rolls across the road (and off its far side into the
            // fall zones). Dropped straight onto the road, every ball came to rest on the last one
            // and they stood in a column the car ran into.
            const Vec3 along = p_ + f * (6.0f + 5.0f * float(i));
            const Vec3 hi = along + r * (width_ * 0.5f + 3.0f) + Vec3(0, 2.2f, 0), lo = along + r * (width_ * 0.5f - 0.3f);
            const SlabPose chute = slabPose(hi, lo, 0);
            slab("Chute " + std::to_string(i), g, chute.centre, chute.rot, Vec3(1.8f, kThickness, chute.length), look_.rail, true);
            // A leg under the chute's upper end; the lower end rests on the road's edge.
            const float legH = hi.y - kThickness * 0.5f - p_.y;
            slab("Leg " + std::to_string(i), scenery_, Vec3(hi.x, p_.y + legH * 0.5f, hi.z), yawRot(yaw_), Vec3(0.4f, legH, 0.4f), look_.rail, false);
            const Vec3 at3 = hi + chute.up * 0.9f;
            GameObject* b = slab("Ball " + std::to_string(i), g, at3, Quat(1, 0, 0, 0), Vec3(1.2f), paints[i], false, "sphere");
            b->setTag("balls");
            b->addComponent<SphereCollider>()->setRadius(0.5f);
            auto* rb = b->addComponent<Rigidbody>();
            rb->setMass(8);
            b->setActive(false);
            balls.push_back(Value(static_cast<Object*>(b)));
        }
        attachItem(*g, "gun", {{"ballThrowingScript", "balls", Value(balls)}, {"ballThrowingScript", "Gun", Value(static_cast<Object*>(anim))}});
    }

    // A dragon over the course that flaps its wings and breathes fire on each beat of its
    // animation (the animation's events switch the fire).
    void dragon(float scale) {
        positive(scale, "size", 0.5f, 4);
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        const Vec3 pos = p_ + f * 30.0f - r * (width_ * 0.5f + 22.0f * scale) + Vec3(0, 14.0f * scale, 0);
        GameObject* d = at("Dragon " + std::to_string(dragons_++), scenery_, pos, yawRot(yaw_ + 70));
        const Quat q = yawRot(yaw_ + 70);
        const Vec3 df = q * Vec3(0, 0, 1), dr = q * Vec3(1, 0, 0);
        auto part = [&](const char* name, const Vec3& off, const Vec3& size, const char* mat, const char* shape = "box") {
            return slab(name, d, pos + df * off.z + dr * off.x + Vec3(0, off.y, 0), q, size * scale, mat, false, shape);
        };
        part("Body", Vec3(0), Vec3(4, 3.5f, 10), "Colors/5a1a12", "sphere");
        part("Neck", Vec3(0, 2.5f, 6), Vec3(1.6f, 1.6f, 5), "Colors/5a1a12");
        GameObject* head = part("Head", Vec3(0, 4, 9), Vec3(2.2f, 1.8f, 3.2f), "Colors/8a1a10");
        part("Tail", Vec3(0, 0.5f, -8), Vec3(1.2f, 1, 7), "Colors/5a1a12");
        GameObject* wingL = node("WingL", d);
        GameObject* wingR = node("WingR", d);
        wingL->transform().setLocalPosition(Vec3(-2, 1.5f, 0) * scale);
        wingR->transform().setLocalPosition(Vec3(2, 1.5f, 0) * scale);
        for (auto [w, side] : {std::pair{wingL, -1.0f}, std::pair{wingR, 1.0f}}) {
            GameObject* m = slab("Membrane", w, Vec3(0), Quat(1, 0, 0, 0), Vec3(9, 0.3f, 5) * scale, "Colors/3a0a0a", false);
            m->transform().setLocalPosition(Vec3(side * 4.5f * scale, 0, 0));
            m->transform().setLocalRotation(Quat(1, 0, 0, 0));
        }
        GameObject* fire = node("Fire", head);
        fire->transform().setLocalPosition(Vec3(0, 0, 0.6f));
        ParticleSystem* ps = particles(fire, 0xff6a10, 90);
        ps->startSpeed = 14;
        ps->startSize = 1.4f;
        ps->startLifetime = 1.0f;
        ps->shapeAngle = 12;
        auto* anim = d->addComponent<Animator>();
        {
            AnimState st;
            st.name = "Breathe";
            st.clip.name = "Breathe";
            st.clip.loop = true;
            st.clip.length = 4;
            for (auto [name, side] : {std::pair{"WingL", 1.0f}, std::pair{"WingR", -1.0f}}) {
                AnimTrack t;
                t.path = name;
                t.property = AnimProperty::LocalRotation;
                t.z.keys = {{0, -25 * side}, {1, 25 * side}, {2, -25 * side}, {3, 25 * side}, {4, -25 * side}};
                st.clip.tracks.push_back(t);
            }
            for (auto [at2, fn] : {std::pair{1.0f, "startParticles"}, std::pair{2.6f, "stopParticles"}}) {
                AnimEvent e;
                e.time = at2;
                e.function = fn;
                st.clip.events.push_back(e);
            }
            anim->states.push_back(st);
        }
        attachItem(*d, "dragonFire", {{"manageDragonParticles", "fireParticles", Value(static_cast<Object*>(ps))}});
    }

    // A deck that carries the vehicle over a gap: driving onto it starts its slide forward
    // (movingRamp parents the vehicle to it and starts its animation), which closes the gap in
    // front and opens one behind, so a checkpoint belongs after it. Quick enough that a vehicle at
    // full speed is still on the deck when the gap has closed.
    void platform(float len, float gapLen) {
        positive(len, "length", 30, 120);
        positive(gapLen, "gap", 4, 30);
        const Vec3 f = dirOf(yaw_);
        const Quat q = yawRot(yaw_);
        const float secs = std::max(0.6f, gapLen / 13.0f);
        const Vec3 a = p_, b = p_ + f * len;
        GameObject* plat = at("MovingPlatform " + std::to_string(platforms_++), ramps_, (a + b) * 0.5f, q);
        auto* zone = plat->addComponent<BoxCollider>();
        zone->setIsTrigger(true);
        zone->setCenter(Vec3(0, 3, 0));
        zone->setSize(Vec3(width_ + 1, 6, len));
        Piece& deck = addPiece(a, b, 0, "Materials/Ramp", "Platform", -1, plat);
        p_ = b;
        placePending(deck);
        waypoint(true);
        // The gap ahead: nothing to drive on until the deck arrives.
        zoneFlush();
        fallZoneUnder(b, b + f * gapLen, width_, length_, length_ + gapLen);
        length_ += gapLen;
        p_ = b + f * gapLen;
        lastWaypoint_ = p_ - f * 100.0f;
        auto* anim = plat->addComponent<Animator>();
        AnimState st;
        st.name = "Slide";
        st.clip.name = "Slide";
        st.clip.length = secs;
        AnimTrack t;
        t.property = AnimProperty::LocalPosition;
        const Vec3 from = (a + b) * 0.5f, to = from + f * gapLen;
        t.x = AnimationCurve::linear(0, from.x, secs, to.x);
        t.y = AnimationCurve::linear(0, from.y, secs, to.y);
        t.z = AnimationCurve::linear(0, from.z, secs, to.z);
        st.clip.tracks.push_back(t);
        anim->states.push_back(st);
        attachItem(*plat, "movingPlatform", {{"movingRamp", "anim", Value(static_cast<Object*>(anim))}});
    }

    // A sign arched over the road whose letters fall apart once the vehicle has passed under it.
    // DamageControl finds the letters from the trigger: its parent's sixth child, first child.
    void logo(std::string word) {
        static const std::map<char, const char*> font = {
            {'A', "010101111101101"}, {'C', "111100100100111"}, {'E', "111100110100111"}, {'F', "111100110100100"},
            {'I', "111010010010111"}, {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "111101101101111"},
            {'P', "110101110100100"}, {'R', "110101110101101"}, {'S', "111100111001111"}, {'T', "111010010010010"},
            {'U', "101101101101111"}, {'W', "101101111111101"}, {'Y', "101101010010010"}, {'K', "101110100110101"}};
        for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (word.empty() || word.size() > 8) fail("a logo has 1..8 letters");
        for (char c : word)
            if (!font.count(c)) fail(std::string("a logo cannot spell \"") + c + "\"");
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_), up(0, 1, 0);
        const Quat q = yawRot(yaw_);
        const Vec3 base = p_;
        GameObject* g = at("Logo " + std::to_string(logos_), items_, base, q);
        const float half = width_ * 0.5f + 1.2f;
        for (float side : {-1.0f, 1.0f}) {
            slab("Post", g, base + r * (side * half) + up * 6.5f, q, Vec3(0.8f, 13, 0.8f), look_.rail, false);
            footing(base, side, width_ * 0.5f, half + 0.8f, 0.8f, 0.8f);
        }
        slab("Beam", g, base + up * 13.2f, q, Vec3(half * 2 + 0.8f, 0.7f, 0.7f), look_.rail, false);
        for (float side : {-1.0f, 1.0f})
            slab("Lamp", g, base + r * (side * half) + up * 13.9f, q, Vec3(0.9f), "Glow/ffd23a", false, "sphere");
        GameObject* sign = at("Sign", g, base + up * 9.5f, q);
        GameObject* letters = node("Letters", sign);
        slab("Board", sign, base + up * 9.5f + f * 0.45f, q, Vec3(half * 2, 5.0f, 0.3f), "Colors/141a30", false);
        // Letters of 3 x 5 blocks, centred on the board; each block falls on its own.
        const float cell = std::min(0.8f, (half * 2 - 1.0f) / (float(word.size()) * 4.0f - 1.0f));
        const float w = (float(word.size()) * 4.0f - 1.0f) * cell;
        for (size_t i = 0; i < word.size(); ++i) {
            const char* bits = font.at(word[i]);
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col) {
                    if (bits[row * 3 + col] != '1') continue;
                    const float x = -w * 0.5f + (float(i) * 4.0f + float(col) + 0.5f) * cell;
                    const Vec3 at3 = base + up * (9.5f + (2.0f - float(row)) * cell) + r * x;
                    GameObject* blk = slab("Block", letters, at3, q, Vec3(cell * 0.92f, cell * 0.92f, 0.5f), i % 2 ? look_.accent : look_.accent2, true);
                    auto* rb = blk->addComponent<Rigidbody>();
                    rb->setMass(4);
                    rb->setIsKinematic(true);
                }
        }
        // Just past the arch, so the letters come down behind the vehicle.
        triggerBox("LogoTrigger", g, base + f * 5.0f + up * 2.0f, q, Vec3(width_, 4, 3), "destroyLogo");
        ++logos_;
    }

    // The level's end: the road stops at a hot-air balloon whose basket takes the vehicle, and the
    // balloon carries it up and ahead onto a deck with the finish. DamageControl flies a balloon to
    // one fixed local position, so the balloon's parent is placed to make that flight lead 200 m
    // along the course and 40 m up.
    void balloon() {
        if (finished_) fail("the level already has a finish");
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_), up(0, 1, 0);
        const Quat q = yawRot(yaw_);
        straight(24, look_.landing, "BalloonPad", width_ * 1.3f);
        const Vec3 basket = p_ - f * 8.0f;
        const Vec3 flightEnd = game::DamageControl::balloonDestination(), rise(0, 40, 200);
        GameObject* flight = at("BalloonFlight", items_, basket - q * (flightEnd - rise), q);
        GameObject* bal = node("Balloon", flight);
        bal->transform().setLocalPosition(flightEnd - rise);
        // The basket: open at the back, where the vehicle drives in; the trigger stops it inside.
        triggerBox("Basket", bal, basket + f * 1.8f + up * 1.2f, q, Vec3(width_ * 1.3f, 2.4f, 1.0f), "balloonBasket");
        const float bw = std::min(width_ * 0.8f, 7.0f), bl = 7.0f;
        slab("BasketFloor", bal, basket + up * 0.05f, q, Vec3(bw, 0.1f, bl), "Materials/Wood", false);
        for (float side : {-1.0f, 1.0f})
            slab("BasketSide", bal, basket + r * (side * bw * 0.5f) + up * 0.6f, q, Vec3(0.25f, 1.2f, bl), "Materials/Wood", false);
        slab("BasketFront", bal, basket + f * (bl * 0.5f) + up * 0.6f, q, Vec3(bw, 1.2f, 0.25f), "Materials/Wood", false);
        const Vec3 envelope = basket + up * 15.0f;
        slab("Envelope", bal, envelope, q, Vec3(15, 17, 15), look_.accent, false, "sphere");
        slab("Band", bal, envelope + up * 1.5f, q, Vec3(15.4f, 3, 15.4f), look_.accent2, false, "sphere");
        slab("Burner", bal, basket + up * 6.2f, q, Vec3(1.2f), "Glow/ff8a1a", false, "sphere");
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vec3 c0 = basket + r * (sx * bw * 0.5f) + f * (sz * bl * 0.5f) + up * 1.2f;
                const Vec3 c1 = envelope + r * (sx * 4.5f) + f * (sz * 4.5f) - up * 6.0f;
                SlabPose rope = slabPose(c0, c1, 0);
                slab("Rope", bal, (c0 + c1) * 0.5f, rope.rot, Vec3(0.12f, 0.12f, rope.length), "Colors/3a2a1a", false);
            }
        waypoint(true);
        // Where the flight ends: a deck 40 m up and 200 m on, the finish where the basket stops.
        const Vec3 dest = basket + q * rise;
        const Vec3 padFrom = dest - f * 2.5f, padTo = dest + f * 36.0f;
        length_ += 200.0f;
        Piece& pad = addPiece(padFrom, padTo, 0, look_.landing, "BalloonDeck", width_ * 1.5f);
        zoneFlush();
        p_ = dest;
        waypoint(true);
        placePending(pad);
        finishAt(dest, false);
        p_ = padTo;
        finished_ = true;
    }

    // The plane of the level's introduction: a SplineTweener flies it over the start with a crate
    // on its chain hook, and the hook crossing "planLandingPoint" there shows the landing fade (in
    // levels 1 and 2). The introduction starts the ride; ending or skipping it removes the plane.
    // Timed from the introduction's length so the plane passes during its closing shot of the
    // start; until then it waits far behind the start, where the chase camera never looks.
    void introPlane() {
        const float total = game::levelIntroSeconds(desc_.number);
        if (total <= 0) fail("level " + std::to_string(desc_.number) + " has no introduction for a plane to fly in");
        const Vec3 f = dirOf(info_.startYaw), up(0, 1, 0);
        const Quat q = yawRot(info_.startYaw);
        const Vec3 s = info_.start;
        const game::FlyOverTiming timing = game::FlyOverTiming::of(total);
        const float u = (timing.flight + timing.closing * 0.4f) / total;
        const Vec3 p1 = s - f * 40.0f + up * 16.0f, p2 = s + f * 10.0f + up * 13.0f, p3 = s + f * 170.0f + up * 70.0f;
        const float after = glm::length(p2 - p1) + glm::length(p3 - p2);
        // The run-in: long enough that the plane is over the start (40 m past p1) at fraction u.
        const float runIn = std::max(300.0f, (u * after - 40.0f) / std::max(1.0f - u, 0.05f));
        const Vec3 p0 = p1 - f * runIn + up * 60.0f, pm = p1 - f * (runIn * 0.5f) + up * 30.0f;

        GameObject* ride = at("PlaneRide", items_, s, q);
        auto* path = ride->addComponent<SplinePath>();
        for (const Vec3& pt : {p0, pm, p1, p2, p3}) path->points.push_back(ride->transform().inverseTransformPoint(pt));
        ride->addComponent<SplineFollower>()->rotateToTangent = true;

        GameObject* plane = at("animatedPlan", items_, p0, q);
        slab("Fuselage", plane, p0, q, Vec3(2.2f, 2.2f, 13), "Colors/e8ecf4", false, "cylinder");
        slab("Wing", plane, p0 + up * 0.3f, q, Vec3(16, 0.3f, 3), look_.accent, false);
        slab("Tailplane", plane, p0 - f * 5.5f + up * 0.6f, q, Vec3(6, 0.25f, 1.6f), look_.accent, false);
        slab("Fin", plane, p0 - f * 5.5f + up * 1.8f, q, Vec3(0.25f, 2.6f, 1.8f), look_.accent2, false);
        slab("Cockpit", plane, p0 + f * 4.0f + up * 1.0f, q, Vec3(1.4f, 0.8f, 2.4f), "Materials/Glass", false);
        slab("Chain", plane, p0 - up * 3.5f, q, Vec3(0.15f, 7, 0.15f), look_.rail, false);
        GameObject* hook = at("ChainHook", plane, p0 - up * 7.2f, q);
        hook->setTag("chainCollider");
        auto* body = hook->addComponent<Rigidbody>();
        body->setIsKinematic(true);
        body->setUseGravity(false);
        hook->addComponent<SphereCollider>()->setRadius(0.8f);
        attachItem(*hook, "chainHook");
        slab("Crate", hook, p0 - up * 8.4f, q, Vec3(2.2f), "Materials/Wood", false);

        triggerBox("PlaneLanding", items_, s + up * 7.0f, q, Vec3(width_ + 16, 10, 14), "planLandingPoint");
        attachItem(*ride, "cutsceneRide", {{"SplineTweener", "mySpline", Value(static_cast<Object*>(path))},
                                           {"SplineTweener", "myObject", Value(static_cast<Object*>(plane))},
                                           {"SplineTweener", "duration", Value(double(total))}});
    }

    void showTracks() {
        // Three more tracks beside the course, shown by a trigger: scenery that reads as a choice.
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        for (int k = 2; k <= 4; ++k) {
            GameObject* t = at("showTrack " + std::to_string(k), ramps_, p_);
            t->setActive(false);
            const float side = (k == 3 ? -1.0f : 1.0f) * (width_ + 14.0f) * float(k == 4 ? 2 : 1);
            const Vec3 a = p_ + r * side + Vec3(0, 6.0f * float(k - 2), 0), b = a + f * 120.0f;
            SlabPose s = slabPose(a, b, 0);
            slab("Deck", t, s.centre, s.rot, Vec3(width_, kThickness, s.length), "Materials/Ramp", false);
        }
        triggerBox("ShowTracks", items_, p_ + Vec3(0, 2, 0), yawRot(yaw_), Vec3(width_, 4, 3), "showOtherTracks");
    }

    void displayCars(const Vec3& from) {
        GameObject* d = node("DisplayCars", root_);
        const Vec3 f = dirOf(yaw_), r = rightOf(yaw_);
        const Vec3 pad = from + f * 12.0f - r * (width_ * 0.5f + 7.0f);
        slab("Platform", d, pad - Vec3(0, 0.5f, 0), yawRot(yaw_), Vec3(10, 1, 22), look_.pillar, false);
        const char* paints[] = {"Colors/e0284a", "Colors/1a8cff", "Colors/ffd21a"};
        for (int i = 0; i < 3; ++i) {
            const Vec3 c = pad + f * (-6.0f + 6.0f * float(i)) + Vec3(0, 0.7f, 0);
            const Quat q = yawRot(yaw_ + 70.0f);
            slab("Car", d, c, q, Vec3(2, 0.9f, 4.2f), paints[i], false);
            slab("Cabin", d, c + Vec3(0, 0.75f, 0), q, Vec3(1.8f, 0.6f, 2.2f), "Materials/Glass", false);
        }
    }

    void finishChecks() {
        cur_ = nullptr;
        zoneFlush();
        makeZones();
        if (!started_) throw DescriptionError(desc_.loc, "level " + std::to_string(desc_.number) + " has no start");
        if (!finished_) throw DescriptionError(desc_.loc, "level " + std::to_string(desc_.number) + " has no finish (finish, finaljump or parking)");
        if (!pending_.empty()) throw DescriptionError(desc_.loc, "coins or props after the last stretch have no road to sit on");
        if (opt_.raceTrack) {
            GameObject* marker = slab("RaceMarker", root_, info_.start + Vec3(0, 3, 0), yawRot(info_.startYaw), Vec3(2, 2, 2), "Glow/ff3ad0", false);
            marker->addComponent<MeshCollider>();
            attachItem(*marker, "raceMarker", {{"MultiplayerMode", "Waypoints", Value(static_cast<Object*>(waypoints_->getComponent<WaypointContainer>()))}});
        }
        // Whatever falls past every other zone ends here.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Piece& p : pieces_) {
            lo = glm::min(lo, glm::min(p.a, p.b));
            hi = glm::max(hi, glm::max(p.a, p.b));
        }
        lo_ = lo;
        hi_ = hi;
        const Vec3 c = (lo + hi) * 0.5f;
        GameObject* floor = triggerBox("FallZone Floor", fallZones_, Vec3(c.x, minY_ - 30.0f, c.z), Quat(1, 0, 0, 0),
                                       Vec3(hi.x - lo.x + 600, 20, hi.z - lo.z + 600));
        attachItem(*floor, "fallZone");
    }

    // ---- scenery -------------------------------------------------------------------------------

    float distanceToCourse(const Vec3& q) const {
        float best = 1e9f;
        for (const Piece& p : pieces_) {
            Vec2 a(p.a.x, p.a.z), b(p.b.x, p.b.z), x(q.x, q.z);
            Vec2 ab = b - a;
            const float l2 = glm::dot(ab, ab);
            const float t = l2 > 0 ? std::clamp(glm::dot(x - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, glm::length(x - (a + ab * t)) - p.width * 0.5f);
        }
        return best;
    }

    float rnd(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

    void decorate() {
        const std::string& L = look_.name;
        addWorldLook(*scenery_, L);
        const Vec3 c = (lo_ + hi_) * 0.5f;
        const Vec3 span = hi_ - lo_ + Vec3(500, 0, 500);
        if (!look_.ground.empty())
            slab("Ground", scenery_, Vec3(c.x, 0, c.z), Quat(1, 0, 0, 0), Vec3(span.x, 1, span.z), look_.ground, false, "plane");
        // Supports under the course (not in the floating sci-fi world).
        if (!look_.pillar.empty()) {
            float acc = 0;
            for (const Piece& p : pieces_) {
                acc += glm::length(p.b - p.a);
                if (acc < 30.0f) continue;
                acc = 0;
                const Vec3 m = (p.a + p.b) * 0.5f;
                if (m.y < 6.0f) continue;
                const bool crowded = std::any_of(pieces_.begin(), pieces_.end(), [&](const Piece& o) {
                    const Vec3 om = (o.a + o.b) * 0.5f;
                    return om.y < m.y - 3.0f && glm::length(Vec2(om.x - m.x, om.z - m.z)) < o.width + 4;
                });
                if (crowded) continue;
                slab("Pillar", scenery_, Vec3(m.x, (m.y - kThickness) * 0.5f, m.z), Quat(1, 0, 0, 0), Vec3(2.2f, m.y - kThickness, 2.2f),
                     look_.pillar, false, L == "jungle" ? "cylinder" : "box");
            }
        }
        // Edge rails: a thin strip on both sides of every stretch (the bends' short chords too), so the
        // road reads from far off and an elevated road has its edge. Each follows its piece's bank,
        // and consecutive rails meet on the mitre of their joint, neither gapping on the outside of a
        // bend nor overlapping on the inside.
        auto rolled = [](const Piece& p) {
            const SlabPose flat = slabPose(p.a, p.b, 0);
            return slabPose(p.a, p.b, std::atan2(glm::dot(p.up, flat.right), glm::dot(p.up, flat.up)) * kRad2Deg);
        };
        auto joined = [](const Piece& x, const Piece& y) { return glm::length(x.b - y.a) < 1e-3f && x.width == y.width; };
        const float off = 0.15f;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            if (p.width < 4.0f || glm::length(p.b - p.a) < 1.0f) continue;
            const SlabPose s = rolled(p);
            // Where the edge lies at a joint with a neighbour: along the mean of the two sideways directions.
            auto mitre = [&](const Piece* other) {
                if (!other) return s.right;
                const Vec3 m = glm::normalize(s.right + rolled(*other).right);
                return m / std::max(glm::dot(m, s.right), 0.5f);
            };
            const Piece* prev = i > 0 && joined(pieces_[i - 1], p) ? &pieces_[i - 1] : nullptr;
            const Piece* next = i + 1 < pieces_.size() && joined(p, pieces_[i + 1]) ? &pieces_[i + 1] : nullptr;
            const Vec3 ra = mitre(prev), rb = mitre(next);
            // A piece that moves or falls (a platform's deck, a collapsing stretch) takes its rails along.
            const bool moves = p.obj && p.obj->transform().parent() != &ramps_->transform();
            for (float side : {-1.0f, 1.0f}) {
                const float o = side * (p.width * 0.5f + off);
                const Vec3 a = p.a + ra * o, b = p.b + rb * o;
                // Along its own ends: where the bank changes, one edge climbs or sinks against the piece.
                GameObject* rail = slab("Rail", scenery_, (a + b) * 0.5f + s.up * 0.25f, quatLookRotation(glm::normalize(b - a), s.up),
                                        Vec3(0.3f, 0.5f, glm::length(b - a)), look_.rail, false);
                if (moves) rail->transform().setParent(&p.obj->transform(), true);
            }
        }
        // Props of the world along both sides of the course.
        GameObject* city = nullptr;
        GameObject* space = nullptr;
        GameObject* mountain = nullptr;
        GameObject* mountain2 = nullptr;
        GameObject* other = nullptr;
        if (L == "city") {
            city = node("City", scenery_);
            space = node("Space", scenery_);
            mountain = node("Mountain", scenery_);
            mountain2 = node("Mountan2", scenery_);
            other = node("OtherPorps", scenery_);
            for (GameObject* g : {space, mountain, mountain2, other}) g->setActive(false);
        }
        float acc = 0;
        int k = 0;
        for (const Piece& p : pieces_) {
            acc += glm::length(p.b - p.a);
            if (acc < 35.0f) continue;
            acc = 0;
            Vec3 f = p.b - p.a;
            f.y = 0;
            if (glm::length(f) < 1e-3f) continue;
            f = glm::normalize(f);
            const Vec3 r(f.z, 0, -f.x);
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 m = (p.a + p.b) * 0.5f;
                const Vec3 q = m + r * (side * rnd(28.0f, 70.0f)) + f * rnd(-12.0f, 12.0f);
                if (distanceToCourse(q) < 18.0f) continue;
                const std::string id = std::to_string(k++);
                if (L == "city") {
                    const float h = rnd(20.0f, m.y + 40.0f);
                    const char* tones[] = {"Colors/7a8aa0", "Colors/5a6a84", "Colors/a0acbc", "Colors/3a4a64"};
                    slab("Tower " + id, city, Vec3(q.x, h * 0.5f, q.z), yawRot(rnd(0, 90)), Vec3(rnd(10, 18), h, rnd(10, 18)),
                         tones[k % 4], false);
                    if (k % 2) continue;
                    slab("Asteroid " + id, space, Vec3(q.x, m.y + rnd(-20, 30), q.z), quatFromEuler(Vec3(rnd(0, 90), rnd(0, 90), 0)),
                         Vec3(rnd(4, 12)), "Colors/6a4ab8", false, "sphere");
                    slab("Peak " + id, mountain, Vec3(q.x, 0, q.z), yawRot(rnd(0, 90)), Vec3(rnd(30, 60), rnd(40, m.y + 30), rnd(30, 60)),
                         "Colors/4a6a34", false, "wedge");
                    slab("Dune " + id, mountain2, Vec3(q.x, 0, q.z), yawRot(rnd(0, 90)), Vec3(rnd(30, 60), rnd(10, 30), rnd(30, 60)),
                         "Colors/c8a06a", false, "wedge");
                    slab("Rock " + id, other, Vec3(q.x, 1, q.z), yawRot(rnd(0, 90)), Vec3(rnd(3, 8)), "Colors/8a7a6a", false,
                         "rock/" + std::to_string(k % 5));
                } else if (L == "dragon") {
                    const float h = m.y + rnd(10, 60);
                    slab("Cliff " + id, scenery_, Vec3(q.x, h * 0.5f, q.z), yawRot(rnd(0, 90)), Vec3(rnd(14, 30), h, rnd(14, 30)),
                         k % 2 ? "Colors/5a1a12" : "Colors/2a0c0a", false);
                    if (k % 3 == 0)
                        slab("Flame " + id, scenery_, Vec3(q.x, h + 2, q.z), Quat(1, 0, 0, 0), Vec3(3, 4, 3), "Materials/Fire", false, "sphere");
                } else if (L == "jungle") {
                    // A trunk with flared roots under two layers of crown; now and then a rock at its foot.
                    const float h = rnd(m.y * 0.6f, m.y + 15), w = rnd(13, 20);
                    slab("Trunk " + id, scenery_, Vec3(q.x, 0, q.z), yawRot(rnd(0, 360)), Vec3(2.6f, h, 2.6f), "Colors/5a3a22", false, "trunk");
                    slab("Canopy " + id, scenery_, Vec3(q.x, h - w * 0.2f, q.z), yawRot(rnd(0, 360)), Vec3(w, w * 0.55f, w),
                         k % 2 ? "Colors/2a8a2a" : "Colors/1e6a22", false, "canopy");
                    slab("Crown " + id, scenery_, Vec3(q.x, h + w * 0.1f, q.z), yawRot(rnd(0, 360)), Vec3(w * 0.62f, w * 0.4f, w * 0.62f),
                         k % 2 ? "Colors/3a9a30" : "Colors/2a7a28", false, "canopy");
                    if (k % 3 == 0)
                        slab("Rock " + id, scenery_, Vec3(q.x + w * 0.3f, 0, q.z), yawRot(rnd(0, 360)), Vec3(rnd(3, 6), rnd(2, 4), rnd(3, 6)),
                             "Colors/6a6658", false, "rock/" + std::to_string(k % 5));
                } else if (L == "stunt") {
                    slab("Stand " + id, scenery_, Vec3(q.x, 6, q.z), yawRot(std::atan2(r.x, r.z) * kRad2Deg), Vec3(24, 12, 8),
                         k % 2 ? look_.accent : look_.accent2, false, "wedge");
                    slab("Flag " + id, scenery_, Vec3(q.x, (m.y + 12) * 0.5f, q.z), Quat(1, 0, 0, 0), Vec3(0.4f, m.y + 12, 0.4f), "Colors/f4f4f4", false);
                } else {   // scifi: floating neon rings and beacons
                    const Vec3 at(q.x, m.y + rnd(-25, 25), q.z);
                    slab("Beacon " + id, scenery_, at, quatFromEuler(Vec3(rnd(0, 360), rnd(0, 360), 0)), Vec3(rnd(3, 7)),
                         k % 2 ? "Materials/Neon" : "Materials/NeonPink", false, "sphere");
                    slab("Ring " + id, scenery_, at + Vec3(0, 10, 0), quatFromEuler(Vec3(90, 0, 0)), Vec3(16, 0.6f, 16),
                         "Colors/141a30", false, "cylinder");
                }
            }
        }
        if (L == "city") {
            attachItem(*root_, "levelLook", {{"LevelProperties", "Space", Value(static_cast<Object*>(space))},
                                             {"LevelProperties", "Mountain", Value(static_cast<Object*>(mountain))},
                                             {"LevelProperties", "Mountan2", Value(static_cast<Object*>(mountain2))},
                                             {"LevelProperties", "City", Value(static_cast<Object*>(city))},
                                             {"LevelProperties", "OtherPorps", Value(static_cast<Object*>(other))}});
        }
    }

    const LevelDesc& desc_;
    BuildOptions opt_;
    LevelInfo& info_;
    const Look& look_;
    std::mt19937 rng_;
    const Step* cur_ = nullptr;

    GameObject *root_, *course_, *track_, *ramps_, *startParent_, *waypoints_, *fallZones_, *items_, *scenery_;
    std::vector<Piece> pieces_;
    std::vector<std::function<void(const Piece&)>> pending_;
    Vec3 p_{0};
    float yaw_ = 0, width_ = 10, length_ = 0, minY_ = 1e9f;
    Vec3 lastWaypoint_{0}, lo_{0}, hi_{0};
    std::vector<Zone> zones_;
    bool zoneOpen_ = false;
    Vec3 zoneA_{0}, zoneB_{0};
    float zoneW_ = 0, zoneLo_ = 0, zoneHi_ = 0, zoneS0_ = 0, zoneS1_ = 0;
    bool started_ = false, finished_ = false;
    int fallCount_ = 0, waypointCount_ = 0, checkpoints_ = 0, genBoxes_ = 0, coins_ = 0, boardSets_ = 0, loops_ = 0,
        collapses_ = 0, movers_ = 0, guns_ = 0, dragons_ = 0, platforms_ = 0, logos_ = 0;
    Value::List flying_, rideCameras_;       // the level's AnimateTrack lists
    std::set<std::string> rideCameraSpots_;  // each ride camera position serves one ride
};

} // namespace

void equipForTrack(GameObject& vehicle) {
    // The roof: the highest top of the body's parts, in the vehicle's own frame whatever its size.
    float roof = 1.5f;
    vehicle.visit([&](GameObject& g) {
        const auto* mf = g.getComponent<MeshFilter>();
        if (g.getComponent<MeshRenderer>() && mf && mf->mesh) {
            const Vec3 local = vehicle.transform().inverseTransformPoint(g.transform().position());
            const float top = mf->mesh->bounds().max.y * g.transform().lossyScale().y;
            roof = std::max(roof, local.y + top / vehicle.transform().lossyScale().y);
        }
        return false;
    });
    GameObject* arrow = GameObject::create("DirectionArrow", &vehicle.transform());
    arrow->transform().setLocalPosition(Vec3(0, roof + 1.2f, 0));
    auto part = [&](const char* name, const Vec3& at, const Vec3& size, float yaw) {
        GameObject* g = GameObject::create(name, &arrow->transform());
        g->transform().setLocalPosition(at);
        g->transform().setLocalRotation(quatFromEuler(Vec3(0, yaw, 0)));
        g->transform().setLocalScale(size);
        g->addComponent<MeshFilter>()->mesh = mesh("box");
        g->addComponent<MeshRenderer>()->setSharedMaterial(material("Glow/ffd23a"));
    };
    // Seen from above: a shaft and a square head turned on its corner, pointing along +Z.
    part("Shaft", Vec3(0, 0, -0.35f), Vec3(0.28f, 0.16f, 1.1f), 0);
    part("Head", Vec3(0, 0, 0.35f), Vec3(0.75f, 0.16f, 0.75f), 45);
    attachItem(*arrow, "directionArrow");

    GameObject* puller = GameObject::create("MagnetPuller", &vehicle.transform());
    puller->transform().setLocalPosition(Vec3(0, roof * 0.5f, 0));
    if (const ClassInfo* cls = Reflection::find("DamageControl"))
        if (Component* dc = vehicle.getComponent(*cls)) {
            std::string err;
            if (!setFieldPath(*cls, static_cast<Object*>(dc), "MagnetPuller", Value(static_cast<Object*>(&puller->transform())), err))
                throw std::runtime_error(vehicle.path() + ": DamageControl.MagnetPuller: " + err);
        }
}

GameObject* buildLevel(const LevelDesc& desc, const BuildOptions& options, Scene& into, LevelInfo& info) {
    info = LevelInfo{};
    info.number = desc.number;
    info.mode = desc.mode;
    info.look = desc.look;
    info.name = desc.name;
    info.time = desc.time;
    info.reward = desc.reward;
    info.resourcePath = modeFolder(desc.mode) + std::to_string(desc.number);
    info.installed = isInstalledLevel(desc.number) && desc.mode == 2;
    info.raceTrack = options.raceTrack;
    info.startUnderFirstChild = options.startUnderFirstChild;
    info.loc = desc.loc;
    Builder b(desc, options, into, info);
    return b.build();
}

} // namespace levelgen
