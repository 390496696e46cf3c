// The automation commands that act like a player: pointers and taps on UI elements, keys, the
// device's tilt, and holding or handing over the vehicle's controls.
#include <cmath>

#include "app/host/automation.hpp"
#include "app/host/host.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/reflection.hpp"
#include "engine/core/scene_event.hpp"
#include "engine/platform/device.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/key_presses.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_input.hpp"
#include "game/content/bot.hpp"

namespace app {

using namespace engine;
using Answer = Automation::Answer;

// ---- input: pointers, keys, tilt, driving ---------------------------------------------------------

namespace {

// Looked up at each call instead of being stored, so a command uses the event system of the engine
// that is current when it runs, not when it was registered.
EventSystem& events() { return Engine::current().service<EventSystem>(); }

// Compares one call stored on a button event with a wanted operation. A null `arg` means the
// caller gave none, and then a call with any stored argument matches.
bool callMatches(const PersistentCall& call, const std::string& component, const std::string& method,
                 const Value* arg) {
    if (call.method != method) return false;
    if (!call.component.empty()) {
        // A stored component name must equal the wanted one exactly. Only the branch below, which
        // goes by the live target's class, also accepts a class derived from `component`.
        if (call.component != component) return false;
    } else {
        Object* t = call.target.get();
        const ClassInfo* cls = t ? Reflection::classOf(*t) : nullptr;
        const ClassInfo* want = Reflection::find(component);
        if (!cls || !want || !cls->isA(want)) return false;
    }
    if (!arg) return true;
    const Value& have = call.arg;
    // Numbers are compared by value before the type check, so a stored integer 2 matches a 2.0
    // from the command.
    if (have.isNumber() && arg->isNumber()) return std::fabs(have.asFloat() - arg->asFloat()) < 1e-6;
    if (have.type() != arg->type()) return false;
    if (have.type() == Value::Type::String) return have.asString() == arg->asString();
    if (have.type() == Value::Type::Bool) return have.asBool() == arg->asBool();
    // Two values of the same type that are not numbers, strings or booleans, such as two lists, do
    // not match even when their contents are equal.
    return false;
}

// Looks at the down and up events as well as the click, so a button that only reacts to being held
// can also be addressed by its binding.
bool bound(const Button& b, const std::string& component, const std::string& method, const Value* arg) {
    for (const SceneEvent* e : {&b.onClick, &b.onPointerDown, &b.onPointerUp})
        for (const auto& call : e->calls)
            if (callMatches(call, component, method, arg)) return true;
    return false;
}

} // namespace

// The lambdas below are shared steps. Handlers copy the ones they use, because they stay in the
// command table after this function has returned; a reference to a local here would dangle.
void Automation::addInputCommands() {
    // The element a pointer command addresses: "path", or "binding" ("MainMenu.PlayButton", with an
    // optional "arg") for the active button whose events call that operation.
    auto element = [this](const CommandArgs& a) -> GameObject& {
        // The two flags are equal when both arguments are present or both are missing, so one test
        // refuses both cases.
        if (a.has("path") == a.has("binding")) throw AutomationError("give either \"path\" or \"binding\"");
        if (a.has("path")) return objectAt(a);
        const std::string binding = a.string("binding");
        // Splits at the last dot, so "A.B.Play" gives component "A.B" and operation "Play". A
        // missing dot, ".Play" and "Menu." are refused, since one side would be empty.
        const size_t dot = binding.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == binding.size())
            throw AutomationError("\"binding\" is Component.Operation, not " + inQuotes(binding));
        const std::string component = binding.substr(0, dot), method = binding.substr(dot + 1);
        const Value* arg = a.find("arg");
        // The first match that is inactive or disabled. It is not returned, and only makes the
        // error say that the button exists but is hidden.
        GameObject* hidden = nullptr;
        for (GameObject* g : GameObject::allObjects()) {
            if (g->isDestroying()) continue;
            for (Button* b : g->getComponents<Button>()) {
                if (!bound(*b, component, method, arg)) continue;
                if (g->activeInHierarchy() && b->enabled()) return *g;
                if (!hidden) hidden = g;
            }
        }
        std::string what = "no button calls " + binding + (arg ? " with " + arg->toString() : "");
        if (hidden) what = "the button calling " + binding + " (" + hidden->path() + ") is hidden";
        throw AutomationError(what);
    };
    // The point is in the reference coordinates that the event system is given here, so callers
    // pass it on unconverted.
    auto centre = [](GameObject& g) -> Vec2 {
        auto* rt = g.getComponent<RectTransform>();
        if (!rt) throw AutomationError(g.path() + " is not a UI element");
        return rt->centerInReference();
    };
    auto tappable = [](GameObject& g) {
        const std::string why = events().whyNotTappable(g);
        if (!why.empty()) throw AutomationError("cannot tap " + g.path() + ": " + why);
    };
    // The default of 0 lets a press and a later release without "id" mean the same pointer. The
    // range is checked on the 64-bit value, before it is narrowed to int.
    auto pointerId = [](const CommandArgs& a) {
        const int64_t id = a.integer("id", 0);
        if (id < 0 || id > 1000) throw AutomationError("\"id\" must be from 0 to 1000");
        return int(id);
    };
    auto at = [](GameObject& g, Vec2 p) {
        return Answer{{"path", Value(g.path())}, {"at", Value(Value::List{Value(p.x), Value(p.y)})}};
    };

