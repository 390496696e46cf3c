/*
 * Builds a showcase scene in code, in two halves: a lit, foggy 3D world and a canvas laid out over
 * it. Registration only stores a builder with the SceneManager; the builder runs when the scene is
 * loaded, world first and UI second, so registering has to come before loadScene. Small helpers
 * make the objects, panels and labels, and meshes and materials travel as shared pointers so that
 * many objects can use the same one. Once loaded, two behaviours keep the picture moving by the
 * engine's clock.
 */
#include "app/window/demo_scene.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace app {

using namespace engine;

namespace {

// Turns its object at a steady rate.
class DemoSpin final : public Behaviour {
public:
    // The default is one turn round y in 360 / 45 = 8 seconds; the spinning props set their own
    // rate.
    Vec3 degreesPerSecond{0, 45, 0};
    void update() override { transform().rotate(degreesPerSecond * Time::deltaTime()); }
};

// Flies its object round a circle (the trail's carrier).
class DemoOrbit final : public Behaviour {
public:
    Vec3 centre{0, 3, 8};
    float radius = 5, speed = 1.2f;
    void update() override {
        // The position is computed from the absolute time and not from the last position, so
        // uneven frames add up to no drift. At speed 1.2 a turn takes about 5.2 seconds, and the
        // doubled angle in y lifts and drops the path twice per turn, between 2.2 and 3.8.
        const float a = Time::time() * speed;
        transform().setPosition(centre + Vec3(std::cos(a) * radius, std::sin(a * 2.0f) * 0.8f, std::sin(a) * radius));
    }
};

// Each call makes a new material. Objects meant to share one must be given the same pointer, as
// the track pieces and pillars are.
std::shared_ptr<Material> lit(const Color& c, std::string name) {
    auto m = std::make_shared<Material>("Lit", std::move(name));
    m->setColor(c);
    return m;
}

GameObject* meshObject(Scene& scene, const std::string& name, std::shared_ptr<Mesh> mesh,
                       std::shared_ptr<Material> mat, const Vec3& pos, const Vec3& euler = Vec3(0)) {
    GameObject* go = GameObject::create(name, scene);
    go->transform().setPosition(pos);
    go->transform().setEulerAngles(euler);
    go->addComponent<MeshFilter>()->mesh = std::move(mesh);
    go->addComponent<MeshRenderer>()->setSharedMaterial(std::move(mat));
    return go;
}

// A rounded, bordered panel for nine-slicing: 64 × 64 with 20-pixel corners.
std::shared_ptr<Sprite> roundedSprite() {
    constexpr int n = 64, r = 20;
    auto tex = Texture::create(n, n, Color::clear(), "demo rounded");
    tex->wrap = TextureWrap::Clamp;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // (cx, cy) is the nearest point of the inner square from 20 to 44, so d is 0 inside
            // it, a straight distance beside it and a radius round the corners. Sampling at pixel
            // centres (+ 0.5) keeps the shape symmetric.
            const float cx = std::clamp(float(x) + 0.5f, float(r), float(n - r));
            const float cy = std::clamp(float(y) + 0.5f, float(r), float(n - r));
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Alpha falls from 1 to 0 over the last pixel before the radius, which smooths the
            // edge. At pixel (0, 32) d is 19.5 and alpha 0.5; at the corner (0, 0) d is about 27.6
            // and alpha 0.
            const float inside = std::clamp(float(r) - d, 0.0f, 1.0f);
            // A lighter top half and a darker rim: a chunky button.
            const float shade = (d > float(r) - 5.0f ? 0.75f : 1.0f) * (y > n / 2 ? 1.0f : 0.92f);
            tex->setPixel(x, y, Color(shade, shade, shade, inside));
        }
    auto s = std::make_shared<Sprite>();
    s->texture = tex;
    s->rect = {Vec2(0), Vec2(n)};
    // The same 20 pixels on all four sides, matching the corner radius: the corners keep their
    // shape and only the 24 pixels between them stretch. Changing r changes both together.
    s->border = Vec4(float(r));
    return s;
}

RectTransform& place(GameObject& go, Vec2 topLeft, Vec2 size) {
    // Anchored to the top-left corner of the canvas; pivot at the element's top-left.
    RectTransform& rt = RectTransform::of(go);
    // With both anchors on one point the parent adds nothing to the size, so sizeDelta is the
    // element's whole size.
    rt.anchorMin = rt.anchorMax = Vec2(0, 1);
    rt.pivot = Vec2(0, 1);
    rt.sizeDelta = size;
    // Callers count y downwards from the top, anchored positions count it upwards, hence the sign:
    // a top of 30 becomes -30.
    rt.setAnchoredPosition(Vec2(topLeft.x, -topLeft.y));
    return rt;
}

