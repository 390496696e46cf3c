// The GLES renderer on a real context (SDL's offscreen driver, ES 3.0 pinned): small scenes whose
// pictures are read back and checked pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/window/game_window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/device.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/mesh_shapes.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/world_look.hpp"
#include "engine/platform/settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"

using namespace engine;

// This process opens GL contexts itself. Walking the software driver's dynamic thread-local blocks
// can crash the leak checker's tracer at exit (it reads a bogus block address), so thread-local
// storage is left unscanned here (the suppressions in window_test_support.cpp cover what then looks
// leaked).
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace {

constexpr int W = 320, H = 180;

struct Rgb {
    int r, g, b;
};

class GlScene : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        engine = std::make_unique<Engine>();
        app::WindowConfig cfg;
        cfg.width = W;
        cfg.height = H;
        cfg.vsync = false;
        std::string err;
        if (!window.open(cfg, err)) GTEST_SKIP() << "no GL context here: " << err;
        ASSERT_TRUE(renderer.init(err)) << err;
        engine->service<UiScreen>().setSize(W, H);
        RenderSettings::setAmbientIntensity(0);
    }

    // A camera at `pos` looking at `target`, clearing to black.
    Camera* camera(Vec3 pos = Vec3(0, 0, -5), Vec3 target = Vec3(0)) {
        auto* go = GameObject::create("Camera");
        go->setTag("MainCamera");
        go->transform().setPosition(pos);
        go->transform().lookAt(target);
        auto* c = go->addComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color::black();
        return c;
    }
    // A sun shining along +Z (onto faces that look at a camera on -Z).
    Light* sun(float intensity = 1.0f) {
        auto* l = GameObject::create("Sun")->addComponent<Light>();
        l->intensity = intensity;
        return l;
    }
    // Matte: the colour shows as it is, without the sun's highlight.
    static std::shared_ptr<Material> lit(Color c) {
        auto m = std::make_shared<Material>("Lit");
        m->setColor(c);
        m->setFloat("_Glossiness", 0.0f);
        return m;
    }
    GameObject* box(std::shared_ptr<Material> m, Vec3 pos = Vec3(0), Vec3 size = Vec3(2)) {
        auto* go = GameObject::create("Box");
        go->transform().setPosition(pos);
        go->addComponent<MeshFilter>()->mesh = Mesh::box(size);
        go->addComponent<MeshRenderer>()->setSharedMaterial(std::move(m));
        return go;
    }
    RgbaImage frame(int renderW = W, int renderH = H) {
        engine->step(1.0f / 60);
        renderer.render(W, H, renderW, renderH);
        RgbaImage img;
        EXPECT_TRUE(renderer.readPixels(img));
        return img;
    }
    static Rgb at(const RgbaImage& img, int x, int y) {
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<Engine> engine;
    app::GameWindow window;
    GlesRenderer renderer;
};

} // namespace

TEST_F(GlScene, ContextIsOpenGlEs30) {
    EXPECT_TRUE(renderer.isEs());
    EXPECT_NE(renderer.describe().find("OpenGL ES 3.0"), std::string::npos) << renderer.describe();
}

TEST_F(GlScene, ALitBoxInFrontFillsTheMiddle) {
    camera();
    sun();
    box(lit(Color(1, 0, 0)));
    const RgbaImage img = frame();
    ASSERT_EQ(img.width, W);
    const Rgb c = at(img, W / 2, H / 2);
    EXPECT_GT(c.r, 200);   // the face toward the camera, in full sun
    EXPECT_LT(c.g, 20);
    EXPECT_LT(c.b, 20);
    const Rgb corner = at(img, 2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
}

TEST_F(GlScene, FacesTurnedAwayAreNotDrawnButMirroredObjectsAre) {
    camera();
    // Inside a big box the camera sees only back faces: nothing is drawn.
    box(lit(Color(0, 1, 0)), Vec3(0), Vec3(40));
    Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_EQ(c.r + c.g + c.b, 0);
    destroyImmediate(GameObject::find("Box"));
    sun();
    GameObject* mirrored = box(lit(Color(0, 1, 0)));
    mirrored->transform().setLocalScale(Vec3(-1, 1, 1));
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.g, 200);
}

