#include "game/content/bot.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/anim/spline_follower.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace game {

using namespace engine;

namespace {

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// Sets the AI driver's target speed every physics step (see BotPace).
class BotPacer final : public Behaviour {
public:
    BotPace pace;
    void fixedUpdate() override {
        auto* ai = getComponent<AIDriver>();
        if (!ai || !ai->waypointContainer) return;
        if (points_.size() != size_t(ai->waypointContainer->count())) {
            points_.clear();
            for (Transform* t : ai->waypoints())
                points_.push_back({t->position(), t->gameObject().name().starts_with("TakeOff"), t->gameObject().name().starts_with("Narrow")});
            rides_.clear();
            for (SplineFollower* f : GameObject::findObjectsOfType<SplineFollower>()) rides_.push_back(f);
        }
        // Put back at a checkpoint after a fall (a jump of the car no driving makes): carry on
        // from the waypoint nearest to where it stands, as a player picks up the road again.
        const Vec3 p = transform().position();
        if (hasLast_ && glm::length(p - last_) > kRespawnJump) ai->currentWaypoint = nearestWaypoint(points_, p);
        last_ = p;
        hasLast_ = true;
        // Carried along a ride's path: hands off the pedals, so the driver neither thinks itself
        // stuck nor backs out when the ride lets go.
        for (const Ref<SplineFollower>& f : rides_)
            if (f && f->target.get() == &transform()) {
                ai->targetSpeed = ai->cornerSpeed = 0;
                return;
            }
        ai->targetSpeed = points_.size() == 1 ? chaseSpeed(*ai, p) : botTargetSpeed(points_, ai->currentWaypoint, p, pace);
        ai->cornerSpeed = ai->targetSpeed;   // the pace already allows for the bends
    }

private:
    // A one-point route is a target code moves (the arena's shield, gem or opponent): flat out,
    // but slow enough near it to turn onto it. Pure pursuit at speed circles a target that lies
    // inside its turning circle without ever reaching it.
    float chaseSpeed(const AIDriver& ai, const Vec3& p) const {
        const Transform* t = ai.waypointContainer ? ai.waypointContainer->waypoint(0) : nullptr;
        if (!t) return pace.cruise;
        const Vec3 to = flat(t->position() - p), fwd = flat(transform().forward());
        const float dist = glm::length(to), lf = glm::length(fwd);
        if (dist < 1e-3f || lf < 1e-3f) return pace.cruise;
        const float sinA = std::fabs(to.z * fwd.x - to.x * fwd.z) / (dist * lf);
        const bool behind = glm::dot(to, fwd) < 0;
        // The arc through the target from here: curvature 2 sin(a) / d (a full turn when behind).
        const float curvature = (behind ? 2.0f : 2.0f * sinA) / std::max(dist, 1.0f);
        if (curvature < 1e-4f) return pace.cruise;
        return std::clamp(std::sqrt(kChaseGrip / curvature) * 3.6f, 15.0f, pace.cruise);
    }
    static constexpr float kChaseGrip = 5.0f;   // m/s² of turning asked of the car
    // Metres in one physics step: far more than any car covers (a 400 km/h car moves 2.2 m).
    static constexpr float kRespawnJump = 15.0f;
    static int nearestWaypoint(const std::vector<BotWaypoint>& route, const Vec3& p) {
        int nearest = 0;
        float best = 1e30f;
        for (size_t i = 0; i < route.size(); ++i)
            if (const float d = glm::length(route[i].position - p); d < best) best = d, nearest = int(i);
        return nearest;
    }
    Vec3 last_{0};
    bool hasLast_ = false;
    std::vector<BotWaypoint> points_;
    std::vector<Ref<SplineFollower>> rides_;
};

WaypointContainer* levelRoute() {
    for (WaypointContainer* w : GameObject::findObjectsOfType<WaypointContainer>())
        if (w->gameObject().name() == "Waypoints") return w;
    return nullptr;
}
} // namespace

