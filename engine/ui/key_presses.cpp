/*
 * Remembers lower-cased key names in a per-engine service until the end-of-frame hook empties the
 * list. Without a current engine, presses are dropped and queries answer false.
 */
#include "engine/ui/key_presses.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// Per engine, so a test's engine never sees another's presses.
struct KeyState {
    std::vector<std::string> pressed;
    int hook = 0;
};

std::string lower(std::string_view s) {
    std::string out(s);
    // std::tolower needs a value in unsigned char range; a negative char would be undefined
    // behaviour.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

KeyState* state(bool make) {
    Engine* e = Engine::tryCurrent();
    if (!e) return nullptr;
    // Queries and clear() only look the service up, so they never create it.
    if (!make) return e->findService<KeyState>();
    KeyState& s = e->service<KeyState>();
    // A non-zero id marks the hook as added, so later presses don't register it again.
    if (!s.hook) s.hook = e->addHook(Phase::EndOfFrame, [] { KeyPresses::clear(); });
    return &s;
}

} // namespace

void KeyPresses::press(const std::string& key) {
    if (KeyState* s = state(true)) s->pressed.push_back(lower(key));
}

bool KeyPresses::pressedThisFrame(std::string_view key) {
    KeyState* s = state(false);
    if (!s) return false;
    const std::string k = lower(key);
    return std::find(s->pressed.begin(), s->pressed.end(), k) != s->pressed.end();
}

void KeyPresses::clear() {
    if (KeyState* s = state(false)) s->pressed.clear();
}

void KeyPresses::reflect(TypeInfo<KeyPresses>& t) {
    t.staticMethod("press", &KeyPresses::press)
        .staticMethod("pressed", &KeyPresses::pressed)
        .staticMethod("clear", &KeyPresses::clear);
}

} // namespace engine
