/*
 * Works out which canvases are shown, in what order, and which graphics each one shows where.
 * onEnable and onDisable keep the engine's registry, from which shownCanvases() picks and sorts
 * the root canvases. elements() then walks one root's tree, passing frame, alpha and clip down and
 * adding the enabled graphics to a flat list. Both lists run bottom first, so a hit test reads
 * them backwards.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {

// The canvases that are enabled, so hit tests and drawing need not walk every object of the scene.
struct CanvasRegistry {
    std::vector<Ref<Canvas>> canvases;
};

// A camera canvas whose camera is missing or off ranks 2, together with the overlays.
int modeRank(const Canvas& c) {
    if (c.renderMode == CanvasRenderMode::WorldSpace) return 0;
    return c.drawnByCamera() ? 1 : 2;
}

// Passed by value, so what one branch of the tree changes never reaches its siblings.
struct Walk {
    uilayout::Frame frame;
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    UiRect clip;
};

UiRect intersect(const UiRect& a, const UiRect& b) {
    UiRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    // Rectangles that do not meet give an empty one, not an inverted one: spans 0 to 10 and 20 to
    // 30 give min 20 and max 10, and max is raised to 20.
    r.max = glm::max(r.max, r.min);
    return r;
}

// Adds an object's own graphics before going into its children, which is what makes the list
// bottom first. The root skips childFrame because elements() has already set its frame.
void collect(const GameObject& go, Walk w, bool isRoot, std::vector<UiElement>& out) {
    if (!isRoot) {
        if (const Canvas* nested = go.getComponent<Canvas>(); nested && !nested->enabled()) return;
        w.frame = uilayout::childFrame(w.frame, go);
    }
    // Read before the graphics, so a group also affects its own object. Alpha 0.5 inside 0.5 gives
    // 0.25.
    for (const CanvasGroup* g : go.getComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        w.alpha *= g->alpha;
        w.blocks = w.blocks && g->blocksRaycasts;
    }
    for (Graphic* g : go.getComponents<Graphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        UiElement e;
        e.graphic = g;
        e.corners = w.frame.corners();
        e.alpha = w.alpha;
        e.blocksRaycasts = w.blocks;
        e.clipped = w.clipped;
        e.clip = w.clip;
        out.push_back(e);
    }
    // Set after the object's own graphics were added, so a mask clips only what is below it. A
    // mask inside a mask leaves their overlap.
    if (const RectMask* m = go.getComponent<RectMask>(); m && m->enabled()) {
        w.clip = w.clipped ? intersect(w.clip, w.frame.bounds()) : w.frame.bounds();
        w.clipped = true;
    }
    for (const Transform* c : go.transform().children()) {
        const GameObject& cg = c->gameObject();
        if (cg.activeInHierarchy()) collect(cg, w, false, out);
    }
}

} // namespace

Color UiElement::drawColor() const {
    Color c = graphic ? graphic->tintedColor() : Color::white();
    c.a *= alpha;
    return c;
}

bool UiElement::contains(Vec2 p) const {
    if (clipped && !clip.contains(p)) return false;
    return uilayout::quadContains(corners, p);
}

bool Canvas::isRootCanvas() const {
    // A canvas above counts even when disabled, so a nested canvas does not become a root when the
    // outer one is turned off.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

bool Canvas::drawnByCamera() const {
    if (renderMode != CanvasRenderMode::ScreenSpaceCamera) return false;
    Component* cam = worldCamera.get();
    if (!cam || cam->isDestroying()) return false;
    // A component that is not a Behaviour is judged by its object's active state alone.
    if (auto* b = dynamic_cast<Behaviour*>(cam)) return b->isActiveAndEnabled();
    return cam->gameObject().activeInHierarchy();
}

float Canvas::scaleFactor() const {
    if (renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
    return uiScaleFactor(Engine::current().service<UiScreen>().size(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::size() const {
    if (renderMode == CanvasRenderMode::WorldSpace) {
        if (const auto* rt = getComponent<RectTransform>()) return rt->sizeDelta;
        return referenceResolution;
    }
    return Engine::current().service<UiScreen>().size() / scaleFactor();
}

Vec2 Canvas::referenceToCanvas(Vec2 refPos) const {
    const UiScreen& screen = Engine::current().service<UiScreen>();
    const Vec2 px = screen.referenceToScreen(refPos);
    // scaleFactor() is 1 for world space, so the factor an overlay would have is worked out here
    // instead.
    const float s = renderMode == CanvasRenderMode::WorldSpace
                        ? uiScaleFactor(screen.size(), referenceResolution, matchWidthOrHeight)
                        : scaleFactor();
    // Canvas y grows upward: on a screen 1080 high at scale 1.5, pixel row 270 becomes (1080 -
    // 270) / 1.5 = 540.
    return {px.x / s, (float(screen.height()) - px.y) / s};
}

Vec2 Canvas::canvasToReference(Vec2 c) const {
    const UiScreen& screen = Engine::current().service<UiScreen>();
    const float s = renderMode == CanvasRenderMode::WorldSpace
                        ? uiScaleFactor(screen.size(), referenceResolution, matchWidthOrHeight)
                        : scaleFactor();
    // Undoes referenceToCanvas: 540 * 1.5 = 810, and 1080 - 810 gives row 270 again.
    return screen.screenToReference({c.x * s, float(screen.height()) - c.y * s});
}

std::vector<UiElement> Canvas::elements() const {
    std::vector<UiElement> out;
    // A nested canvas answers with nothing, since its graphics are listed by its root.
    if (!isActiveAndEnabled() || !isRootCanvas()) return out;
    Walk w;
    w.frame = uilayout::canvasFrame(*this);
    collect(gameObject(), w, true, out);
    return out;
}

std::vector<Canvas*> Canvas::shownCanvases() {
    std::vector<Canvas*> list;
    for (auto& r : Engine::current().service<CanvasRegistry>().canvases)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) list.push_back(c);
    struct Keyed {
        Canvas* c;
        int rank;
        std::vector<int> key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    // Hierarchy keys are built once per canvas here rather than in every comparison of the sort.
    for (Canvas* c : list) keyed.push_back({c, modeRank(*c), uilayout::hierarchyKey(c->gameObject())});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.c->sortingOrder != b.c->sortingOrder) return a.c->sortingOrder < b.c->sortingOrder;
        return a.key < b.key;
    });
    for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].c;
    return list;
}

void Canvas::onEnable() {
    auto& reg = Engine::current().service<CanvasRegistry>().canvases;
    // Entries whose canvas is gone are dropped on the way, so they do not pile up in the registry.
    std::erase_if(reg, [](const Ref<Canvas>& r) { return !r; });
    reg.emplace_back(this);
}

void Canvas::onDisable() {
    auto& reg = Engine::current().service<CanvasRegistry>().canvases;
    std::erase_if(reg, [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

void Canvas::reflect(TypeInfo<Canvas>& t) {
    t.field("renderMode", &Canvas::renderMode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

} // namespace engine