    // All checks come before the pointer goes down, so a refused tap leaves no finger held. The
    // point is taken once, so the finger lifts where it landed even if the element moves during
    // the frame.
    addCommand("tap", [=, this](const CommandArgs& a) {
        const int id = pointerId(a);
        GameObject& g = element(a);
        tappable(g);
        const Vec2 p = centre(g);
        // The frame or the release may destroy the element, for example when its click changes the
        // scene. The reference then tests false and the answer carries no path, where using `g`
        // would read a dead object.
        Ref<GameObject> keep(&g);
        events().pointerDown(id, p);
        host_.frame();   // a finger stays down for a frame
        events().pointerUp(id, p);
        return keep ? at(*keep, p) : Answer{};
    });
    // Runs no frame and leaves the pointer down, so it stays held over later commands until
    // something lifts the same id.
    addCommand("press", [=](const CommandArgs& a) {
        const int id = pointerId(a);
        GameObject& g = element(a);
        tappable(g);
        const Vec2 p = centre(g);
        events().pointerDown(id, p);
        return at(g, p);
    });
    // Leaves out the tappable check, so a finger can still be lifted after the element became
    // covered or stopped being interactable. The centre is read afresh, so the release follows an
    // element that moved.
    addCommand("release", [=](const CommandArgs& a) {
        const int id = pointerId(a);
        GameObject& g = element(a);
        const Vec2 p = centre(g);
        events().pointerUp(id, p);
        return at(g, p);
    });
    addCommand("drag", [=, this](const CommandArgs& a) {
        const int id = pointerId(a);
        const double dx = a.number("dx"), dy = a.number("dy");
        const double seconds = a.number("seconds", 0.25);
        // Written as a negated comparison so that NaN is refused too.
        if (!(seconds >= 0) || seconds > 600) throw AutomationError("\"seconds\" must be from 0 to 600");
        GameObject& g = element(a);
        tappable(g);
        const Vec2 from = centre(g);
        const Vec2 by{float(dx), float(dy)};
        // The small subtraction keeps a quotient just above a whole number from costing an extra
        // frame: 0.25 s at 0.05 s a frame gives 5 steps, not 6. Zero seconds still gives one step.
        const int steps = std::max(1, int(std::ceil(seconds / host_.frameTime() - 1e-6)));
        events().pointerDown(id, from);
        for (int i = 1; i <= steps; ++i) {
            host_.frame();
            // Each position is computed from the start, so rounding does not add up: with 4 steps
            // and dx 100 the offsets are 25, 50, 75 and 100. The frame runs first, so the press is
            // seen before any movement.
            events().pointerMove(id, from + by * (float(i) / float(steps)));
        }
        events().pointerUp(id, from + by);
        // Built from the saved points alone, because `g` may have been destroyed during the
        // frames.
        return Answer{{"from", Value(Value::List{Value(from.x), Value(from.y)})},
                      {"to", Value(Value::List{Value(from.x + by.x), Value(from.y + by.y)})},
                      {"frames", Value(steps)}};
    });
    addCommand("pointer", [](const CommandArgs& a) {
        const int64_t id = a.integer("id");
        if (id < 0 || id > 1000) throw AutomationError("\"id\" must be from 0 to 1000");
        const Vec2 p(float(a.number("x")), float(a.number("y")));
        const bool down = a.boolean("down");
        EventSystem& es = events();
        // The wanted state is compared with the current one, so repeating "down": true moves the
        // held pointer instead of pressing again, and "down": false on a lifted pointer is only a
        // move.
        const bool wasDown = es.isPointerDown(int(id));
        if (down && !wasDown) es.pointerDown(int(id), p);
        else if (down) es.pointerMove(int(id), p);
        else if (wasDown) es.pointerUp(int(id), p);
        else es.pointerMove(int(id), p);
        // Queried after the event was handled, so it names what lies under the point now; null
        // when nothing does.
        GameObject* hit = es.raycast(p);
        return Answer{{"hit", hit ? Value(hit->path()) : Value()}};
    });