// A camera with a target texture draws into it and not onto the screen; the screen's camera goes on
// drawing what its mask lets through. The target is smaller and of another shape than the window, and
// the box sits in the upper part of the view, so a wrong viewport or flipped rows show too.
TEST_F(GlScene, ACameraWithATargetTextureDrawsIntoItAndNotOntoTheScreen) {
    constexpr int kBoxLayer = 8;
    Camera* screen = camera();
    screen->backgroundColor = Color(0, 0, 1);
    screen->cullingMask = ~(1 << kBoxLayer);
    sun();
    box(lit(Color(1, 0, 0)), Vec3(0, 0.8f, 0), Vec3(1))->setLayer(kBoxLayer);

    auto* go = GameObject::create("TargetCamera");
    go->transform().setPosition(Vec3(0, 0, -5));
    go->transform().lookAt(Vec3(0));
    auto* target = go->addComponent<Camera>();
    target->clearFlags = CameraClearFlags::SolidColor;
    target->backgroundColor = Color(0, 1, 0);
    target->cullingMask = 1 << kBoxLayer | 1;   // the sun is on the default layer
    constexpr int TW = 64, TH = 48;
    auto rt = RenderTexture::create(TW, TH, "Target");
    ASSERT_TRUE(rt);
    target->targetTexture = rt;
    const uint64_t before = rt->version();

    const RgbaImage img = frame();
    EXPECT_GT(rt->version(), before);
    const Texture& pic = rt->colorBuffer();
    ASSERT_EQ(pic.width(), TW);
    ASSERT_EQ(pic.height(), TH);
    auto red = [](const Color& c) { return c.r > 0.7f && c.g < 0.1f && c.b < 0.1f; };
    auto green = [](const Color& c) { return c.g > 0.9f && c.r < 0.1f && c.b < 0.1f; };
    int redTop = 0, redBottom = 0, greenCount = 0;
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x) {
            const Color c = pic.getPixel(x, y);
            if (red(c)) (y >= TH / 2 ? redTop : redBottom)++;
            greenCount += green(c);
        }
    EXPECT_GT(redTop, 40) << "the box should show in the upper half of the target (row 0 is the bottom)";
    EXPECT_EQ(redBottom, 0);
    EXPECT_GT(greenCount, TW * TH / 2);
    // Its whole area is drawn: all four corners are the target's clear colour.
    for (auto [x, y] : {std::pair{0, 0}, {TW - 1, 0}, {0, TH - 1}, {TW - 1, TH - 1}})
        EXPECT_TRUE(green(pic.getPixel(x, y))) << x << "," << y;

    ASSERT_EQ(img.width, W);
    int blue = 0, redOnScreen = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = at(img, x, y);
            blue += c.b > 240 && c.r < 15 && c.g < 15;
            redOnScreen += c.r > 100;
        }
    EXPECT_EQ(blue, W * H);
    EXPECT_EQ(redOnScreen, 0);

    // Without its target the same camera draws onto the screen, over the blue (it draws after it).
    target->targetTexture = nullptr;
    target->depth = 1;
    const uint64_t drawn = rt->version();
    const RgbaImage direct = frame();
    EXPECT_EQ(rt->version(), drawn);
    EXPECT_GT(at(direct, W / 2, H / 2 - 25).r, 200);
    EXPECT_GT(at(direct, 2, 2).g, 240);
}

TEST_F(GlScene, EmissionShowsOnlyWithItsKeyword) {
    camera();
    auto m = lit(Color::black());
    m->setColor("_EmissionColor", Color(0, 1, 0));
    box(m);
    Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_EQ(c.g, 0);
    m->enableKeyword("_EMISSION");
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.g, 240);
    EXPECT_LT(c.r, 10);
}

TEST_F(GlScene, AmbientLightsTheShadedSide) {
    camera();
    RenderSettings::setAmbientLight(Color(1, 1, 1));
    RenderSettings::setAmbientIntensity(0.5f);
    box(lit(Color(1, 1, 1)));   // no sun: ambient only
    const Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_NEAR(c.r, 128, 6);
}

TEST_F(GlScene, FogHidesWhatIsFar) {
    camera();
    sun();
    RenderSettings::setFog(true);
    RenderSettings::setFogMode(FogMode::Linear);
    RenderSettings::setFogColor(Color(0, 0, 1));
    RenderSettings::setFogStartDistance(1);
    RenderSettings::setFogEndDistance(3);
    box(lit(Color(1, 0, 0)));   // its face is 4 m away, beyond the fog's end
    const Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_LT(c.r, 10);
    EXPECT_GT(c.b, 245);
}

TEST_F(GlScene, GradientSkyFillsWhatIsEmpty) {
    auto* cam = camera(Vec3(0), Vec3(0, 0, 1));
    cam->clearFlags = CameraClearFlags::Skybox;
    auto sky = std::make_shared<Material>("Sky/Gradient");
    sky->setColor("_TopColor", Color(0, 0, 1));
    sky->setColor("_HorizonColor", Color(0, 1, 0));
    sky->setColor("_BottomColor", Color(1, 0, 0));
    RenderSettings::setSkybox(sky);
    RgbaImage img = frame();
    Rgb c = at(img, W / 2, H / 2);   // the horizon
    EXPECT_GT(c.g, 200);
    cam->transform().lookAt(Vec3(0, 1, 0.001f));   // straight up
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.b, 200);
    EXPECT_LT(c.g, 60);
    // An object in front covers the sky.
    cam->transform().lookAt(Vec3(0, 0, 1));
    sun();
    box(lit(Color(1, 1, 1)), Vec3(0, 0, 5));
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.r, 200);
    EXPECT_GT(c.b, 200);
}

TEST_F(GlScene, TexturesKeepTheirRowsTheRightWayUp) {
    camera();
    auto m = std::make_shared<Material>("Unlit");
    // Two rows: red at the bottom (row 0), blue at the top.
    auto t = Texture::create(2, 2, Color(0, 0, 1));
    t->filter = engine::TextureFilter::Point;
    t->setPixel(0, 0, Color(1, 0, 0));
    t->setPixel(1, 0, Color(1, 0, 0));
    m->setMainTexture(t);
    auto* quad = GameObject::create("Quad");
    // A plane facing the camera: +Y of the plane turned toward -Z.
    quad->transform().setEulerAngles(Vec3(-90, 0, 0));
    quad->addComponent<MeshFilter>()->mesh = Mesh::plane(3, 3, 1);
    quad->addComponent<MeshRenderer>()->setSharedMaterial(m);
    const RgbaImage img = frame();
    const Rgb low = at(img, W / 2, H / 2 + 20), high = at(img, W / 2, H / 2 - 20);
    EXPECT_GT(low.r, 200);
    EXPECT_LT(low.b, 50);
    EXPECT_GT(high.b, 200);
    EXPECT_LT(high.r, 50);
}

