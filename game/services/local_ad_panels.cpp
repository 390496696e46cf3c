/*
 * Shows the ads the network reports as panels built once and then switched on and off. Every
 * lateUpdate asks AdNetwork for the current ad and the visible banners and makes the panels match,
 * so the network holds the state and the panels follow it. The close button tells the network to
 * end the ad; its panel goes when a later lateUpdate no longer finds it. A change of ad also moves
 * nextPromotion_ on, which picks the content of both full-screen ads and banners.
 */
#include "game/services/local_ad_panels.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

Ref<LocalAdPanels> LocalAdPanels::instance_;

namespace {

// Index of a full-screen format in the panel table; -1 for banners.
int slotOf(AdFormat f) {
    switch (f) {
    case AdFormat::Interstitial: return 0;
    case AdFormat::Rewarded: return 1;
    case AdFormat::RewardedInterstitial: return 2;
    case AdFormat::AppOpen: return 3;
    default: return -1;
    }
}

// The order must match slotOf(): build() fills panels_ from this table and lateUpdate() picks a
// panel by slot. If they disagreed, an ad would appear on the panel named and set up for another
// format.
constexpr AdFormat kFullScreen[4] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                                     AdFormat::AppOpen};

GameObject* child(GameObject& parent, const char* name) { return GameObject::create(name, &parent.transform()); }

// Stretches over the parent with the given insets (left, bottom, right, top) in canvas units.
RectTransform& stretch(GameObject& go, Vec4 insets = Vec4(0)) {
    RectTransform& rt = RectTransform::of(go);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    // The anchors sit on the parent's corners, so the size is given as a difference. Insets of 8
    // on a 320 by 50 banner give -16 both ways, which leaves 304 by 34.
    rt.sizeDelta = {-(insets.x + insets.z), -(insets.y + insets.w)};
    // Uneven insets move the centre by half their difference: 20 on the left and 10 on the right
    // shift it 5 to the right.
    rt.setAnchoredPosition({(insets.x - insets.z) * 0.5f, (insets.y - insets.w) * 0.5f});
    return rt;
}

// Anchored at a point of the parent (fractions, lower-left origin) with its own pivot there.
RectTransform& pin(GameObject& go, Vec2 anchor, Vec2 size, Vec2 offset = Vec2(0)) {
    RectTransform& rt = RectTransform::of(go);
    rt.anchorMin = rt.anchorMax = anchor;
    // With the pivot equal to the anchor, the object's own corner or edge meets the parent's. The
    // close button, pinned at {1, 1} with offset {-24, -20}, has its top right corner 24 left of
    // and 20 below that of the screen.
    rt.pivot = anchor;
    rt.sizeDelta = size;
    rt.setAnchoredPosition(offset);
    return rt;
}

Text* label(GameObject& go, int size, TextAnchor align, bool bold) {
    Text* t = go.addComponent<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->bold = bold;
    t->outline = bold;
    // Labels let taps through to what lies beneath them, such as the close button or the panel
    // background.
    t->raycastTarget = false;
    return t;
}

Vec2 anchorOf(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return {0.5f, 1.0f};
    case AdPosition::Bottom: return {0.5f, 0.0f};
    case AdPosition::TopLeft: return {0.0f, 1.0f};
    case AdPosition::TopRight: return {1.0f, 1.0f};
    case AdPosition::BottomLeft: return {0.0f, 0.0f};
    case AdPosition::BottomRight: return {1.0f, 0.0f};
    case AdPosition::Center: return {0.5f, 0.5f};
    }
    // Reached by a value outside the enum; it is then placed at the top centre.
    return {0.5f, 1.0f};
}

} // namespace

// The list is built on the first call and lives until the program ends, so references to its
// entries stay valid. It must not be empty, because callers take an index modulo its size.
const std::vector<LocalAdPanels::Promotion>& LocalAdPanels::promotions() {
    // One per world palette, so the ads look like the game they advertise.
    static const std::vector<Promotion> list = {
        {"Try the new Sci-Fi tracks!", "Neon ramps over a dark city: ten levels are waiting.",
         {0.05f, 0.04f, 0.13f}, {0.1f, 0.95f, 0.85f}},
        {"Enter the Derby arena!", "Smash the armed cars and be the last one driving.",
         {0.12f, 0.03f, 0.03f}, {0.92f, 0.16f, 0.1f}},
        {"Free mode is open!", "No clock, no rules: roam the arena and collect every gem.",
         {0.05f, 0.24f, 0.09f}, {0.55f, 0.9f, 0.2f}},
        {"Super cars have arrived!", "Pick one in the super garage and take it to the ramps.",
         {0.17f, 0.07f, 0.33f}, {0.85f, 0.5f, 1.0f}},
        {"Race a rival in PVP!", "Beat your opponent to the finish on twenty tracks.",
         {0.36f, 0.16f, 0.03f}, {1.0f, 0.62f, 0.1f}},
        {"Jump the mountain ramps!", "Steep climbs, long drops and the biggest jumps yet.",
         {0.2f, 0.17f, 0.1f}, {0.45f, 0.8f, 0.35f}},
    };
    return list;
}