    addCommand("wheel", [](const CommandArgs& a) {
        const Vec2 p(float(a.number("x")), float(a.number("y")));
        const Vec2 steps(float(a.number("dx", 0)), float(a.number("dy", 0)));
        if (std::fabs(steps.x) > 100 || std::fabs(steps.y) > 100) throw AutomationError("\"dx\" and \"dy\" must be from -100 to 100 steps");
        EventSystem& es = events();
        // The object that took the scroll can differ from the one under the point, so both are
        // answered, each null when there is none.
        GameObject* took = es.scroll(p, steps);
        GameObject* hit = es.raycast(p);
        return Answer{{"hit", hit ? Value(hit->path()) : Value()}, {"scrolled", took ? Value(took->path()) : Value()}};
    });

    addCommand("tilt", [](const CommandArgs& a) {
        // All three axes are required and read before the device is touched, so a missing one
        // leaves the previous tilt in place.
        const Vec3 g(float(a.number("x")), float(a.number("y")), float(a.number("z")));
        Device::setAcceleration(g);
        return Answer{};
    });

    addCommand("key", [](const CommandArgs& a) {
        const std::string key = a.string("key");
        const bool down = a.boolean("down");
        // Escape is the device's back key; any other key goes where the window sends a keyboard's keys:
        // the driving controls (with their keys bound to on-screen buttons) and this frame's presses.
        if (key == "Escape") {
            Device::setBackKey(down);
            return Answer{};
        }
        if (key.empty()) throw AutomationError("\"key\" is empty");
        VehicleInput* input = VehicleInput::current();
        if (!input) throw AutomationError("no keyboard reader in this scene for key " + inQuotes(key) + " (only \"Escape\", the back key, works everywhere)");
        // The driving controls get both the down and the up of a key, while the frame's presses
        // below record only the down.
        input->onKey(key, down);
        if (down) engine::KeyPresses::press(key);
        return Answer{};
    });

    addCommand("drive", [](const CommandArgs& a) -> Answer {
        const bool release = a.boolean("release", false);
        // Checked before anything is held, so a bad value changes nothing.
        auto input = [&](const char* key, double lo, double hi) {
            // A control left out counts as 0, not as unchanged: holding only "throttle": 1 also
            // holds brake, steer and handbrake at 0.
            if (!a.has(key)) return 0.0f;
            const Value& v = a.value(key);
            // Booleans are accepted as 1 and 0, so "handbrake": true works like "handbrake": 1.
            const double x = v.type() == Value::Type::Bool ? (v.asBool() ? 1.0 : 0.0) : a.number(key);
            if (!(x >= lo && x <= hi))
                throw AutomationError(inQuotes(key) + " must be from " + Value(lo).toString() + " to " + Value(hi).toString());
            return float(x);
        };
        const float throttle = input("throttle", -1, 1), brake = input("brake", 0, 1), steer = input("steer", -1, 1),
                    handbrake = input("handbrake", 0, 1);
        VehicleController* vehicle = nullptr;
        // Tagged objects without a controller are passed over; the first one that has it is
        // driven.
        for (GameObject* g : GameObject::findGameObjectsWithTag("Player"))
            if ((vehicle = g->getComponent<VehicleController>())) break;
        if (!vehicle) throw AutomationError("no player vehicle: no active object tagged \"Player\" has a VehicleController");
        if (release) vehicle->releaseHeldInputs();
        else vehicle->holdInputs(throttle, brake, steer, handbrake);
        return Answer{{"path", Value(vehicle->gameObject().path())}, {"held", Value(vehicle->inputsHeld())}};
    });
}

} // namespace app
