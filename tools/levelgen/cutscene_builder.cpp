// The introductions of the gameplay scene: one fly-over object per track level (found by name when
// the level starts), the five mode introductions, the shared title and overlay they show, and the
// behaviours of the skip button and the black layer. The shots themselves are made at run time, so
// each introduction is only an object, its camera and a few numbers.
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/gameplay/cutscene_behaviours.hpp"
#include "game/gameplay/main_script.hpp"
#include "tools/levelgen/gameplay_scene.hpp"
#include "tools/levelgen/scene_build.hpp"

namespace levelgen {

namespace {

// The name the start sequence looks the level's introduction up by; empty for level 2, whose
// introduction is the controller's own field.
std::string introName(int level) {
    if (level == 2) return "";
    if (level < 10) return "CutSceneLvl" + std::to_string(level <= 1 ? level : level + 1);
    if (level < 20) return "CutSceneLvl" + std::to_string(level + 1);
    if (level < 30) return "JungleModeLvl" + std::to_string(level);
    if (level < 40) return "StuntModeLvl" + std::to_string(level);
    return "ScifiModeLvl" + std::to_string(level);
}

engine::Camera* introCamera(GameObject* owner) {
    GameObject* g = node("Camera", owner);
    auto* cam = g->addComponent<engine::Camera>();
    cam->fieldOfView = 60;
    cam->farClipPlane = 3000;
    return cam;
}

} // namespace

void buildCutscenes(game::MainScript& ms, GameObject* world, GameObject* canvas) {
    GameObject* ctrl = &ms.gameObject();

    // The level's title, shown at the start of its fly-over.
    GameObject* titleBox = rect("LevelIntroTitle", canvas, kTop, Vec2(0, -96), Vec2(720, 92), false);
    image(titleBox, kPanel, 0.6f);
    Text* title = label(titleBox, "Text", "", 52, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kAccent);

    GameObject* levelIntros = node("LevelIntros", world);
    for (int level = 0; level < 50; ++level) {
        GameObject* o = level == 2 ? ms.CutScenelvl3.get() : node(introName(level), levelIntros, Vec3(0), false);
        if (!o) continue;
        auto* fly = o->addComponent<game::LevelFlyOver>();
        fly->level = level;
        fly->Cam = introCamera(o);
        fly->TitleBox = titleBox;
        fly->Title = title;
    }

    // The mode introductions share one overlay: letterbox bars, the mode's title, the tips and the
    // button that skips the introduction for a video.
    GameObject* overlay = rect("ModeIntro", canvas, kStretch, Vec2(0), Vec2(0), false);
    image(rect("BarTop", overlay, {{0, 1}, {1, 1}}, Vec2(0, -45), Vec2(0, 90)), 0x000000);
    image(rect("BarBottom", overlay, {{0, 0}, {1, 0}}, Vec2(0, 45), Vec2(0, 90)), 0x000000);
    Text* modeTitle = label(overlay, "Title", "", 110, kCentre, Vec2(0, 150), Vec2(1100, 140), TextAnchor::MiddleCenter, kAccent);
    Text* subtitle = label(overlay, "Subtitle", "", 44, kCentre, Vec2(0, 60), Vec2(1100, 60));
    GameObject* tipBox = rect("TipBox", overlay, kBottom, Vec2(-120, 150), Vec2(980, 72), false);
    image(tipBox, kPanel, 0.6f);
    Text* tip = label(tipBox, "Tip", "", 32, kStretch, Vec2(0), Vec2(-24, 0), TextAnchor::MiddleCenter, 0xffe27a);
    GameObject* skip = button("SkipIntro", overlay, kBottomRight, Vec2(-130, 150), Vec2(220, 100), 0xffb21a, "SKIP", ctrl,
                              "MainScript", "SkipModeCutScene");
    label(skip, "Video", "WATCH VIDEO", 22, {{0, 0}, {1, 0}}, Vec2(0, -18), Vec2(0, 26));

    Ref<GameObject>* modes[5] = {&ms.Mode0CutScene, &ms.Mode1CutScene, &ms.Mode2CutScene, &ms.Mode3CutScene, &ms.Mode4CutScene};
    for (int m = 0; m < 5; ++m) {
        GameObject* o = modes[m]->get();
        if (!o) continue;
        auto* intro = o->addComponent<game::ModeIntroduction>();
        intro->mode = m;
        intro->Cam = introCamera(o);
        intro->Overlay = overlay;
        intro->Title = modeTitle;
        intro->Subtitle = subtitle;
        intro->Tip = tip;
        intro->TipBox = tipBox;
    }

    if (ms.skipBtn) ms.skipBtn->addComponent<game::SkipBtnActivation>()->SkipBtn = ms.skipBtn->getComponent<Button>();
    if (ms.fadeLayer) ms.fadeLayer->addComponent<game::BlackLayerFade>();
}

} // namespace levelgen