TEST_F(GlScene, DetailAndEmissionMapsModulateUnderTheirMasks) {
    camera();
    sun();
    struct Case {
        float detail;       // grey of the detail albedo (doubled by the shader)
        float mask;         // alpha of the detail mask
        float emissionMap;  // grey of the emission map (the emission colour is red)
        int expectR, expectG;
    };
    // White in full sun is 255; a detail of 0.25 under a full mask halves it; the emission adds red
    // (light adds up in linear terms: half a white and an emission of 0.5 make 0.707 of full red).
    for (const Case c : {Case{0.25f, 1.0f, 0.0f, 128, 128}, Case{0.25f, 0.0f, 0.0f, 255, 255},
                         Case{0.25f, 1.0f, 1.0f, 180, 128}}) {
        auto m = lit(Color(1, 1, 1));
        m->setTexture("_DetailAlbedoMap", Texture::create(1, 1, Color(c.detail, c.detail, c.detail)));
        m->setTexture("_DetailMask", Texture::create(1, 1, Color(1, 1, 1, c.mask)));
        m->setTexture("_EmissionMap", Texture::create(1, 1, Color(c.emissionMap, c.emissionMap, c.emissionMap)));
        m->setColor("_EmissionColor", Color(0.5f, 0, 0));
        m->enableKeyword("_EMISSION");
        GameObject* b = box(m);
        const Rgb px = at(frame(), W / 2, H / 2);
        EXPECT_NEAR(px.r, c.expectR, 8) << c.detail << " " << c.mask << " " << c.emissionMap;
        EXPECT_NEAR(px.g, c.expectG, 8);
        destroyImmediate(b);
    }
}

TEST_F(GlScene, PanoramaSkyTurnsWithItsRotation) {
    auto* cam = camera(Vec3(0), Vec3(1, 0, 0));   // looking along +X
    cam->clearFlags = CameraClearFlags::Skybox;
    // An equirectangular picture: the left half red, the right half blue. Looking along +X reads
    // three quarters across (blue); turned half way round, a quarter across (red).
    auto pano = Texture::create(8, 4, Color(0, 0, 1));
    pano->filter = engine::TextureFilter::Point;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pano->setPixel(x, y, Color(1, 0, 0));
    auto sky = std::make_shared<Material>("Sky/Cube");
    sky->setTexture("_Tex", pano);
    RenderSettings::setSkybox(sky);
    Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.b, 200);
    EXPECT_LT(c.r, 50);
    RenderSettings::setSkyboxRotation(180);
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.r, 200);
    EXPECT_LT(c.b, 50);
}

TEST_F(GlScene, SharedMeshesDrawInOneCallWhateverTheirColour) {
    camera(Vec3(0, 0, -30));
    sun();
    const Color colours[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    std::shared_ptr<Material> mats[4];
    for (int i = 0; i < 4; ++i) mats[i] = lit(colours[i]);
    auto mesh = Mesh::box(Vec3(0.8f));
    for (int i = 0; i < 100; ++i) {
        auto* go = GameObject::create("Box");
        go->transform().setPosition(Vec3(float(i % 10) - 4.5f, float(i / 10) - 4.5f, 0) * 1.2f);
        go->addComponent<MeshFilter>()->mesh = mesh;
        go->addComponent<MeshRenderer>()->setSharedMaterial(mats[(i / 10) % 4]);
    }
    const RgbaImage img = frame();
    EXPECT_EQ(renderer.counters().objects, 100);
    // One call for the scene and one for the sun's shadow map: both instanced.
    EXPECT_EQ(renderer.counters().shadowDrawCalls, 1);
    EXPECT_EQ(renderer.counters().drawCalls, 2);
    // Each row of boxes keeps its own colour: rows (from the bottom) red, green, blue, yellow, red, ...
    int reds = 0, greens = 0, blues = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = at(img, x, y);
            reds += c.r > 150 && c.g < 50 && c.b < 50;
            greens += c.g > 150 && c.r < 50 && c.b < 50;
            blues += c.b > 150 && c.r < 50 && c.g < 50;
        }
    EXPECT_GT(reds, 100);
    EXPECT_GT(greens, 100);
    EXPECT_GT(blues, 100);
}

TEST_F(GlScene, SeeThroughColoursBlendOverWhatIsBehind) {
    camera();
    sun();
    box(lit(Color(1, 0, 0)), Vec3(0, 0, 4));                 // opaque red, behind
    box(lit(Color(0, 0, 1, 0.5f)), Vec3(0, 0, 0), Vec3(1));   // half see-through blue, in front
    const Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_NEAR(c.r, 128, 12);
    EXPECT_NEAR(c.b, 128, 12);
}

TEST_F(GlScene, OffScreenObjectsAreCulled) {
    camera();
    sun();
    box(lit(Color(1, 0, 0)));
    box(lit(Color(1, 0, 0)), Vec3(0, 0, -20));   // behind the camera
    box(lit(Color(1, 0, 0)), Vec3(500, 0, 0));   // far to the side
    frame();
    EXPECT_EQ(renderer.counters().objects, 1);
    EXPECT_EQ(renderer.counters().culled, 2);
}

