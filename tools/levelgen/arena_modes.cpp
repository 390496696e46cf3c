#include "tools/levelgen/arena_modes.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/minimap.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "game/gameplay/main_script.hpp"
#include "game/modes/derbi_mode_lvl_manager.hpp"
#include "game/modes/freemode_manager.hpp"
#include "game/modes/parking_ui.hpp"
#include "tools/levelgen/gameplay_scene.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vocabulary.hpp"

namespace levelgen {

using namespace engine;

namespace {

Value ref(Object* o) { return Value(o); }

// A closed route of one point: the AI driver aims straight at it wherever code moves it.
WaypointContainer* oneRoute(const std::string& name, GameObject* parent) {
    GameObject* r = node(name, parent);
    auto* wc = r->addComponent<WaypointContainer>();
    wc->closedLoop = true;
    node("Target", r);
    return wc;
}

// The arena drawn flat into the mini-map: ground, walls, ramps, as seen from above.
void drawArena(const ArenaDesc& a, GameObject* mapObj, float side) {
    const float k = side / a.size;
    image(rect("Ground", mapObj, kCentre, Vec2(0), Vec2(side)), 0x2a3440, 0.9f);
    const float wall = std::max(3.0f, 2 * k);
    for (int i = 0; i < 4; ++i) {
        const bool alongX = i < 2;
        const float s = (i % 2) ? 1.0f : -1.0f;
        image(rect("Wall " + std::to_string(i), mapObj, kCentre, alongX ? Vec2(0, s * side / 2) : Vec2(s * side / 2, 0),
                   alongX ? Vec2(side, wall) : Vec2(wall, side)),
              i % 2 ? 0xffd21a : 0xe0284a);
    }
    int n = 0;
    for (const auto& r : a.ramps) {
        GameObject* g = rect("Ramp " + std::to_string(n++), mapObj, kCentre, Vec2(r.x * k, r.z * k), Vec2(r.width * k, r.length * k));
        g->transform().setLocalEulerAngles(Vec3(0, 0, -r.yaw));
        image(g, 0x8a9ab0, 0.9f);
    }
}

} // namespace

void rampSupports(GameObject* env, float x, float z, float yaw, float length, float height, float width, int index) {
    // Eight steps under the slab, each as high as the slab's underside where the step begins: the
    // gap left under the slab is never higher than an eighth of the ramp's height.
    constexpr int kSteps = 8;
    const Quat q = quatFromEuler(Vec3(0, yaw, 0));
    const float slab = 1.0f;
    for (int k = 1; k < kSteps; ++k) {
        const float top = height * float(k) / kSteps - slab * 0.5f;
        if (top <= 0.2f) continue;
        // The ramp rises along its forward (+Z after the yaw) from -length/2 to +length/2.
        const float along = (float(k) + 0.5f) / kSteps * length - length * 0.5f;
        const Vec3 centre = Vec3(x, top * 0.5f, z) + q * Vec3(0, 0, along);
        solid("RampBase " + std::to_string(index) + "." + std::to_string(k), env, centre, Vec3(0, yaw, 0),
              Vec3(width, top, length / kSteps), "Materials/Ramp");
    }
}

void equipDerbyCar(GameObject& root, int slot, float width, float length, float height) {
    // A contact volume a little larger than the body: the player touching it is a hit.
    GameObject* vol = GameObject::create("DerbyContact", &root.transform());
    vol->transform().setLocalPosition(Vec3(0, 0.1f, 0));
    auto* box = vol->addComponent<BoxCollider>();
    box->setIsTrigger(true);
    box->setSize(Vec3(width + 0.8f, 1.6f, length + 0.8f));
    // The bar over the roof: a small world-space canvas that turns to the camera.
    GameObject* barCanvas = GameObject::create("HealthBarCanvas", &root.transform());
    barCanvas->transform().setLocalPosition(Vec3(0, height + 1.0f, 0));
    auto& crt = RectTransform::of(*barCanvas);
    crt.sizeDelta = Vec2(2.8f, 0.4f);
    barCanvas->addComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    image(barCanvas, 0x000000, 0.75f);
    auto* fill = image(rect("EnemyHealthBar", barCanvas, kStretch, Vec2(0), Vec2(-0.1f, -0.1f)), 0xe0284a);
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    GameObject* fx = GameObject::create("Explosion", &root.transform());
    fx->setActive(false);
    ParticleSystem* ps = particles(fx, 0xff6a1a, 0, false);
    ps->burstCount = 80;
    ps->startSpeed = 9;
    ps->startSize = 0.9f;
    ps->startLifetime = 1.2f;
    attachItem(root, "derbyCar", {{"DerbiCollisionDetection", "AiIndex", Value(slot)},
                                  {"DerbiCollisionDetection", "EnemyHealthBar", ref(fill)},
                                  {"DerbiCollisionDetection", "HealthBarCanvas", ref(barCanvas)},
                                  {"DerbiCollisionDetection", "Explosion", ref(ps)}});
}

void buildModeHud(const ArenaDesc& a, game::MainScript& ms, GameObject* canvas) {
    GameObject* derby = ms.DerbiModeEnv.get();
    GameObject* free = ms.FreeModeEnv.get();
    if (!derby || !free || !ms.MiniMapCanvas) throw std::logic_error("the mode pieces need the arena and the mini-map panel");
    GameObject* ctrl = &ms.gameObject();
    (void)ctrl;

    // ---- derby: the opponents' hunting routes and the bot's ----
    if (auto* mgr = derby->getComponent<game::DerbiModeLvlManager>()) {
        GameObject* routes = node("HuntRoutes", derby);
        for (int i = 0; i < game::DerbiModeLvlManager::kSlots; ++i) mgr->HuntRoutes.push_back(oneRoute("Hunt " + std::to_string(i), routes));
        mgr->BotRoute = oneRoute("Waypoints", derby);
    }
    if (auto* fm = free->getComponent<game::FreemodeManager>()) fm->BotRoute = oneRoute("Waypoints", free);

    // ---- the mini-map: the arena from above, the player's arrow, the opponents' dots ----
    GameObject* mapObj = ms.MiniMapCanvas.get();
    const float side = 200.0f;
    // Top left, under the health and speed bars and the secret countdown: the right-hand side
    // belongs to the pedals and nitro.
    auto& mapRect = RectTransform::of(*mapObj);
    mapRect.anchorMin = mapRect.anchorMax = kTopLeft.min;
    mapRect.sizeDelta = Vec2(side + 12);
    mapObj->transform().setLocalPosition(Vec3(130, -355, 0));
    auto* map = mapObj->addComponent<MiniMap>();
    map->worldSize = a.size;
    map->worldCenter = Vec3(0);
    map->targetColor = rgb(0x2ae05a);
    map->markerSize = 12;
    map->targetMarkerSize = 16;
    drawArena(a, mapObj, side);
    label(mapObj, "Caption", "MAP", 22, kTop, Vec2(0, 16), Vec2(120, 28), TextAnchor::MiddleCenter, 0xffffff);
    // The player's bar reads as health.
    if (GameObject* ph = ms.PlayerHealth.get())
        label(ph, "Caption", "HEALTH", 26, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffffff);

    // ---- free mode: the ad break panel ----
    if (auto* fm = free->getComponent<game::FreemodeManager>()) {
        GameObject* p = rect("AdShowingPanel", canvas, kStretch, Vec2(0), Vec2(0), false);
        image(p, 0x000000, 0.75f, true);
        GameObject* box = rect("Box", p, kCentre, Vec2(0), Vec2(720, 440));
        image(box, kPanel, 0.96f);
        GameObject* band = rect("Title", box, {{0, 1}, {1, 1}}, Vec2(0, -44), Vec2(0, 88));
        image(band, kAccent);
        fm->Title = label(band, "Text", "Please wait", 48);
        GameObject* note = rect("AdText", box, kCentre, Vec2(0, 70), Vec2(640, 60));
        label(note, "Text", "A short ad is coming up", 32)->wrap = false;
        fm->showadstext_Obj = note;
        fm->ADTimeDisplayer_Text = label(box, "Countdown", "3", 120, kCentre, Vec2(0, -60), Vec2(240, 160), TextAnchor::MiddleCenter, 0xffd23a);
        GameObject* cont = button("ContinueButton", box, kBottom, Vec2(0, 80), Vec2(360, 110), 0x2ab84a, "CONTINUE", free, "FreemodeManager",
                                  "GameContinue");
        cont->setActive(false);
        fm->ContinueButton = cont;
        fm->AdShowingPanel = p;
    }

    // ---- parking: the bar of the bay's standstill ----
    if (GameObject* park = ms.CanvasObj.ParkingUI.get()) {
        Transform* bar = park->transform().find("LoadingBar");
        auto* ui = park->addComponent<game::ParkingUI>();
        if (bar) ui->LoadingBar = bar->gameObject().getComponent<Image>();
        label(park, "Caption", "PARKING...", 30, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffffff);
    }
}

} // namespace levelgen