float botTargetSpeed(const std::vector<BotWaypoint>& route, int next, const Vec3& position, const BotPace& pace) {
    const float cruise = pace.cruise / 3.6f, g = 9.81f;
    float best = cruise;
    const int n = int(route.size());
    if (n < 3 || next < 0) return pace.cruise;
    // Distance along the route from the car to each coming waypoint; at each, the bend through it
    // (sideways and up or down) gives the fastest speed there, and that speed plus what braking
    // over the distance can shed is the fastest allowed now.
    float dist = glm::length(flat(route[size_t(std::min(next, n - 1))].position - position));
    // Between two waypoints of a plank the car is on it now: plank pace, not plank pace plus what
    // braking could still shed before the next one.
    if (next > 0 && next < n && route[size_t(next - 1)].narrow && route[size_t(next)].narrow) best = std::min(best, pace.narrow / 3.6f);
    for (int i = std::max(next, 1); i + 1 < n; ++i) {
        const Vec3 a = route[size_t(i)].position - route[size_t(i - 1)].position;
        const Vec3 b = route[size_t(i + 1)].position - route[size_t(i)].position;
        const float la = glm::length(flat(a)), lb = glm::length(flat(b));
        if (i > next) dist += la;
        if (dist > 200.0f) break;
        if (la < 1e-3f || lb < 1e-3f) continue;
        // The lip and the landing: no bend to slow for, the jump wants speed.
        if (route[size_t(i)].takeOff || route[size_t(i - 1)].takeOff) continue;
        const float span = 0.5f * (std::min(la, 30.0f) + std::min(lb, 30.0f));
        float vMax = route[size_t(i)].narrow ? pace.narrow / 3.6f : cruise;
        const float turn = std::acos(std::clamp(glm::dot(flat(a), flat(b)) / (la * lb), -1.0f, 1.0f));
        if (turn > 0.02f) vMax = std::min(vMax, std::sqrt(pace.lateral * span / turn));
        const float pitch = std::atan2(b.y, lb) - std::atan2(a.y, la);   // < 0 over a crest, > 0 in a dip
        if (std::fabs(pitch) > 0.01f)
            vMax = std::min(vMax, std::sqrt((pitch < 0 ? pace.crest : pace.dip) * g * span / std::fabs(pitch)));
        best = std::min(best, std::sqrt(vMax * vMax + 2.0f * pace.braking * dist));
    }
    return std::max(best, 6.0f) * 3.6f;
}

std::string startBot(GameObject& player, BotPace pace) {
    auto* vc = player.getComponent<VehicleController>();
    if (!vc) return "no vehicle controller on " + player.path();
    WaypointContainer* route = levelRoute();
    if (!route || route->count() == 0) return "no level loaded";
    auto* ai = player.getComponent<AIDriver>();
    if (!ai) ai = player.addComponent<AIDriver>();
    ai->setEnabled(true);
    ai->targetSpeed = pace.cruise;
    ai->setRoute(route);
    auto* pacer = player.getComponent<BotPacer>();
    if (!pacer) pacer = player.addComponent<BotPacer>();
    pacer->pace = pace;
    // Skip the waypoints already behind the vehicle, so a bot started mid-run carries on from there.
    const Vec3 p = player.transform().position();
    int nearest = 0;
    float best = 1e30f;
    for (int i = 0; i < route->count(); ++i) {
        const float d = glm::length(route->waypoint(i)->position() - p);
        if (d < best) best = d, nearest = i;
    }
    ai->currentWaypoint = nearest;
    vc->usePlayerInput = false;
    vc->startEngine();
    return "";
}

void stopBot(GameObject& player) {
    if (auto* pacer = player.getComponent<BotPacer>()) destroy(pacer);
    if (auto* ai = player.getComponent<AIDriver>()) destroy(ai);
    if (auto* vc = player.getComponent<VehicleController>()) vc->usePlayerInput = true;
}

bool botRunning(const GameObject& player) {
    auto* ai = player.getComponent<AIDriver>();
    return ai && ai->enabled() && !ai->isDestroying();
}

// ---- the keyboard bot ----------------------------------------------------------------------------