TEST_F(GlScene, ParticlesShowAsBillboards) {
    camera();
    auto* go = GameObject::create("Sparks");
    go->setActive(false);
    auto* ps = go->addComponent<ParticleSystem>();
    ps->startColor = Color(1, 1, 1);
    ps->startSize = 1.0f;
    ps->startSpeed = 0.0f;
    ps->burstCount = 1;
    ps->emissionRate = 0;
    go->setActive(true);
    frame();
    ASSERT_GT(ps->particleCount(), 0);
    const Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.r, 150);   // the soft spot's bright middle
}

// Added particles brighten what is behind them and leave its colour; blended ones cover it.
TEST_F(GlScene, AddedParticlesBrightenWhatIsBehindAndBlendedOnesCoverIt) {
    camera();
    sun();
    box(lit(Color(1, 0, 0)), Vec3(0, 0, 4));
    const Rgb behind = at(frame(), W / 2, H / 2);
    ASSERT_GT(behind.r, 150);
    auto* go = GameObject::create("Puff");
    go->setActive(false);
    auto* ps = go->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->startColor = Color(0, 1, 0, 1);
    ps->startSize = 1.0f;
    ps->startSpeed = 0;
    ps->startLifetime = 10;
    ps->emissionRate = 0;
    go->setActive(true);
    ps->emit(1);
    for (ParticleBlend blend : {ParticleBlend::Additive, ParticleBlend::Alpha}) {
        SCOPED_TRACE(blend == ParticleBlend::Additive ? "additive" : "alpha");
        ps->blendMode = blend;
        const Rgb c = at(frame(), W / 2, H / 2);
        EXPECT_GT(c.g, 150) << "the particle shows";
        if (blend == ParticleBlend::Additive) EXPECT_NEAR(c.r, behind.r, 8) << "what is behind keeps its light";
        else EXPECT_LT(c.r, behind.r / 3) << "covered by the particle's middle";
    }
}

// A stretched particle is drawn as a streak reaching back along its motion; a round one is not.
TEST_F(GlScene, AStretchedParticleIsAStreakBehindItsMotion) {
    Camera* cam = camera();
    auto* go = GameObject::create("Spark");
    go->setActive(false);
    go->transform().setRotation(quatFromEuler(Vec3(0, 90, 0)));   // flying along +X, across the view
    auto* ps = go->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->startColor = Color(1, 1, 1, 1);
    ps->startSize = 0.3f;
    ps->startSpeed = 4;
    ps->shapeAngle = 0;
    ps->startLifetime = 10;
    ps->emissionRate = 0;
    go->setActive(true);
    ps->emit(1);
    // Pixels per metre at the particle's depth (5 m), on the row through it.
    const float perMetre = float(H) / (2 * 5 * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad));
    for (float stretch : {0.5f, 0.0f}) {
        SCOPED_TRACE("stretch " + std::to_string(stretch));
        ps->stretch = stretch;
        const RgbaImage img = frame();
        const float x = ps->worldPosition(ps->particles()[0]).x;
        const auto column = [&](float metres) { return std::clamp(int(float(W) / 2 + metres * perMetre), 0, W - 1); };
        // The streak is a soft spot drawn out over the 2 m the particle covers in 0.5 s, brightest midway.
        const Rgb head = at(img, column(x), H / 2), behind = at(img, column(x - 1.0f), H / 2),
                  ahead = at(img, column(x + 1.0f), H / 2);
        EXPECT_LT(ahead.r, 10) << "nothing ahead of it";
        if (stretch > 0) {
            EXPECT_GT(behind.r, 100) << "1 m behind it, the middle of its streak";
        } else {
            EXPECT_GT(head.r, 100) << "a round spot where it is";
            EXPECT_LT(behind.r, 10);
        }
    }
}

namespace {

// A root canvas with one child placed in reference pixels (top-left origin, 1280 × 720 layout).
GameObject* uiRect(GameObject& canvas, Vec2 topLeft, Vec2 size) {
    auto* go = GameObject::create("Element", &canvas.transform());
    RectTransform& rt = RectTransform::of(*go);
    rt.anchorMin = rt.anchorMax = Vec2(0, 1);
    rt.pivot = Vec2(0, 1);
    rt.sizeDelta = size;
    rt.setAnchoredPosition(Vec2(topLeft.x, -topLeft.y));
    return go;
}

GameObject* canvasObject() {
    auto* go = GameObject::create("Canvas");
    RectTransform::of(*go);
    go->addComponent<Canvas>();
    return go;
}

} // namespace

TEST_F(GlScene, UiIsScaledFromTheReferenceLayoutAndTheTopStaysUp) {
    GameObject* canvas = canvasObject();
    // The reference layout's top-left quarter: on a 320 × 180 screen, the top-left 160 × 90 pixels.
    uiRect(*canvas, Vec2(0, 0), Vec2(640, 360))->addComponent<Image>()->color = Color(1, 0, 0);
    const RgbaImage img = frame();
    EXPECT_GT(at(img, 10, 10).r, 250);
    EXPECT_GT(at(img, 155, 85).r, 250);
    EXPECT_EQ(at(img, 165, 85).r, 0);
    EXPECT_EQ(at(img, 10, 95).r, 0);
}

TEST_F(GlScene, FilledImagesShowTheirPart) {
    GameObject* canvas = canvasObject();
    auto* img = uiRect(*canvas, Vec2(0, 0), Vec2(1280, 720))->addComponent<Image>();
    img->color = Color(0, 1, 0);
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->setFillAmount(0.25f);
    const RgbaImage pic = frame();
    EXPECT_GT(at(pic, 40, 90).g, 250);
    EXPECT_EQ(at(pic, 120, 90).g, 0);
}

