/*
 * Finds UI triggers whose rectangles overlap and tells listeners on both objects when an overlap
 * begins or ends. Enabled triggers register with an engine service, UiOverlaps, whose pass runs in
 * the LateFrame phase and checks its remembered pairs against the current layout. Disabling or
 * destroying a trigger ends its pairs at once, without waiting for the pass. Handlers may change
 * the scene meanwhile, so lists are copied and references tested again around the calls.
 */
#include "engine/ui/ui_trigger.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// The enabled triggers and the pairs that overlapped at the last pass.
class UiOverlaps {
public:
    UiOverlaps() { hook_ = Engine::current().addHook(Phase::LateFrame, [this] { pass(); }); }
    // The engine may already be gone when this is destroyed, so it is looked up without being
    // required.
    ~UiOverlaps() {
        if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
    }
    // The hook captures `this`, and a copy would remove the same hook a second time.
    UiOverlaps(const UiOverlaps&) = delete;
    UiOverlaps& operator=(const UiOverlaps&) = delete;

    void add(UiTrigger* t) {
        if (std::find(triggers_.begin(), triggers_.end(), Ref<UiTrigger>(t)) == triggers_.end()) triggers_.emplace_back(t);
    }
    // Ends every overlap of `t` (the other sides hear their exit while `t` still exists).
    void remove(UiTrigger* t) {
        std::erase_if(triggers_, [t](const Ref<UiTrigger>& r) { return !r || r.get() == t; });
        std::vector<Ref<UiTrigger>> others;
        // Pairs leave the list before anyone is told, so handlers that ask for partners no longer
        // see `t`. Pairs with a dead side are dropped silently on the way.
        std::erase_if(pairs_, [&](const Pair& p) {
            if (p.a.get() == t) others.push_back(p.b);
            else if (p.b.get() == t) others.push_back(p.a);
            else return !p.a || !p.b;
            return true;
        });
        for (const Ref<UiTrigger>& o : others)
            if (UiTrigger* other = o.get()) {
                tell(*other, *t, false);
                tell(*t, *other, false);
            }
    }
    std::vector<UiTrigger*> partners(const UiTrigger* t) const {
        std::vector<UiTrigger*> out;
        for (const Pair& p : pairs_) {
            if (p.a.get() == t && p.b) out.push_back(p.b.get());
            if (p.b.get() == t && p.a) out.push_back(p.a.get());
        }
        return out;
    }

private:
    struct Pair {
        Ref<UiTrigger> a, b;
    };

    static void tell(UiTrigger& self, UiTrigger& other, bool enter) {
        // Collected first: a handler may add or remove components.
        std::vector<Ref<Component>> listeners;
        for (const auto& c : self.gameObject().components())
            if (dynamic_cast<UiOverlapListener*>(c.get())) listeners.emplace_back(c.get());
        for (const Ref<Component>& r : listeners) {
            Component* c = r.get();
            if (!c) continue;
            // A disabled Behaviour is skipped; a listener that is no Behaviour is told regardless.
            if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
            auto* l = dynamic_cast<UiOverlapListener*>(c);
            if (enter) l->onUiTriggerEnter(other);
            else l->onUiTriggerExit(other);
        }
    }

    bool paired(const UiTrigger* a, const UiTrigger* b) const {
        return std::any_of(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
            return (p.a.get() == a && p.b.get() == b) || (p.a.get() == b && p.b.get() == a);
        });
    }

    void pass() {
        std::erase_if(triggers_, [](const Ref<UiTrigger>& r) { return !r; });
        // Exits first, then enters, each in the order the pairs were found.
        std::vector<Pair> ended;
        std::erase_if(pairs_, [&](const Pair& p) {
            if (p.a && p.b && p.a->overlaps(*p.b)) return false;
            ended.push_back(p);
            return true;
        });
        for (const Pair& p : ended) {
            // Both references are tested again before the second call, as the first may destroy
            // either side.
            if (p.a && p.b) tell(*p.a, *p.b, false);
            if (p.a && p.b) tell(*p.b, *p.a, false);
        }
        // Copied because handlers may enable or disable triggers, which changes triggers_; one
        // added meanwhile is first tested in the next pass.
        const std::vector<Ref<UiTrigger>> now = triggers_;
        for (size_t i = 0; i < now.size(); ++i)
            for (size_t k = i + 1; k < now.size(); ++k) {
                UiTrigger* a = now[i].get();
                UiTrigger* b = now[k].get();
                if (!a || !b || paired(a, b) || !a->overlaps(*b)) continue;
                // Stored before the handlers run, so overlapping() already names the partner
                // inside them.
                pairs_.push_back({Ref<UiTrigger>(a), Ref<UiTrigger>(b)});
                tell(*a, *b, true);
                if (now[i] && now[k]) tell(*b, *a, true);
            }
    }

    std::vector<Ref<UiTrigger>> triggers_;
    std::vector<Pair> pairs_;
    int hook_ = 0;
};

// onEnable passes true to have the service in place; queries and removal pass false and do nothing
// without it.
UiOverlaps* overlapsIfAny(bool make) {
    Engine* e = Engine::tryCurrent();
    if (!e) return nullptr;
    return make ? &e->service<UiOverlaps>() : e->findService<UiOverlaps>();
}

} // namespace

bool UiTrigger::overlaps(const UiTrigger& other) const {
    if (&other == this || !isActiveAndEnabled() || !other.isActiveAndEnabled()) return false;
    const RectTransform* ra = gameObject().getComponent<RectTransform>();
    const RectTransform* rb = other.gameObject().getComponent<RectTransform>();
    if (!ra || !rb) return false;
    const Canvas* ca = ra->canvas();
    // Rectangles are in canvas units, so they can be compared only within one canvas.
    if (!ca || ca != rb->canvas()) return false;
    const UiRect a = ra->rectInCanvas(), b = rb->rectInCanvas();
    // Strict comparisons: 0..10 and 10..20 share an edge and don't overlap.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::vector<UiTrigger*> UiTrigger::overlapping() const {
    UiOverlaps* o = overlapsIfAny(false);
    return o ? o->partners(this) : std::vector<UiTrigger*>{};
}

void UiTrigger::onEnable() {
    if (UiOverlaps* o = overlapsIfAny(true)) o->add(this);
}

void UiTrigger::onDisable() {
    if (UiOverlaps* o = overlapsIfAny(false)) o->remove(this);
}

// If onDisable has already removed the pairs, this finds none and tells nobody again.
void UiTrigger::onDestroy() {
    if (UiOverlaps* o = overlapsIfAny(false)) o->remove(this);
}

} // namespace engine