namespace {

std::vector<BotWaypoint> routePoints(const WaypointContainer& route) {
    std::vector<BotWaypoint> out;
    for (Transform* t : route.waypoints())
        out.push_back({t->position(), t->gameObject().name().starts_with("TakeOff"), t->gameObject().name().starts_with("Narrow")});
    return out;
}

float signedYaw(const Vec3& from, const Vec3& to) {
    const Vec3 a = flat(from), b = flat(to);
    return std::atan2(a.z * b.x - a.x * b.z, a.x * b.x + a.z * b.z);   // > 0: `to` lies to the right
}

// The first waypoint in front of a pose (the nearest of those ahead), as a person picks up the road.
int waypointInFront(const std::vector<BotWaypoint>& route, const Vec3& p, const Vec3& fwd) {
    int best = -1;
    float bestD = 1e30f;
    for (size_t i = 0; i < route.size(); ++i) {
        const Vec3 d = flat(route[i].position - p);
        if (glm::dot(d, flat(fwd)) < 1.0f) continue;
        if (glm::length(d) < bestD) bestD = glm::length(d), best = int(i);
    }
    return best < 0 ? std::max(0, int(route.size()) - 1) : best;
}

class KeyboardBot final : public Behaviour {
public:
    KeyboardStyle style;
    Ref<WaypointContainer> route;
    int next = 0;

    void restart() {
        points_ = route ? routePoints(*route) : std::vector<BotWaypoint>{};
        next = waypointInFront(points_, transform().position(), transform().forward());
        pending_.clear();
        parked_ = false;
        decided_ = {};
        stillFor_ = backOut_ = 0;
    }
    void letGo() { press({}); }
    KeyboardBotView view;

    void fixedUpdate() override {
        auto* vc = getComponent<VehicleController>();
        if (!vc || points_.empty() || !VehicleInput::current()) return;
        const Vec3 p = transform().position();
        const Vec3 fwd = transform().forward();
        const float kmh = vc->speed();
        const float dt = Time::fixedDeltaTime();
        // The waypoint reached (close, or passed along the road): the next one.
        const int n = int(points_.size());
        while (next < n - 1) {
            const Vec3 to = flat(points_[size_t(next)].position - p);
            const Vec3 leg = flat(points_[size_t(next + 1)].position - points_[size_t(next)].position);
            // A jump lands well past the waypoints over its gap: passed within 40 m still counts.
            if (glm::length(to) < 5.0f || (glm::dot(-to, leg) > 0 && glm::length(to) < 40.0f)) ++next;
            else break;
        }
        // The chase camera sits behind and above the car, looking along it.
        const ChaseCameraSettings& cam = vc->cameraSettings;
        const Vec3 eye = p - flat(fwd) * cam.distance + Vec3(0, cam.height, 0);
        const int seen = visibleRouteEnd(points_, next, eye, fwd, cam.minimumFieldOfView, style);
        view = {next, seen, 0};
        // A player allows for their own slowness: they judge the line from where the car will be,
        // and the way it will point, by the time a key they press now takes hold.
        Vec3 aheadPos = p, aheadFwd = fwd;
        if (Rigidbody* rb = vc->rigidbody()) {
            const float lag = style.reaction + 0.1f;
            aheadPos += rb->velocity() * lag;
            aheadFwd = glm::angleAxis(rb->angularVelocity().y * lag, Vec3(0, 1, 0)) * fwd;
        }
        // The car turns its wheels less at speed (as the controller limits them).
        const float topSpeed = std::max(vc->maxspeed, 1.0f);
        const float fullLock = vc->maxSteerAngle + (vc->highSpeedSteerAngle - vc->maxSteerAngle) * std::clamp(kmh / topSpeed, 0.0f, 1.0f);
        tapClock_ = std::fmod(tapClock_ + dt, style.tapPeriod);
        KeyboardKeys want = keyboardKeys(points_, next, seen, aheadPos, aheadFwd, kmh, fullLock, tapClock_ / style.tapPeriod, decided_,
                                         style, &view.pace);
        // Stuck against something with the throttle down: back out with the wheel the other way.
        if (backOut_ > 0) {
            backOut_ -= dt;
            want = {false, true, backSteer_ < 0, backSteer_ > 0};
        } else if (want.up && kmh < 2.0f) {
            if ((stillFor_ += dt) > 2.0f) {
                stillFor_ = 0;
                backOut_ = 1.2f;
                backSteer_ = want.right ? -1.0f : 1.0f;
            }
        } else stillFor_ = 0;
        // In the bay: the player lets the car roll to a stop and keeps off the keys (the brake key
        // held at a standstill would reverse it out again).
        if (style.parkAtEnd && next >= n - 1 && glm::length(flat(points_[size_t(n - 1)].position - p)) < 2.5f) parked_ = true;
        if (parked_) want = {false, kmh > 6.0f, false, false};
        decided_ = want;
        // What is decided now reaches the keys a reaction time later.
        pending_.push_back(want);
        const size_t lag = size_t(std::max(0.0f, style.reaction) / std::max(dt, 1e-4f));
        while (pending_.size() > lag + 1) pending_.pop_front();
        if (pending_.size() == lag + 1) press(pending_.front());
    }

private:
    void press(const KeyboardKeys& k) {
        VehicleInput* in = VehicleInput::current();
        if (!in) return;
        // Only the keys that change, as a keyboard reports them.
        if (k.up != pressed_.up) in->onKey("Up", k.up);
        if (k.down != pressed_.down) in->onKey("Down", k.down);
        if (k.left != pressed_.left) in->onKey("Left", k.left);
        if (k.right != pressed_.right) in->onKey("Right", k.right);
        pressed_ = k;
    }
    std::vector<BotWaypoint> points_;
    std::deque<KeyboardKeys> pending_;
    KeyboardKeys decided_, pressed_;
    float stillFor_ = 0, backOut_ = 0, backSteer_ = 0, tapClock_ = 0;
    bool parked_ = false;
};

} // namespace