TEST_F(GlScene, TextIsDarkInsideItsRectangleOnly) {
    GameObject* canvas = canvasObject();
    uiRect(*canvas, Vec2(0, 0), Vec2(1280, 720))->addComponent<Image>()->color = Color::white();
    auto* t = uiRect(*canvas, Vec2(320, 260), Vec2(640, 200))->addComponent<Text>();
    t->text = "HELLO";
    t->fontSize = 120;
    t->bold = true;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::black();
    const RgbaImage img = frame();
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool dark = at(img, x, y).r < 80;
            // The text's rectangle is x 80..240, y 65..115 on this screen.
            const bool inside = x >= 80 && x < 240 && y >= 65 && y < 115;
            (inside ? darkInside : darkOutside) += dark;
        }
    EXPECT_GT(darkInside, 300);
    EXPECT_EQ(darkOutside, 0);
}

TEST_F(GlScene, OutlinedTextHasBothColours) {
    GameObject* canvas = canvasObject();
    uiRect(*canvas, Vec2(0, 0), Vec2(1280, 720))->addComponent<Image>()->color = Color(0.5f, 0.5f, 0.5f);
    auto* t = uiRect(*canvas, Vec2(0, 0), Vec2(1280, 720))->addComponent<Text>();
    t->text = "OK";
    t->fontSize = 300;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::white();
    t->outline = true;
    t->outlineColor = Color::black();
    t->outlineWidth = 12;
    const RgbaImage img = frame();
    int white = 0, black = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb c = at(img, x, y);
            white += c.r > 230;
            black += c.r < 25;
        }
    EXPECT_GT(white, 200);
    EXPECT_GT(black, 200);
}

TEST_F(GlScene, ALowerResolutionIsStretchedToTheWindow) {
    camera();
    sun();
    box(lit(Color(1, 0, 0)));
    GameObject* canvas = canvasObject();
    uiRect(*canvas, Vec2(0, 0), Vec2(640, 360))->addComponent<Image>()->color = Color(0, 1, 0);
    // Drawn at a quarter of the pixels (the UI laid out for that screen), shown at the window's size.
    engine->service<UiScreen>().setSize(W / 2, H / 2);
    const RgbaImage img = frame(W / 2, H / 2);
    EXPECT_EQ(img.width, W);
    EXPECT_GT(at(img, W / 2 + 10, H / 2 + 10).r, 200);
    EXPECT_GT(at(img, 20, 20).g, 250);   // the UI still covers the top-left quarter
    EXPECT_EQ(at(img, 20, 100).g, 0);
}

// ---- the full look: highlights, the world's haze and sky, contact shadows, the flat style ----

namespace {

void setSetting(const char* key, const char* value) {
    std::string err;
    ASSERT_TRUE(Settings::current().set(key, Value(std::string(value)), err)) << err;
}

// Distance between two colours, in 0..255 units per channel.
int apart(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

} // namespace

TEST_F(GlScene, GlossySurfacesCatchTheSunsHighlightExceptInTheFlatStyle) {
    camera();
    sun();
    auto glossy = lit(Color(1, 0, 0));
    glossy->setFloat("_Glossiness", 1.0f);
    box(glossy);
    // Seen along the sun's own direction, the face sends the highlight straight back.
    Rgb c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.r, 240);
    EXPECT_GT(c.g, 60) << "no highlight";
    setSetting("render.style", "flat");
    c = at(frame(), W / 2, H / 2);
    EXPECT_GT(c.r, 240);
    EXPECT_LT(c.g, 10) << "the flat style has no highlight";
    setSetting("render.style", "full");
}

// A camera 6 m above an endless brown plain, looking at the horizon, under a look with its own sky.
class GlWorld : public GlScene {
protected:
    void SetUp() override {
        GlScene::SetUp();
        if (IsSkipped()) return;
        RenderSettings::setAmbientIntensity(1);
        cam = camera(Vec3(0, 6, 0), Vec3(0, 6, 10));
        cam->clearFlags = CameraClearFlags::Skybox;
        cam->farClipPlane = 3000;
        Light* l = sun();
        l->transform().setLocalEulerAngles(Vec3(50, 0, 0));
        auto* g = GameObject::create("World");
        look = g->addComponent<WorldLook>();
        look->ownSky = true;
        look->skyTop = Color(0.2f, 0.4f, 0.9f);
        look->skyHorizon = Color(0.85f, 0.88f, 0.95f);
        look->groundColor = Color(0.45f, 0.3f, 0.15f);
        look->hillHeight = 0;
        look->clouds = 0;
        auto* ground = GameObject::create("Ground");
        ground->addComponent<MeshFilter>()->mesh = Mesh::plane(1200, 1200, 1);
        ground->addComponent<MeshRenderer>()->setSharedMaterial(lit(look->groundColor));
    }
    Camera* cam = nullptr;
    WorldLook* look = nullptr;
};