const char* LocalAdPanels::panelName(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Rewarded: return "Rewarded";
    case AdFormat::RewardedInterstitial: return "RewardedInterstitial";
    case AdFormat::AppOpen: return "AppOpen";
    default: return nullptr;
    }
}

LocalAdPanels* LocalAdPanels::Instance() { return instance_.get(); }

void LocalAdPanels::awake() {
    // A second presenter removes itself without building panels, and onDestroy() leaves the
    // registered instance in place.
    if (instance_ && instance_.get() != this) {
        destroy(&gameObject());
        return;
    }
    instance_ = this;
    dontDestroyOnLoad(&gameObject());
    build();
}

void LocalAdPanels::onDestroy() {
    if (instance_.get() == this) instance_.reset();
}

void LocalAdPanels::build() {
    GameObject& root = gameObject();
    RectTransform::of(root);
    // A canvas already on the object is reused, so there is never a second one added beside it.
    Canvas* canvas = getComponent<Canvas>();
    if (!canvas) canvas = root.addComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    // The banners first: a full-screen ad is drawn over them (its close button sits where the top
    // banner is), as a real network presents it.
    banner_ = buildBanner("Banner");
    rectangle_ = buildBanner("Rectangle");
    for (int i = 0; i < 4; ++i) panels_[i] = buildFullScreen(panelName(kFullScreen[i]), isRewardedAd(kFullScreen[i]));
}

// Builds the panel hidden and without advertising text; fill() supplies words and colours when an
// ad begins. The returned Refs are what later code works through, so it needs no search by name.
LocalAdPanels::FullScreenPanel LocalAdPanels::buildFullScreen(const char* name, bool rewarded) {
    FullScreenPanel p;
    GameObject* panel = child(gameObject(), name);
    stretch(*panel);
    p.root = panel;
    p.background = panel->addComponent<Image>();   // catches every tap, so the game below sees none

    GameObject* badge = child(*panel, "Badge");
    pin(*badge, {0, 1}, {200, 50}, {24, -20});
    label(*badge, 26, TextAnchor::UpperLeft, true)->text = "AD";

    GameObject* title = child(*panel, "Title");
    pin(*title, {0.5f, 0.5f}, {1100, 110}, {0, 90});
    p.title = label(*title, 64, TextAnchor::MiddleCenter, true);

    GameObject* message = child(*panel, "Message");
    pin(*message, {0.5f, 0.5f}, {1000, 80}, {0, -20});
    p.message = label(*message, 32, TextAnchor::MiddleCenter, false);

    GameObject* countdown = child(*panel, "Countdown");
    pin(*countdown, {0.5f, 0}, {800, 70}, {0, 60});
    p.countdown = label(*countdown, 34, TextAnchor::MiddleCenter, true);
    // The countdown object exists on every full-screen panel, which keeps the object paths
    // uniform, but it is active just on the rewarded ones.
    countdown->setActive(rewarded);

    GameObject* close = child(*panel, "CloseButton");
    pin(*close, {1, 1}, {150, 84}, {-24, -20});
    p.closeImage = close->addComponent<Image>();
    Button* button = close->addComponent<Button>();
    // The click tests this Ref first, so it does nothing once the presenter is gone.
    Ref<LocalAdPanels> self(this);
    button->onClick.addListener([self] {
        if (self) self->CloseAd();
    });
    GameObject* closeLabel = child(*close, "Label");
    stretch(*closeLabel);
    Text* closeText = label(*closeLabel, 32, TextAnchor::MiddleCenter, true);
    closeText->text = "CLOSE";

    panel->setActive(false);
    return p;
}