Text& label(GameObject& parent, const std::string& name, const std::string& text, int size, TextAnchor align,
            const Color& color, bool outline) {
    GameObject* go = GameObject::create(name, &parent.transform());
    RectTransform& rt = RectTransform::of(*go);
    // Anchors at opposite corners and a zero sizeDelta make the text area exactly the parent's, so
    // the alignment works within the whole panel.
    rt.anchorMin = Vec2(0);
    rt.anchorMax = Vec2(1);
    rt.sizeDelta = Vec2(0);
    auto* t = go->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    t->bold = true;
    t->outline = outline;
    t->outlineWidth = 3;
    // The label covers its parent completely; as a raycast target it would sit in front of the
    // button it names.
    t->raycastTarget = false;
    return *t;
}

void build3d(Scene& scene, int objects, bool cubesOnly) {
    auto sky = std::make_shared<Material>("Sky/Gradient", "demo sky");
    sky->setColor("_TopColor", Color(0.16f, 0.36f, 0.78f));
    sky->setColor("_HorizonColor", Color(0.78f, 0.87f, 0.96f));
    sky->setColor("_BottomColor", Color(0.42f, 0.45f, 0.4f));
    RenderSettings::setSkybox(sky);
    RenderSettings::setAmbientLight(Color(0.55f, 0.6f, 0.7f));
    RenderSettings::setAmbientIntensity(0.8f);
    RenderSettings::setFog(true);
    RenderSettings::setFogMode(FogMode::Linear);
    // The same colour as the sky's horizon, so distant ground fades into the sky. The ground's far
    // edge at z = 260 is 276 units from the camera, beyond the fog's end at 220, and so does not
    // show as a line.
    RenderSettings::setFogColor(Color(0.78f, 0.87f, 0.96f));
    RenderSettings::setFogStartDistance(60);
    RenderSettings::setFogEndDistance(220);

    GameObject* cam = GameObject::create("Main Camera", scene);
    cam->setTag("MainCamera");
    cam->transform().setPosition(Vec3(0, 7, -16));
    cam->transform().lookAt(Vec3(0, 1.5f, 10));
    auto* c = cam->addComponent<Camera>();
    c->fieldOfView = 60;
    c->farClipPlane = 400;

    GameObject* sun = GameObject::create("Sun", scene);
    sun->transform().setEulerAngles(Vec3(50, -35, 0));
    auto* l = sun->addComponent<Light>();
    l->intensity = 1.1f;
    l->color = Color(1, 0.96f, 0.88f);

    auto ground = lit(Color::white(), "demo ground");
    ground->setMainTexture(Texture::checker(64, 64, 8, Color(0.32f, 0.6f, 0.3f), Color(0.28f, 0.54f, 0.27f)));
    ground->setMainTextureScale(Vec2(20, 20));
    meshObject(scene, "Ground", Mesh::plane(400, 400, 1), ground, Vec3(0, 0, 60));

    // An elevated track with a ramp at its end.
    auto road = lit(Color(0.42f, 0.44f, 0.5f), "demo road");
    road->setMainTexture(Texture::stripes(64, 64, 8, Color(0.95f, 0.95f, 0.95f), Color(0.8f, 0.8f, 0.82f), false));
    // Boxes 10 long at steps of 10 join into one slab from z = -5 to 55. Its top is at 2 + 0.3 =
    // 2.3, which is where the crate's underside rests (3.4 - 1.1).
    for (int i = 0; i < 6; ++i)
        meshObject(scene, "Track" + std::to_string(i), Mesh::box(Vec3(6, 0.6f, 10)), road, Vec3(0, 2, float(i) * 10));
    meshObject(scene, "Ramp", Mesh::wedge(Vec3(6, 3, 8)), lit(Color(0.95f, 0.55f, 0.12f), "demo ramp"), Vec3(0, 3.8f, 63));
    for (int i = 0; i < 6; ++i)
        meshObject(scene, "Pillar" + std::to_string(i), Mesh::cylinder(0.6f, 2, 16), road, Vec3(0, 1, float(i) * 10));

    // A lit crate in the middle of the view and a glowing start light beside it.
    meshObject(scene, "Crate", Mesh::box(Vec3(2.2f)), lit(Color(0.85f, 0.2f, 0.2f), "demo crate"), Vec3(0, 3.4f, 4),
               Vec3(0, 30, 0))
        ->addComponent<DemoSpin>();
    // The base colour is nearly black so that the green comes from the emission and not from the
    // sun's light.
    auto glow = lit(Color(0.1f, 0.1f, 0.1f), "demo glow");
    glow->setColor("_EmissionColor", Color(0.1f, 1.0f, 0.3f));
    glow->enableKeyword("_EMISSION");
    meshObject(scene, "StartLight", Mesh::sphere(0.7f, 20, 12), glow, Vec3(-4, 4, 2));

    // Extra load: rows of shapes on the ground ahead, a few materials shared among them.
    const std::shared_ptr<Mesh> box = Mesh::box(Vec3(1.2f));
    // With cubesOnly all three slots hold the same box, so the loop below needs no special case
    // and every prop shares one mesh.
    const std::shared_ptr<Mesh> shapes[3] = {box, cubesOnly ? box : Mesh::cylinder(0.6f, 1.4f, 12),
                                             cubesOnly ? box : Mesh::sphere(0.7f, 12, 8)};
    const std::shared_ptr<Material> colours[4] = {lit(Color(0.9f, 0.8f, 0.2f), "demo yellow"),
                                                  lit(Color(0.2f, 0.5f, 0.9f), "demo blue"),
                                                  lit(Color(0.8f, 0.3f, 0.7f), "demo violet"),
                                                  lit(Color(0.9f, 0.9f, 0.9f), "demo white")};
    const int perRow = 25;
    // At the limit of 20000 objects there are 800 rows reaching z = 2405, far past the camera's
    // far plane of 400, so high counts mostly add objects that are out of view.
    for (int i = 0; i < objects; ++i) {
        // Prop 27 is in row 1, column 2, at x = (2 - 12) * 2.6 = -26 and z = 11. Its shape is 27 %
        // 3 = 0, the box, and its colour 9 % 4 = 1, blue; the pairs of shape and colour repeat
        // after 12 props.
        const int row = i / perRow, col = i % perRow;
        const Vec3 pos(float(col - perRow / 2) * 2.6f, 0.8f, 8.0f + float(row) * 3.0f);
        GameObject* go = meshObject(scene, "Prop" + std::to_string(i), shapes[i % 3], colours[(i / 3) % 4], pos);
        // Every fifth prop turns, at 60 to 120 degrees per second: prop 5 gets 60 + 5 * 10 = 110.
        if (i % 5 == 0) go->addComponent<DemoSpin>()->degreesPerSecond = Vec3(0, 60.0f + float(i % 7) * 10.0f, 0);
    }

    // Sparks at the ramp's lip and a trail behind a flying marker.
    GameObject* sparks = GameObject::create("Sparks", scene);
    sparks->transform().setPosition(Vec3(3.5f, 4.5f, 6));
    sparks->transform().setEulerAngles(Vec3(-70, 0, 0));
    // Inactive while the fields are set, so the particle system first becomes active with its
    // complete configuration.
    sparks->setActive(false);
    auto* ps = sparks->addComponent<ParticleSystem>();
    ps->startColor = Color(1, 0.7f, 0.2f, 1);
    ps->startSize = 0.5f;
    ps->startSpeed = 4;
    ps->startLifetime = 1.2f;
    // With a lifetime of 1.2 seconds this keeps about 40 * 1.2 = 48 particles alive.
    ps->emissionRate = 40;
    ps->gravityModifier = 0.4f;
    ps->shapeAngle = 30;
    sparks->setActive(true);

    // The start (5, 3, 8) is DemoOrbit's own point at angle 0: its centre plus the radius along x.
    GameObject* flyer = meshObject(scene, "Flyer", Mesh::box(Vec3(0.6f)), lit(Color(0.2f, 0.9f, 1.0f), "demo flyer"),
                                   Vec3(5, 3, 8));
    flyer->addComponent<DemoOrbit>();
    auto* trail = flyer->addComponent<TrailRenderer>();
    // The flyer covers about 5 * 1.2 = 6 units a second round its circle, so the trail is roughly
    // 7 units long, a little under a quarter turn.
    trail->time = 1.2f;
    trail->startWidth = 0.6f;
    trail->endWidth = 0.0f;
    trail->startColor = Color(0.3f, 0.95f, 1.0f, 0.9f);
    trail->endColor = Color(0.3f, 0.95f, 1.0f, 0.0f);
}

