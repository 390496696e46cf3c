/*
 * Fills a scene with a camera, a canvas holding two player cards, the "VS" badge and a next
 * button, and a host object whose PVPModeLoading component is pointed at those widgets. The
 * widgets are created before the wiring at the end, which needs their pointers. The host comes
 * before the button, because the button names it as the target of its click.
 */
#include "tools/levelgen/vs_screen_scene.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/modes/pvp_mode_loading.hpp"
#include "tools/levelgen/catalogue.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace levelgen {

using namespace engine;

namespace {

constexpr unsigned kGold = 0xffc21a;

// A card: a framed avatar over a name plate.
struct Card {
    // Plain pointers to the two parts that the loading component is wired to; the card does not
    // own them.
    Image* avatar;
    Text* name;
};
Card card(GameObject* parent, const std::string& name, Vec2 pos, unsigned frame, const std::string& sprite, const std::string& text) {
    GameObject* c = rect(name, parent, kCentre, pos, Vec2(340, 420));
    image(c, frame, 1);
    // The size is relative to the stretched parent: 340 x 420 less 16 each way gives 324 x 404,
    // which leaves the frame colour showing as a border 8 units wide.
    image(rect("Inner", c, kStretch, Vec2(0), Vec2(-16, -16)), 0x10203a, 0.97f);
    GameObject* av = rect("Avatar", c, kTop, Vec2(0, -150), Vec2(250, 250));
    auto* im = image(av, 0xffffff);
    im->sprite = asset<Sprite>(sprite);
    im->preserveAspect = true;
    GameObject* plate = rect("Plate", c, kBottom, Vec2(0, 60), Vec2(300, 76));
    image(plate, frame, 0.9f);
    Text* t = label(plate, "Name", text, 46);
    // Keeps a long name on one line of the plate.
    t->wrap = false;
    return {im, t};
}

} // namespace

void buildVsScreenScene(const Catalogue&, Scene& into) {
    GameObject* camObj = GameObject::create("Main Camera", into);
    camObj->setTag("MainCamera");
    auto* cam = camObj->addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.04f, 0.07f, 0.14f, 1);
    camObj->addComponent<AudioSource>()->playOnAwake = false;

    GameObject* canvas = GameObject::create("Canvas", into);
    RectTransform::of(*canvas);
    auto* cv = canvas->addComponent<Canvas>();
    cv->referenceResolution = Vec2(1280, 720);
    // Scaling follows the height alone, so the 720 units fill the screen from top to bottom and a
    // wider screen only adds room at the sides.
    cv->matchWidthOrHeight = 1.0f;
    // Two halves in the sides' colours, meeting under the "VS".
    image(rect("Left", canvas, {{0, 0}, {0.5f, 1}}, Vec2(0), Vec2(0)), 0x123a6a);
    image(rect("Right", canvas, {{0.5f, 0}, {1, 1}}, Vec2(0), Vec2(0)), 0x6a1a2a);
    // Anchored along the top edge: 110 high and centred 55 below it, so it covers the top 110
    // units.
    GameObject* band = rect("Band", canvas, {{0, 1}, {1, 1}}, Vec2(0, -55), Vec2(0, 110));
    image(band, 0x000000, 0.45f);
    label(band, "Title", "RACE OPPONENT", 56, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold)->wrap = false;

    // The cards are 340 wide and centred at -330 and 330, so they end at -160 and 160. The badge,
    // 190 wide, reaches from -95 to 95 and fits between them.
    const Card player = card(canvas, "PlayerCard", Vec2(-330, 0), 0x1a8cff, "Sprites/Player", "YOU");
    const Card opponent = card(canvas, "OpponentCard", Vec2(330, 0), 0xe0284a, "Sprites/Avatar0", "...");

    GameObject* vs = rect("VsImage", canvas, kCentre, Vec2(0, 0), Vec2(190, 190), false);
    image(vs, kGold);
    label(vs, "Text", "VS", 110, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0x10203a)->wrap = false;

    GameObject* host = GameObject::create("PVPModeLoading", into);
    auto* pvp = host->addComponent<game::PVPModeLoading>();
    // The click is bound by text, so renaming the component or its BtnNext method means changing
    // these strings as well.
    GameObject* next = button("NextButton", canvas, kBottom, Vec2(0, 72), Vec2(300, 100), 0x2ab84a, "NEXT", host, "PVPModeLoading",
                              "BtnNext");
    // Starts hidden; the component receives the pointer below.
    next->setActive(false);
    // Loads Avatar0 to Avatar3 in index order; a further sprite needs a higher bound here.
    for (int i = 0; i < 4; ++i) pvp->AvatarSprites.push_back(asset<Sprite>("Sprites/Avatar" + std::to_string(i)));
    pvp->OpponentAvatarImage = opponent.avatar;
    pvp->OpponentName = opponent.name;
    pvp->PlayerAvatarImage = player.avatar;
    pvp->PlayerName = player.name;
    pvp->VsImage = vs;
    pvp->NextButton = next;
    pvp->PlayerSelectionSound = sound(host, "SelectionSound", "Audio/click");
}

} // namespace levelgen