TEST_F(GlWorld, TheHazeTurnsFarGroundTowardsTheSkyAndMeetsItAtTheHorizon) {
    const RgbaImage img = frame();
    const Rgb sky{int(0.85f * 255), int(0.88f * 255), int(0.95f * 255)};
    const Rgb near = at(img, W / 2, H - 2), far = at(img, W / 2, H / 2 + 3);
    EXPECT_LT(apart(far, sky), apart(near, sky) - 60) << "far ground is no nearer the sky colour than near ground";
    // Either side of the horizon line: the hazed ground a kilometre out and the sky.
    const Rgb below = at(img, W / 2, H / 2 + 1), above = at(img, W / 2, H / 2 - 2);
    EXPECT_LT(apart(above, below), 30) << "a seam at the horizon";
    EXPECT_LT(apart(above, sky), 30);
    // Without haze the far ground keeps its own colour (it is the same plain, 600 m out).
    look->fogDensity = 0;
    setSetting("render.quality", "high");
    const Rgb clear = at(frame(), W / 2, H / 2 + 3);
    EXPECT_GT(apart(clear, sky), apart(far, sky) + 40);
    setSetting("render.quality", "medium");
}

TEST_F(GlWorld, HillsAndCloudsShowOnlyWhereTheLookAsksForThem) {
    // Just above the horizon the sky is the horizon's colour until hills stand there.
    const Rgb bare = at(frame(), W / 2, H / 2 - 4);
    look->hillHeight = 8;
    const Rgb hills = at(frame(), W / 2, H / 2 - 4);
    EXPECT_GT(apart(bare, hills), 30);
    // Looking up: clouds change much of the sky, in patches (not a uniform tint).
    cam->transform().lookAt(Vec3(0, 20, 10));
    const RgbaImage clear = frame();
    look->clouds = 0.8f;
    const RgbaImage cloudy = frame();
    int changed = 0, total = 0;
    for (int y = 0; y < H / 2; y += 2)
        for (int x = 0; x < W; x += 2, ++total) changed += apart(at(clear, x, y), at(cloudy, x, y)) > 30;
    EXPECT_GT(changed, total / 10);
    EXPECT_LT(changed, total * 19 / 20);
}

TEST_F(GlWorld, AContactShadowDarkensTheGroundUnderItAndNotBesideIt) {
    cam->transform().setPosition(Vec3(0, 8, -8));
    cam->transform().lookAt(Vec3(0));
    auto* car = GameObject::create("Car");
    auto* cs = GameObject::create("ContactShadow", &car->transform())->addComponent<ContactShadow>();
    cs->size = Vec2(2, 4);
    cs->transform().setLocalPosition(Vec3(0, 0.02f, 0));
    const RgbaImage img = frame();
    const Rgb under = at(img, W / 2, H / 2), beside = at(img, W / 2 + 70, H / 2);
    EXPECT_LT(under.r + under.g + under.b, (beside.r + beside.g + beside.b) * 6 / 10);
    // Hidden with its object.
    car->setActive(false);
    const Rgb gone = at(frame(), W / 2, H / 2);
    EXPECT_LT(apart(gone, beside), 20);
}

TEST_F(GlWorld, AContactShadowInTheAirLiesOnTheGroundBelowOrNowhere) {
    // The sun high overhead, so the shadow falls straight under the car.
    GameObject::find("Sun")->transform().setLocalEulerAngles(Vec3(89, 0, 0));
    cam->transform().setPosition(Vec3(0, 8, -8));
    cam->transform().lookAt(Vec3(0));
    const Rgb bare = at(frame(), W / 2, H / 2);
    auto* car = GameObject::create("Car");
    car->transform().setPosition(Vec3(0, 3, 0));   // flying 3 m over the origin
    auto* cs = GameObject::create("ContactShadow", &car->transform())->addComponent<ContactShadow>();
    cs->size = Vec2(2, 4);
    // Left on its own plane it would darken nothing under the car (it floats in the air).
    EXPECT_LT(apart(at(frame(), W / 2, H / 2), bare), 12);
    cs->dropTo(true, Vec3(0), Vec3(0, 1, 0));
    const Rgb under = at(frame(), W / 2, H / 2);
    EXPECT_LT(under.r + under.g + under.b, (bare.r + bare.g + bare.b) * 85 / 100) << "no shadow on the ground";
    // Higher up it is fainter; with nothing below, there is none; landed, it is back on its plane.
    car->transform().setPosition(Vec3(0, 9, 0));
    const Rgb higher = at(frame(), W / 2, H / 2);
    EXPECT_GT(higher.r + higher.g + higher.b, under.r + under.g + under.b + 6);
    cs->dropTo(false);
    EXPECT_LT(apart(at(frame(), W / 2, H / 2), bare), 4);
    car->transform().setPosition(Vec3(0, 0.02f, 0));
    cs->land();
    const Rgb landed = at(frame(), W / 2, H / 2);
    EXPECT_LT(landed.r + landed.g + landed.b, (bare.r + bare.g + bare.b) * 6 / 10);
}

TEST_F(GlWorld, TheDrawDistanceOfTheQualityCutsWhatTheHazeHides) {
    auto* far = box(lit(Color(1, 0, 0)), Vec3(0, 6, 500), Vec3(60));   // big enough to show through the haze
    (void)far;
    setSetting("render.quality", "low");   // 350 m
    frame();
    EXPECT_EQ(renderer.counters().culled, 1);
    setSetting("render.quality", "high");   // 1500 m
    frame();
    EXPECT_EQ(renderer.counters().culled, 0);
    // A scene without a look draws as far as its camera sees.
    setSetting("render.quality", "low");
    look->gameObject().setActive(false);
    frame();
    EXPECT_EQ(renderer.counters().culled, 0);
    setSetting("render.quality", "medium");
}