void buildUi(Scene& scene) {
    GameObject* canvasGo = GameObject::create("Canvas", scene);
    // The result is dropped on purpose: the call gives the canvas object its RectTransform before
    // any child is attached to it.
    RectTransform::of(*canvasGo);
    auto* canvas = canvasGo->addComponent<Canvas>();
    // All positions and sizes below are in these units, whatever the window's size.
    canvas->referenceResolution = Vec2(1280, 720);
    canvas->matchWidthOrHeight = 0.5f;

    using L = DemoLayout;
    // The title straight on the sky: light letters with a dark outline.
    GameObject* title = GameObject::create("Title", &canvasGo->transform());
    place(*title, Vec2(L::titleX, L::titleY), Vec2(L::titleW, L::titleH));
    label(*title, "Label", "SKYRAMP", 80, TextAnchor::MiddleCenter, Color(1, 0.85f, 0.25f), true);

    GameObject* cash = GameObject::create("Cash", &canvasGo->transform());
    place(*cash, Vec2(1000, 20), Vec2(260, 60));
    label(*cash, "Label", "1 250 $", 40, TextAnchor::MiddleRight, Color::white(), true);

    auto rounded = roundedSprite();
    GameObject* play = GameObject::create("PlayButton", &canvasGo->transform());
    place(*play, Vec2(L::buttonX, L::buttonY), Vec2(L::buttonW, L::buttonH));
    auto* img = play->addComponent<Image>();
    img->sprite = rounded;
    img->type = ImageType::Sliced;
    img->color = Color(1.0f, 0.93f, 0.75f);
    play->addComponent<Button>();
    label(*play, "Label", "PLAY", 56, TextAnchor::MiddleCenter, Color(0.1f, 0.08f, 0.05f), false);

    // The nitro gauge: a radial fill over a dim disc, and a health bar filling from the left.
    GameObject* gaugeBack = GameObject::create("NitroBack", &canvasGo->transform());
    place(*gaugeBack, Vec2(1110, 540), Vec2(140, 140));
    gaugeBack->addComponent<Image>()->color = Color(0, 0, 0, 0.35f);
    GameObject* gauge = GameObject::create("NitroFill", &gaugeBack->transform());
    RectTransform& grt = RectTransform::of(*gauge);
    grt.anchorMin = Vec2(0);
    grt.anchorMax = Vec2(1);
    // On stretched anchors a negative sizeDelta is an inset: 8 units on each side, leaving 124 of
    // 140.
    grt.sizeDelta = Vec2(-16);
    auto* g = gauge->addComponent<Image>();
    g->color = Color(0.2f, 0.8f, 1.0f);
    g->type = ImageType::Filled;
    g->fillMethod = FillMethod::Radial360;
    g->fillOrigin = 2;
    g->setFillAmount(0.65f);
    g->raycastTarget = false;

    GameObject* bar = GameObject::create("HealthBar", &canvasGo->transform());
    place(*bar, Vec2(30, 30), Vec2(260, 28));
    bar->addComponent<Image>()->color = Color(0, 0, 0, 0.45f);
    GameObject* fill = GameObject::create("Fill", &bar->transform());
    RectTransform& frt = RectTransform::of(*fill);
    frt.anchorMin = Vec2(0);
    frt.anchorMax = Vec2(1);
    frt.sizeDelta = Vec2(-6);
    auto* f = fill->addComponent<Image>();
    f->color = Color(0.3f, 0.9f, 0.35f);
    f->type = ImageType::Filled;
    f->fillMethod = FillMethod::Horizontal;
    f->setFillAmount(0.7f);

    // A volume slider: track, fill and handle.
    GameObject* sliderGo = GameObject::create("Volume", &canvasGo->transform());
    place(*sliderGo, Vec2(30, 640), Vec2(300, 40));
    sliderGo->addComponent<Image>()->color = Color(0.1f, 0.1f, 0.15f, 0.7f);
    GameObject* sfill = GameObject::create("Fill", &sliderGo->transform());
    RectTransform& sfrt = RectTransform::of(*sfill);   // the slider moves the right edge
    sfrt.anchorMin = Vec2(0);
    // Both anchors start on the left edge, so the fill has no width until the slider sets it.
    sfrt.anchorMax = Vec2(0, 1);
    sfrt.sizeDelta = Vec2(0);
    auto* sfImg = sfill->addComponent<Image>();
    sfImg->color = Color(1.0f, 0.6f, 0.1f);
    sfImg->raycastTarget = false;
    GameObject* handle = GameObject::create("Handle", &sliderGo->transform());
    RectTransform& hrt = RectTransform::of(*handle);
    hrt.anchorMin = Vec2(0, 0.5f);
    hrt.anchorMax = Vec2(0, 0.5f);
    hrt.sizeDelta = Vec2(36, 52);
    auto* hImg = handle->addComponent<Image>();
    hImg->sprite = rounded;
    hImg->type = ImageType::Sliced;
    auto* slider = sliderGo->addComponent<Slider>();
    slider->fillRect = &RectTransform::of(*sfill);
    slider->handleRect = &hrt;
    // Comes after both rects are assigned, so the slider has them when its value is set; no change
    // callback is raised for this initial value.
    slider->setValueWithoutNotify(0.6f);
}

} // namespace

void registerDemoScene(int objects, bool cubesOnly) {
    // A negative count becomes 0, which leaves the scene without extra props.
    objects = std::clamp(objects, 0, 20000);
    // Captured by value, because the builder runs after this function has returned.
    SceneManager::registerScene(kDemoScene, [objects, cubesOnly](Scene& scene) {
        build3d(scene, objects, cubesOnly);
        buildUi(scene);
    });
}

} // namespace app