int visibleRouteEnd(const std::vector<BotWaypoint>& route, int next, const Vec3& eye, const Vec3& forward, float fovDeg,
                    const KeyboardStyle& style) {
    const int n = int(route.size());
    next = std::clamp(next, 0, n);
    const float halfV = 0.5f * fovDeg * kDeg2Rad;
    const float halfH = std::atan(std::tan(halfV) * style.aspect);
    const Vec3 look = flat(forward);
    if (glm::length(look) < 1e-4f) return next;
    for (int k = next; k < n; ++k) {
        const Vec3 d = route[size_t(k)].position - eye;
        const float horiz = glm::length(flat(d));
        if (glm::length(d) > style.sightFar) return k;
        // Outside the picture: to the side, or (on a steep drop or climb) above or below it.
        if (std::fabs(signedYaw(look, d)) > halfH || std::fabs(std::atan2(d.y, std::max(horiz, 1e-3f))) > halfV + 0.35f) return k;
        // Behind a crest: a waypoint between the eye and this one stands above the line of sight. The
        // road surface is about half a metre under a waypoint, so that much clearance still shows it.
        for (int j = next; j < k; ++j) {
            const Vec3 m = route[size_t(j)].position - eye;
            const float h = glm::length(flat(m));
            if (h < 1.0f || h >= horiz) continue;
            if (m.y - 0.5f > d.y * (h / horiz)) return k;
        }
    }
    return n;
}