TEST_F(GlWorld, FarMeshesDrawTheirCoarserStandInsAndTheHazeLeavesOutWhatItSwallows) {
    // A rounded box of 2 m (its full detail 588 triangles; stand-ins of 300 and 108) straight ahead.
    // The sun's shadow map draws it too, through its coarsest stand-in: it covers a few texels there.
    auto* go = GameObject::create("Rounded");
    go->addComponent<MeshFilter>()->mesh = shapes::roundedBox(Vec3(2), 0.4f);
    go->addComponent<MeshRenderer>()->setSharedMaterial(lit(Color(1, 0, 0)));
    go->setActive(false);
    frame();
    const int64_t without = renderer.counters().triangles;
    go->setActive(true);
    struct Case {
        float metres;
        int64_t triangles;
    };
    for (const Case& c : {Case{3, 588 + 108}, Case{10, 300 + 108}, Case{60, 108 + 108}}) {
        go->transform().setPosition(Vec3(0, 6, c.metres));
        const RgbaImage img = frame();
        EXPECT_EQ(renderer.counters().triangles - without, c.triangles) << c.metres << " m";
        EXPECT_GT(at(img, W / 2, H / 2).r, 60) << "the box is not drawn at " << c.metres << " m";
    }
    // 450 m out in the haze a box of 20 cm is less than half a pixel's contrast and is left out; one
    // of 20 m beside it is still drawn.
    go->transform().setPosition(Vec3(0, 6, 450));
    go->transform().setLocalScale(Vec3(0.1f));
    frame();
    EXPECT_EQ(renderer.counters().culled, 1);
    go->transform().setLocalScale(Vec3(10));
    frame();
    EXPECT_EQ(renderer.counters().culled, 0);
}

TEST_F(GlScene, TheHighQualitySmoothsEdgesWhereTheContextOffersMultisampling) {
    camera();
    auto m = std::make_shared<Material>("Unlit");
    m->setColor(Color(1, 0, 0));
    GameObject* b = box(m);
    b->transform().setLocalEulerAngles(Vec3(0, 0, 20));   // slanted edges
    // Pixels neither box nor background: the edges' blend of both.
    auto blended = [](const RgbaImage& img) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += at(img, x, y).r > 40 && at(img, x, y).r < 215;
        return n;
    };
    EXPECT_EQ(blended(frame()), 0) << "medium draws one sample a pixel";
    EXPECT_EQ(renderer.counters().samples, 1);
    setSetting("render.quality", "high");
    const int smoothed = blended(frame());
    const int samples = renderer.counters().samples;
    setSetting("render.quality", "medium");
    if (samples == 1) GTEST_SKIP() << "this context offers no multisampling";
    EXPECT_EQ(samples, 4);
    // Two long slanted edges: a pixel or so along each row they cross.
    EXPECT_GT(smoothed, 60);
    // Back to one sample: the edges are hard again.
    EXPECT_EQ(blended(frame()), 0);
}

TEST_F(GlScene, TheLowQualityShadesTheSceneWithFewerPixelsAndKeepsTheHudSharp) {
    camera();
    auto m = std::make_shared<Material>("Unlit");
    m->setColor(Color(1, 0, 0));
    box(m)->transform().setLocalEulerAngles(Vec3(0, 0, 20));   // slanted edges
    // A HUD panel over the top-right corner: 960..1280 × 0..180 of the reference layout.
    uiRect(*canvasObject(), Vec2(960, 0), Vec2(320, 180))->addComponent<Image>()->color = Color(0, 1, 0);
    const int px = W * 3 / 4, py = H / 4;
    auto softRed = [&](const RgbaImage& img) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (x < px || y >= py) n += at(img, x, y).r > 40 && at(img, x, y).r < 215;
        return n;
    };
    auto hardPanel = [&](const RgbaImage& img) {
        // The panel's own pixels are full green right up to its edges, and nothing green leaks past them.
        return at(img, px, 2).g > 250 && at(img, W - 1, py - 1).g > 250 && at(img, px - 1, 2).g < 10 &&
               at(img, px + 2, py).g < 10;
    };
    const RgbaImage full = frame();
    EXPECT_EQ(softRed(full), 0) << "medium shades every pixel of the scene";
    EXPECT_TRUE(hardPanel(full));
    setSetting("render.quality", "low");
    const RgbaImage low = frame();
    setSetting("render.quality", "medium");
    EXPECT_EQ(low.width, W);
    EXPECT_GT(softRed(low), 40) << "the scene drawn smaller and enlarged blurs its edges";
    EXPECT_TRUE(hardPanel(low)) << "the HUD is drawn at the window's own size";
}

// ---- the sun's shadow map ----

namespace {

int brightness(const Rgb& c) { return c.r + c.g + c.b; }

// Where a world point shows in a frame of the fixture's size (rows from the top).
Vec2 pixelOf(const Camera& cam, const Vec3& p) {
    const Vec4 clip = cam.projectionMatrix(float(W) / float(H)) * cam.viewMatrix() * Vec4(p, 1.0f);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec2((ndc.x + 1) * 0.5f * W, (1 - ndc.y) * 0.5f * H);
}

// The ground point below `p` that the sun's light through `p` reaches.
Vec3 groundUnder(const Vec3& p, const Vec3& light) { return p + light * (p.y / -light.y); }

} // namespace