// Serves both the strip and the medium rectangle. The size and the top position are only a start,
// as place() sets both from the ad unit before showing it.
LocalAdPanels::BannerPanel LocalAdPanels::buildBanner(const char* name) {
    BannerPanel p;
    GameObject* banner = child(gameObject(), name);
    pin(*banner, {0.5f, 1}, {320, 50});
    p.root = banner;
    p.background = banner->addComponent<Image>();
    GameObject* text = child(*banner, "Text");
    stretch(*text, Vec4(8));
    p.text = label(*text, 22, TextAnchor::MiddleCenter, true);
    banner->setActive(false);
    return p;
}

void LocalAdPanels::fill(FullScreenPanel& p, const Promotion& promo) {
    if (p.background) p.background->color = promo.background;
    if (p.closeImage) p.closeImage->color = promo.accent;
    if (p.title) {
        p.title->text = promo.title;
        p.title->color = promo.accent;
    }
    if (p.message) p.message->text = promo.message;
}

// Runs each frame for a visible banner, so size, position and text follow the unit and the
// promotion counter. After the first full-screen ad the counter is 1: that ad used entry 0, the
// next will use 1, and the banner takes 2, so it differs from both.
void LocalAdPanels::place(BannerPanel& p, const AdUnit& unit) {
    if (!p.root) return;
    // Used when there is no canvas to measure. The limits below keep a banner within the area: one
    // 728 wide on a canvas 640 wide becomes 640 wide.
    Vec2 area{1280, 720};
    if (Canvas* c = getComponent<Canvas>()) area = c->size();
    const AdSize size = unit.size();
    const Vec2 anchor = anchorOf(unit.position());
    pin(*p.root, anchor, {std::min(float(size.width), area.x), std::min(float(size.height), area.y)});
    // A banner advertises what the last full-screen ad did not.
    const Promotion& promo = promotions()[(nextPromotion_ + 1) % promotions().size()];
    if (p.background) p.background->color = promo.background;
    if (p.text) {
        p.text->text = "SKYRAMP: " + promo.title;
        p.text->color = promo.accent;
    }
    p.root->setActive(true);
}

// The first unit of each kind is shown and further ones are ignored, since there is one panel per
// kind. A kind with no visible unit has its panel hidden.
void LocalAdPanels::showBanners(const std::vector<AdUnit*>& visible) {
    const AdUnit* top = nullptr;
    const AdUnit* rect = nullptr;
    for (const AdUnit* u : visible) {
        if (u->format() == AdFormat::Banner && !top) top = u;
        if (u->format() == AdFormat::MediumRectangle && !rect) rect = u;
    }
    if (top) place(banner_, *top);
    else if (banner_.root) banner_.root->setActive(false);
    if (rect) place(rectangle_, *rect);
    else if (rectangle_.root) rectangle_.root->setActive(false);
}

void LocalAdPanels::lateUpdate() {
    AdNetwork* net = Engine::current().findService<AdNetwork>();
    AdUnit* current = net ? net->currentAd() : nullptr;
    // No network, no current ad and a banner format all give -1, which matches no panel and so
    // hides all four.
    const int slot = current ? slotOf(current->format()) : -1;
    // Content changes once per showing, not once per frame. The same unit shown again gets a new
    // promotion if a lateUpdate in between saw a different ad or none.
    if (current != shown_ && slot >= 0) {
        fill(panels_[slot], promotions()[nextPromotion_ % promotions().size()]);
        ++nextPromotion_;
    }
    // Stored even when null, which is how the end of an ad is noticed and the next showing counts
    // as new.
    shown_ = current;
    for (int i = 0; i < 4; ++i)
        if (panels_[i].root) panels_[i].root->setActive(i == slot);
    // A slot of 0 or more means an ad was found, so current and net are not null here.
    if (slot >= 0 && isRewardedAd(current->format()) && panels_[slot].countdown) {
        const double left = net->remainingCountdown();
        // Rounded up, so 4.2 seconds left reads "5 s" and "0 s" does not appear while time
        // remains.
        panels_[slot].countdown->text = net->currentRewardEarned()
                                            ? std::string("Reward earned!")
                                            : "Reward in " + std::to_string(int(std::ceil(left))) + " s";
    }
    // Without a network the empty list hides both banners.
    showBanners(net ? net->visibleBanners() : std::vector<AdUnit*>{});
}

void LocalAdPanels::CloseAd() {
    if (AdNetwork* net = Engine::current().findService<AdNetwork>()) net->closeCurrent();
}

void LocalAdPanels::reflect(TypeInfo<LocalAdPanels>& t) {
    t.method("CloseAd", &LocalAdPanels::CloseAd).staticProperty("Instance", &LocalAdPanels::Instance);
}

} // namespace game
