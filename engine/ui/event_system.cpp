/*
 * Turns pointer positions into calls on UI handlers. raycast() finds the top-most graphic,
 * receiver() climbs from it to an object with a live handler, and the press or drag is stored in
 * pointers_. Later moves and the release go to those stored handlers, not to whatever lies under
 * the pointer by then. Handlers may hide objects or call back into this class, so state is changed
 * before they are called, lists are copied or moved out before looping, and `down` and `serial`
 * are checked between calls. Presses whose objects vanished are cleared at the start of each down,
 * move, up and scroll.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

namespace {

enum class Role { Press, Drag, Scroll };

// The handler interfaces are found by dynamic_cast, so one component may fill several roles; a
// null component has none.
bool hasRole(Component* c, Role r) {
    switch (r) {
    case Role::Press: return dynamic_cast<PointerPressHandler*>(c) != nullptr;
    case Role::Drag: return dynamic_cast<DragHandler*>(c) != nullptr;
    case Role::Scroll: return dynamic_cast<ScrollHandler*>(c) != nullptr;
    }
    return false;
}

bool live(const Component* c) {
    if (!c || c->isDestroying()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    return c->gameObject().activeInHierarchy();
}

// Gathers references before any handler is called, because a handler may change the object's
// components while the caller is still looping.
std::vector<Ref<Component>> handlersOn(const GameObject& g, Role r) {
    std::vector<Ref<Component>> out;
    for (const auto& c : g.components())
        if (hasRole(c.get(), r) && live(c.get())) out.emplace_back(c.get());
    return out;
}

// The nearest object, from the hit upward, with a live handler of the role.
GameObject* receiver(GameObject* hit, Role r) {
    // Starts at the hit object itself. An object whose handlers for the role are all disabled is
    // passed over, and the search goes on to its parent.
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        GameObject& g = t->gameObject();
        for (const auto& c : g.components())
            if (hasRole(c.get(), r) && live(c.get())) return &g;
    }
    return nullptr;
}

PointerPressHandler* pressHandler(const Ref<Component>& r) { return dynamic_cast<PointerPressHandler*>(r.get()); }
DragHandler* dragHandler(const Ref<Component>& r) { return dynamic_cast<DragHandler*>(r.get()); }

Canvas* rootCanvasOf(const GameObject& go) {
    // Keeps overwriting on the way up, so the outermost canvas wins; null when there is none.
    Canvas* top = nullptr;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().getComponent<Canvas>()) top = c;
    return top;
}

// Whether `a` is drawn over `b` (both shown on screen-space canvases).
bool drawnAbove(const GameObject& a, const GameObject& b) {
    Canvas* ca = rootCanvasOf(a);
    Canvas* cb = rootCanvasOf(b);
    if (ca != cb) {
        const auto order = Canvas::shownCanvases();
        const auto ia = std::find(order.begin(), order.end(), ca);
        const auto ib = std::find(order.begin(), order.end(), cb);
        // The list is bottom first, so the later position is the one on top.
        return ia > ib;
    }
    return uilayout::hierarchyKey(b) < uilayout::hierarchyKey(a);
}

} // namespace

EventSystem::EventSystem() {
    // Presses on objects hidden during the frame are released before it is drawn.
    hook_ = Engine::current().addHook(Phase::LateFrame, [this] { releaseLost(); });
}

EventSystem::~EventSystem() {
    // The hook's lambda holds `this`, so it must not outlive the event system.
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
}

PointerEvent EventSystem::makeEvent(int id, const Pointer& p, Vec2 delta, GameObject* hit) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = delta;
    e.hit = hit;
    return e;
}

// Both loops run backwards over bottom-first lists, so the first match is the top-most one and the
// search can stop there.
GameObject* EventSystem::raycast(Vec2 refPos) const {
    Engine* eng = Engine::tryCurrent();
    if (!eng || !eng->service<UiScreen>().onScreen(refPos)) return nullptr;
    const auto canvases = Canvas::shownCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const Canvas* c = *it;
        if (c->renderMode == CanvasRenderMode::WorldSpace) continue;
        // Converted anew for each canvas, since each may have its own scale.
        const Vec2 p = c->referenceToCanvas(refPos);
        const auto elements = c->elements();
        for (auto e = elements.rbegin(); e != elements.rend(); ++e)
            if (e->graphic->raycastTarget && e->blocksRaycasts && e->contains(p)) return &e->graphic->gameObject();
    }
    return nullptr;
}

bool EventSystem::isPointerOverUI(int pointerId) const {
    auto it = pointers_.find(pointerId);
    // Casts again at the stored position, so the answer follows objects that moved or were hidden
    // since the last pointer event.
    return it != pointers_.end() && it->second.known && raycast(it->second.position) != nullptr;
}

bool EventSystem::isPointerDown(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

GameObject* EventSystem::pressedObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.pressed.get();
}

// Ends the press but leaves `down` alone: a finger whose button was hidden is still down, and
// presses nothing else until it goes down again. With `silent` the state is cleared and no handler
// hears of it.
void EventSystem::endPress(int id, Pointer& p, Vec2 delta, GameObject* hit, bool click, bool silent) {
    // Detach first: a handler reacting to its release may hide objects and so re-enter here.
    GameObject* pressed = p.pressed.get();
    auto handlers = std::move(p.pressHandlers);
    p.pressHandlers.clear();
    p.pressed.reset();
    p.inside = false;
    p.clickable = false;
    if (silent) return;
    const PointerEvent e = makeEvent(id, p, delta, hit);
    // Not limited to live handlers: a button being disabled still needs its release, or it would
    // stay held.
    for (auto& h : handlers)
        if (PointerPressHandler* ph = pressHandler(h)) ph->handlePointerUp(e);
    if (!click || !pressed || !pressed->activeInHierarchy()) return;
    // Checked handler by handler, since the release or an earlier click may have disabled the next
    // one.
    for (auto& h : handlers)
        if (live(h.get()))
            if (PointerPressHandler* ph = pressHandler(h)) ph->handlePointerClick(e);
}

void EventSystem::endDrag(int id, Pointer& p, Vec2 delta, GameObject* hit, bool silent) {
    // Read before the reset. A drag that never passed the threshold is dropped without
    // handleEndDrag, as its handlers never saw it begin.
    const bool was = p.dragging;
    auto handlers = std::move(p.dragHandlers);
    p.dragHandlers.clear();
    p.dragObject.reset();
    p.dragging = false;
    if (!was || silent) return;
    const PointerEvent e = makeEvent(id, p, delta, hit);
    for (auto& h : handlers)
        if (DragHandler* dh = dragHandler(h)) dh->handleEndDrag(e);
}

void EventSystem::beginDrag(int id, Pointer& p, Vec2 delta, GameObject* hit) {
    GameObject* d = p.dragObject.get();
    if (p.dragging || !d) return;
    // The drag has not begun yet, so there is no one to tell; the candidate is just forgotten.
    if (!d->activeInHierarchy()) {
        endDrag(id, p, delta, hit, true);
        return;
    }
    // Set before the press is ended, so that a release handler which hides the dragged object
    // clears it again and the check below stops the drag.
    p.dragging = true;
    // The drag takes this pointer over: a press held elsewhere ends without a click.
    if (p.pressed && p.pressed.get() != d) endPress(id, p, delta, hit, false, false);
    if (!p.dragging) return;
    const PointerEvent e = makeEvent(id, p, delta, hit);
    const auto handlers = p.dragHandlers;
    for (auto& h : handlers)
        if (live(h.get()))
            if (DragHandler* dh = dragHandler(h)) dh->handleBeginDrag(e);
}

void EventSystem::pointerDown(int pointerId, Vec2 refPos) {
    releaseLost();
    // The reference stays valid while handlers call back in: std::map does not move its elements
    // on insertion, and none are erased.
    Pointer& p = pointers_[pointerId];
    if (p.down) {
        // A second press without a release in between: finish the first without a click.
        endDrag(pointerId, p, Vec2(0.0f), nullptr, false);
        endPress(pointerId, p, Vec2(0.0f), nullptr, false, false);
    }
    p.known = true;
    p.down = true;
    p.position = p.pressPosition = refPos;
    // Tells this press from a later one. If a handler lifts and presses the same pointer again,
    // `down` is true once more but the serial has gone up by two, so the outer call stops.
    const unsigned serial = ++p.serial;
    auto stillHeld = [&] { return p.down && p.serial == serial; };

    GameObject* hit = raycast(refPos);
    const PointerEvent e = makeEvent(pointerId, p, Vec2(0.0f), hit);
    if (GameObject* r = receiver(hit, Role::Press)) {
        p.pressed = r;
        p.inside = true;
        p.clickable = true;
        for (auto& h : handlersOn(*r, Role::Press)) {
            // A handler before this one may have ended the press or hidden the object; the
            // remaining handlers then never learn of it.
            if (!stillHeld() || p.pressed.get() != r) break;
            if (!live(h.get())) continue;
            // Stored before the call, so a handler that hides its own object during the press
            // still gets its release. Handlers not reached are not stored and get none.
            p.pressHandlers.push_back(h);
            pressHandler(h)->handlePointerDown(e);
        }
    }
    if (!stillHeld()) return;
    // Searched from the same hit but apart from the press, so the drag may belong to an object
    // further up.
    if (GameObject* d = receiver(hit, Role::Drag)) {
        p.dragObject = d;
        p.dragHandlers = handlersOn(*d, Role::Drag);
        bool immediate = false;
        const auto handlers = p.dragHandlers;
        for (auto& h : handlers) {
            if (!stillHeld() || p.dragObject.get() != d) return;
            if (DragHandler* dh = dragHandler(h); dh && live(h.get())) {
                dh->handlePotentialDrag(e);
                // One handler asking for it is enough to start the drag for all of them.
                immediate = immediate || dh->dragsWithoutThreshold();
            }
        }
        if (immediate && stillHeld()) beginDrag(pointerId, p, Vec2(0.0f), hit);
    }
}

void EventSystem::pointerMove(int pointerId, Vec2 refPos) {
    releaseLost();
    Pointer& p = pointers_[pointerId];
    // The first sighting of a pointer gives no movement, rather than a jump from the origin.
    const Vec2 delta = p.known ? refPos - p.position : Vec2(0.0f);
    p.known = true;
    p.position = refPos;
    // A pointer that is not down only has its position remembered.
    if (!p.down) return;
    const unsigned serial = p.serial;
    auto stillHeld = [&] { return p.down && p.serial == serial; };

    GameObject* hit = raycast(refPos);
    // Measured from where the press began, not from the last move, so slow drags count too. With a
    // threshold of 10, going from (0, 0) to (6, 8) is exactly 10 and starts the drag.
    if (!p.dragging && p.dragObject && glm::length(refPos - p.pressPosition) >= dragThreshold)
        beginDrag(pointerId, p, delta, hit);
    if (!stillHeld()) return;
    // The move that starts a drag also sends the first handleDrag. Its delta covers this move
    // only, not the whole way from the press.
    if (p.dragging) {
        const PointerEvent e = makeEvent(pointerId, p, delta, hit);
        const auto handlers = p.dragHandlers;
        for (auto& h : handlers) {
            if (!stillHeld() || !p.dragging) break;
            if (DragHandler* dh = dragHandler(h); dh && live(h.get())) dh->handleDrag(e);
        }
    }
    if (!stillHeld()) return;
    if (GameObject* r = p.pressed.get()) {
        // Inside means that a press here would reach the same object, so sliding under something
        // that covers the button counts as leaving it.
        const bool inside = receiver(hit, Role::Press) == r;
        // Handlers hear only of changes; a press starts out as inside.
        if (inside != p.inside) {
            p.inside = inside;
            const PointerEvent e = makeEvent(pointerId, p, delta, hit);
            const auto handlers = p.pressHandlers;
            for (auto& h : handlers)
                if (PointerPressHandler* ph = pressHandler(h)) ph->handlePressInside(e, inside);
        }
    }
}

void EventSystem::pointerUp(int pointerId, Vec2 refPos) {
    releaseLost();
    // Looked up rather than created: a release from an unknown pointer has nothing to end.
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    const Vec2 delta = p.known ? refPos - p.position : Vec2(0.0f);
    p.known = true;
    p.position = refPos;
    if (!p.down) return;
    p.down = false;   // set first: handlers that press again start a fresh press
    ++p.serial;
    GameObject* hit = raycast(refPos);
    GameObject* pressed = p.pressed.get();
    // Decided before any handler runs, because ending the press clears what it depends on. A drag
    // that took over the pointer has already cleared `clickable`.
    const bool click = p.clickable && pressed && receiver(hit, Role::Press) == pressed;
    // The drag ends before the press, so handlers see handleEndDrag before handlePointerUp.
    endDrag(pointerId, p, delta, hit, false);
    endPress(pointerId, p, delta, hit, click, false);
}

GameObject* EventSystem::scroll(Vec2 refPos, Vec2 steps) {
    releaseLost();
    GameObject* hit = raycast(refPos);
    GameObject* target = receiver(hit, Role::Scroll);
    // With zero steps no handler is called, but the result still tells who would take the scroll.
    if (!target || (steps.x == 0 && steps.y == 0)) return target;
    PointerEvent e;
    e.position = e.pressPosition = refPos;
    e.hit = hit;
    for (const Ref<Component>& h : handlersOn(*target, Role::Scroll))
        if (auto* sh = dynamic_cast<ScrollHandler*>(h.get()); sh && live(h.get())) sh->handleScroll(e, steps);
    return target;
}

void EventSystem::cancelAll() {
    for (auto& [id, p] : pointers_) {
        if (!p.down) continue;
        // Marked as up before the handlers run, as in pointerUp, so dispatches still under way for
        // this pointer stop.
        p.down = false;
        ++p.serial;
        endDrag(id, p, Vec2(0.0f), nullptr, false);
        endPress(id, p, Vec2(0.0f), nullptr, false, false);
    }
}

void EventSystem::releaseObject(const GameObject& go, bool silent) {
    // Several pointers may hold the same object, and one pointer may both press and drag it, so
    // both are checked for each.
    for (auto& [id, p] : pointers_) {
        if (p.pressed.get() == &go) endPress(id, p, Vec2(0.0f), nullptr, false, silent);
        if (p.dragObject.get() == &go) endDrag(id, p, Vec2(0.0f), nullptr, silent);
    }
}

void EventSystem::releaseLost() {
    for (auto& [id, p] : pointers_) {
        if (!p.down) continue;
        // The nonzero handle index tells a destroyed object from a press never made, as both read
        // as null. A destroyed object is let go silently; a hidden one gets a normal release.
        if (p.pressed.handle().index != 0 && (!p.pressed || !p.pressed->activeInHierarchy()))
            endPress(id, p, Vec2(0.0f), nullptr, false, !p.pressed);
        if (p.dragObject.handle().index != 0 && (!p.dragObject || !p.dragObject->activeInHierarchy()))
            endDrag(id, p, Vec2(0.0f), nullptr, !p.dragObject);
    }
}

// Asks in order about state, clipping, screen and interactability, then casts a ray as a real tap
// would. The first reason found is the answer, so a hidden element that is also covered reports
// "hidden".
std::string EventSystem::whyNotTappable(const GameObject& target) const {
    Canvas* root = nullptr;
    uilayout::Frame f;
    // Also supplies the root canvas and the frame that the checks below rely on.
    if (!uilayout::frameOf(target, f, &root) || root->renderMode == CanvasRenderMode::WorldSpace)
        return "not a UI element";
    if (!target.activeInHierarchy() || !root->isActiveAndEnabled()) return "hidden";
    // Stops before the root, whose own state was checked above.
    for (const Transform* t = &target.transform(); t && &t->gameObject() != &root->gameObject(); t = t->parent())
        if (const Canvas* c = t->gameObject().getComponent<Canvas>(); c && !c->enabled()) return "hidden";
    const auto graphics = target.getComponents<Graphic>();
    // An object without graphics is not hidden by this: its children may catch the tap for it.
    if (!graphics.empty() && std::none_of(graphics.begin(), graphics.end(), [](Graphic* g) { return g->enabled(); }))
        return "hidden";
    if (f.degenerate()) return "hidden";   // scaled to nothing (a popup before it grows) or of no size
    const Vec2 centre = f.toCanvas(f.rect.center());
    // Starts at the parent because a mask does not clip its own object.
    for (const Transform* t = target.transform().parent(); t; t = t->parent()) {
        const RectMask* m = t->gameObject().getComponent<RectMask>();
        uilayout::Frame mf;
        if (m && m->enabled() && uilayout::frameOf(t->gameObject(), mf) && !mf.bounds().contains(centre))
            return "hidden";   // scrolled out of its view
        if (&t->gameObject() == &root->gameObject()) break;
    }
    const Vec2 centreRef = root->canvasToReference(centre);
    if (!Engine::current().service<UiScreen>().onScreen(centreRef)) return "outside the screen";
    if (const auto* s = target.getComponent<Selectable>(); s && (!s->enabled() || !s->isInteractable()))
        return "not interactable";
    GameObject* hit = raycast(centreRef);
    if (!hit) return "not interactable";   // nothing there catches pointers, the target included
    if (hit->transform().isChildOf(target.transform())) {
        // A tap on a part of the target reaches it unless a widget of its own inside takes it.
        GameObject* r = receiver(hit, Role::Press);
        // For a button in the middle of a tappable row, a tap at the row's centre goes to the
        // button, so the row is reported as covered by it.
        if (r && r != &target && r->transform().isChildOf(target.transform())) return "covered by " + r->path();
        return "";
    }
    // The hit lies outside the target's subtree. Only if it is drawn on top does it cover the
    // target.
    if (drawnAbove(*hit, target)) return "covered by " + hit->path();
    return "not interactable";   // the target lets the tap through to what lies below it
}

} // namespace engine