TEST_F(GlWorld, AFloatingSlabCastsItsShadowWhereTheSunsLightFallsAndTheShadowKeepsTheAmbient) {
    // Low enough that the camera sees under the slab to the ground behind it.
    cam->transform().setPosition(Vec3(0, 4, -8));
    cam->transform().lookAt(Vec3(0, 0, 1));
    GameObject* slab = box(lit(Color(0.1f, 0.2f, 1.0f)), Vec3(0, 3, 0), Vec3(3, 0.3f, 3));
    Transform& sunT = GameObject::find("Sun")->transform();
    struct Case {
        const char* name;
        Vec3 euler;   // of the sun
    };
    // Falling away from the camera, towards it, and sideways from a lower sun.
    const Case cases[] = {{"away", {50, 0, 0}}, {"towards", {50, 180, 0}}, {"sideways, low", {35, 90, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sunT.setLocalEulerAngles(c.euler);
        const Vec3 light = sunT.forward();
        const Vec3 shadow = groundUnder(Vec3(0, 2.85f, 0), light);
        // Beside the shadow (3.5 m across the light from its middle): the same ground, lit.
        const Vec3 across = glm::normalize(Vec3(-light.z, 0, light.x));
        const Vec2 in = pixelOf(*cam, shadow), out = pixelOf(*cam, shadow + across * 3.5f);
        for (const Vec2 px : {in, out}) {
            ASSERT_GT(px.x, 0);
            ASSERT_LT(px.x, W);
            ASSERT_GT(px.y, 0);
            ASSERT_LT(px.y, H);
        }
        slab->setActive(false);
        const RgbaImage bare = frame();
        slab->setActive(true);
        const RgbaImage img = frame();
        const int shaded = brightness(at(img, int(in.x), int(in.y))), lit = brightness(at(bare, int(in.x), int(in.y)));
        EXPECT_LT(shaded, lit * 7 / 10) << "no shadow where the light through the slab falls";
        EXPECT_GT(shaded, lit * 3 / 10) << "the shadow took the ambient light too";
        EXPECT_LT(apart(at(img, int(out.x), int(out.y)), at(bare, int(out.x), int(out.y))), 6)
            << "the ground beside the shadow is not lit as before";
    }
    // Low quality and the flat style draw no shadow map.
    sunT.setLocalEulerAngles(Vec3(50, 0, 0));
    const Vec2 in = pixelOf(*cam, groundUnder(Vec3(0, 2.85f, 0), sunT.forward()));
    for (const char* setting : {"render.quality=low", "render.style=flat"}) {
        SCOPED_TRACE(setting);
        const std::string s = setting;
        const size_t eq = s.find('=');
        setSetting(s.substr(0, eq).c_str(), s.substr(eq + 1).c_str());
        slab->setActive(false);
        const Rgb bare = at(frame(), int(in.x), int(in.y));
        slab->setActive(true);
        EXPECT_LT(apart(at(frame(), int(in.x), int(in.y)), bare), 6);
        EXPECT_EQ(renderer.counters().shadowDrawCalls, 0);
    }
    setSetting("render.quality", "medium");
    setSetting("render.style", "full");
}

TEST_F(GlWorld, ABoxOnTheGroundCastsFromItsFootAndLitGroundHasNoSpecklesEvenUnderALowSun) {
    cam->transform().setPosition(Vec3(0, 8, -8));
    cam->transform().lookAt(Vec3(0, 0, 1));
    // The same haze at every quality, so frames with and without the map differ only by shadows.
    look->fogDensity = 0.008f;
    Transform& sunT = GameObject::find("Sun")->transform();
    for (const float elevation : {50.0f, 25.0f, 12.0f}) {
        SCOPED_TRACE(elevation);
        sunT.setLocalEulerAngles(Vec3(elevation, 20, 0));
        setSetting("render.quality", "low");
        const RgbaImage without = frame();
        setSetting("render.quality", "medium");
        const RgbaImage with = frame();
        // A lit face must not shadow itself: the plain (a caster too) stays as it was, pixel for pixel.
        int speckled = 0;
        for (int y = H / 2 + 4; y < H; ++y)
            for (int x = 0; x < W; ++x) speckled += apart(at(with, x, y), at(without, x, y)) > 6;
        EXPECT_EQ(speckled, 0);
    }
    // A 2 m box standing on the ground, the sun low from the left: its shadow starts at its foot.
    sunT.setLocalEulerAngles(Vec3(40, 90, 0));
    GameObject* b = box(lit(Color(0.8f, 0.8f, 0.8f)), Vec3(0, 1, 0), Vec3(2));
    const Vec2 foot = pixelOf(*cam, Vec3(1.15f, 0, -0.6f));
    b->setActive(false);
    const Rgb bare = at(frame(), int(foot.x), int(foot.y));
    b->setActive(true);
    const Rgb shaded = at(frame(), int(foot.x), int(foot.y));
    EXPECT_LT(brightness(shaded), brightness(bare) * 7 / 10) << "the shadow leaves a lit gap at the box's foot";
    EXPECT_GT(renderer.counters().shadowDrawCalls, 0);
}

// Opening the window leaves the environment as it found it, so programs the game starts (a link's
// browser) get the player's own compose table setting.
TEST(GameWindowEnvironment, TheComposeTableSettingIsAsItWas) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    for (const char* before : {static_cast<const char*>(nullptr), "/tmp/players-compose"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before) setenv("XCOMPOSEFILE", before, 1);
        else unsetenv("XCOMPOSEFILE");
        app::GameWindow window;
        app::WindowConfig cfg;
        cfg.width = 320;
        cfg.height = 180;
        std::string err;
        ASSERT_TRUE(window.open(cfg, err)) << err;
        const char* after = std::getenv("XCOMPOSEFILE");
        if (before) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, before);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
    }
    unsetenv("XCOMPOSEFILE");
}