KeyboardKeys keyboardKeys(const std::vector<BotWaypoint>& route, int next, int visibleEnd, const Vec3& position, const Vec3& forward,
                          float kmh, float fullLockDeg, float tapPhase, const KeyboardKeys& held, const KeyboardStyle& style,
                          float* paceOut) {
    KeyboardKeys k;
    const int n = int(route.size());
    if (n == 0) return k;
    next = std::clamp(next, 0, n - 1);
    // Steering: aim at a point of the road a little ahead (nearer than the automation bot looks: a
    // player lines up with the road just in front, a plank's width counts), and press the key towards it.
    const float ahead = style.aimNear + style.aimPerSpeed * kmh / 3.6f;
    Vec3 cursor = position, aim = route[size_t(next)].position;
    if (next > 0) {
        const Vec3 from = route[size_t(next - 1)].position, to = route[size_t(next)].position;
        const Vec3 leg = flat(to - from);
        const float len2 = glm::dot(leg, leg);
        if (len2 > 1e-6f) cursor = from + (to - from) * std::clamp(glm::dot(flat(position - from), leg) / len2, 0.0f, 1.0f);
    }
    float left = ahead;
    for (int i = next; i < n; ++i) {
        const Vec3 p = route[size_t(i)].position;
        const float d = glm::length(flat(p - cursor));
        if (d >= left) {
            aim = cursor + (p - cursor) * (left / std::max(d, 1e-4f));
            break;
        }
        left -= d;
        cursor = aim = p;
    }
    const float alpha = signedYaw(forward, aim - position);
    const float lock = std::atan(2.0f * 2.6f * std::sin(alpha) / std::max(glm::length(flat(aim - position)), 1.0f)) /
                       (std::max(fullLockDeg, 1.0f) * kDeg2Rad);
    // Less than full lock is had by tapping: the key is down for that share of each tap.
    if (std::fabs(lock) > style.steerOff && std::min(1.0f, std::fabs(lock) * style.tapGain) > tapPhase) (lock > 0 ? k.right : k.left) = true;
    // The pace of the road in view: throttle on below it, off above it, the brake well above it.
    const std::vector<BotWaypoint> seen(route.begin(), route.begin() + std::clamp(std::max(visibleEnd, next + 1), 1, n));
    float pace = botTargetSpeed(seen, next, position, style.pace);
    // Where the road goes out of view (a blind bend or crest), slow enough to take what comes there.
    if (visibleEnd < n) {
        const int last = std::clamp(visibleEnd - 1, next, n - 1);
        const bool kicker = route[size_t(last)].takeOff || (last > 0 && route[size_t(last - 1)].takeOff);
        if (!kicker) {
            float dist = glm::length(flat(route[size_t(next)].position - position));
            for (int i = next; i < last; ++i) dist += glm::length(flat(route[size_t(i + 1)].position - route[size_t(i)].position));
            const float blind = style.blind / 3.6f;
            pace = std::min(pace, std::sqrt(blind * blind + 2.0f * style.pace.braking * dist) * 3.6f);
        }
    }
    // Into the bay: slow enough to stand still at the last waypoint, braking early and gently.
    bool parking = false;
    if (style.parkAtEnd) {
        const Vec3 last = route[size_t(n - 1)].position;
        float dist = glm::length(flat(route[size_t(next)].position - position));
        for (int i = next; i + 1 < n; ++i) dist += glm::length(flat(route[size_t(i + 1)].position - route[size_t(i)].position));
        if (n > 1 && glm::dot(flat(position - last), flat(last - route[size_t(n - 2)].position)) > 0) dist = 0;   // past it
        const float stop = std::sqrt(2.0f * style.parkBraking * std::max(0.0f, dist - 1.0f)) * 3.6f;
        if (stop < pace) pace = stop, parking = true;
    }
    if (paceOut) *paceOut = pace;
    k.up = held.up ? kmh < pace : kmh < pace - 2.0f;
    // Braking for the bay as soon as the car is over the pace, and off once nearly still (the
    // same key would reverse).
    k.down = parking ? kmh > pace + 3.0f && kmh > 2.0f : kmh > pace + style.brakeOver;
    return k;
}

std::string startKeyboardBot(GameObject& player, KeyboardStyle style) {
    auto* vc = player.getComponent<VehicleController>();
    if (!vc) return "no vehicle controller on " + player.path();
    WaypointContainer* route = levelRoute();
    if (!route || route->count() == 0) return "no level loaded";
    if (!VehicleInput::current()) return "no player input";
    stopBot(player);
    auto* bot = player.getComponent<KeyboardBot>();
    if (!bot) bot = player.addComponent<KeyboardBot>();
    bot->style = style;
    if (GameObject* bay = GameObject::find("ParkingBay"); bay && bay->activeInHierarchy()) bot->style.parkAtEnd = true;
    bot->route = route;
    bot->restart();
    vc->usePlayerInput = true;
    vc->startEngine();
    return "";
}

bool keyboardBotView(const GameObject& player, KeyboardBotView& out) {
    auto* bot = player.getComponent<KeyboardBot>();
    if (!bot) return false;
    out = bot->view;
    return true;
}

void stopKeyboardBot(GameObject& player) {
    if (auto* bot = player.getComponent<KeyboardBot>()) {
        bot->letGo();
        destroy(bot);
    }
}

} // namespace game
