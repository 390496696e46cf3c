// Merging the pieces that never move, on a real context: the merged picture must be the picture of the
// pieces drawn one by one, with fewer draw calls, and a piece that moves, hides or goes away must show
// that at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/window/game_window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/settings.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/gles/static_batch.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/ui_screen.hpp"

using namespace engine;

namespace {

constexpr int W = 320, H = 180;
constexpr int kSettle = int(gles::StaticBatch::kSettleFrames);
// The scene sits inside one cell of the merging grid.
const Vec3 kAt(20, 0, 20);

class StaticBatchScene : public ::testing::Test {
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
        RenderSettings::setAmbientIntensity(0.3f);
        auto* cam = GameObject::create("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition(kAt + Vec3(0, 4, -12));
        cam->transform().lookAt(kAt);
        auto* c = cam->addComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color::black();
        auto* sun = GameObject::create("Sun");
        sun->transform().setRotation(Quat(Vec3(glm::radians(40.0f), glm::radians(30.0f), 0)));
        sun->addComponent<Light>();
    }
    void TearDown() override { batching(true); }

    static void batching(bool on) {
        std::string err;
        ASSERT_TRUE(Settings::current().set("render.staticBatch", Value(on), err)) << err;
    }
    GameObject* piece(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m, Vec3 pos,
                      Vec3 scale = Vec3(1)) {
        auto* go = GameObject::create("Piece");
        go->transform().setPosition(kAt + pos);
        go->transform().setLocalScale(scale);
        go->addComponent<MeshFilter>()->mesh = mesh;
        go->addComponent<MeshRenderer>()->setSharedMaterial(m);
        return go;
    }
    static std::shared_ptr<Material> lit(Color c) {
        auto m = std::make_shared<Material>("Lit");
        m->setColor(c);
        return m;
    }
    // A little track: ramps, boxes and a cylinder of different meshes in one material, one of them
    // mirrored, and a box of another material.
    void buildTrack() {
        auto wood = lit(Color(0.7f, 0.5f, 0.3f, 1));
        pieces.push_back(piece(Mesh::wedge(Vec3(2, 1, 3)), wood, Vec3(-3, 0, 0)));
        pieces.push_back(piece(Mesh::box(Vec3(1.5f, 0.5f, 4)), wood, Vec3(0, 0, 1)));
        pieces.push_back(piece(Mesh::cylinder(0.4f, 2.0f, 12), wood, Vec3(3, 0, -1)));
        pieces.push_back(piece(Mesh::wedge(Vec3(2, 1, 3)), wood, Vec3(5, 0, 2), Vec3(-1, 1, 1)));
        pieces.push_back(piece(Mesh::sphere(0.7f, 12, 8), wood, Vec3(-5, 1, 3)));
        pieces.push_back(piece(Mesh::box(Vec3(1)), lit(Color(0.2f, 0.6f, 0.9f, 1)), Vec3(1, 1.5f, -2)));
    }
    RgbaImage frame() {
        engine->step(1.0f / 60);
        renderer.render(W, H, W, H);
        RgbaImage img;
        EXPECT_TRUE(renderer.readPixels(img));
        return img;
    }
    RgbaImage settle() {
        for (int i = 0; i < kSettle + 1; ++i) frame();
        return frame();
    }
    // The largest difference of one channel over the picture.
    static int largestDifference(const RgbaImage& a, const RgbaImage& b) {
        int worst = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
        return worst;
    }
    static int litPixels(const RgbaImage& img) {
        int n = 0;
        for (size_t i = 0; i < img.pixels.size(); i += 4) n += img.pixels[i] + img.pixels[i + 1] + img.pixels[i + 2] > 30;
        return n;
    }

    std::unique_ptr<Engine> engine;
    app::GameWindow window;
    GlesRenderer renderer;
    std::vector<Ref<GameObject>> pieces;
};

} // namespace

TEST_F(StaticBatchScene, SettledPiecesOfOneMaterialDrawInOneCallAndLookTheSame) {
    buildTrack();
    batching(false);
    const RgbaImage apart = settle();
    const int callsApart = renderer.counters().drawCalls;
    ASSERT_GT(litPixels(apart), 2000) << "the pieces are in view";
    batching(true);
    const RgbaImage merged = settle();
    // Five meshes of the wood became one call; the blue box (alone in its material) stays as it was.
    EXPECT_EQ(renderer.counters().drawCalls, callsApart - 4);
    EXPECT_EQ(renderer.counters().objects, 6) << "merged renderers still count as drawn";
    EXPECT_LE(largestDifference(apart, merged), 2) << "merging must not change the picture";
}

TEST_F(StaticBatchScene, PiecesOfOneMeshStayInstancedRatherThanMerged) {
    auto wood = lit(Color(0.7f, 0.5f, 0.3f, 1));
    auto mesh = Mesh::box(Vec3(1));
    for (int i = 0; i < 5; ++i) piece(mesh, wood, Vec3(float(i) * 2 - 4, 0, 0));
    settle();
    // The sun's shadow map draws the casters in calls of its own; the scene itself needs one.
    EXPECT_EQ(renderer.counters().drawCalls - renderer.counters().shadowDrawCalls, 1) << "one instanced call already";
}

// After merging, a piece that changes must show its change in the very next frame, and the picture
// must match the one drawn without merging.
TEST_F(StaticBatchScene, APieceThatChangesAfterMergingShowsItAtOnce) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> change;
    };
    const Case cases[] = {
        {"moves", [](GameObject& g) { g.transform().setPosition(kAt + Vec3(0, 2, 3)); }},
        {"turns", [](GameObject& g) { g.transform().setRotation(Quat(Vec3(0, glm::radians(60.0f), 0))); }},
        {"is hidden", [](GameObject& g) { g.setActive(false); }},
        {"is destroyed", [](GameObject& g) { destroy(&g); }},
        {"gets another mesh", [](GameObject& g) { g.getComponent<MeshFilter>()->mesh = Mesh::sphere(1.0f, 12, 8); }},
        {"gets another material", [](GameObject& g) { g.getComponent<MeshRenderer>()->setSharedMaterial(lit(Color(0.9f, 0.1f, 0.1f, 1))); }},
        {"turns see-through", [](GameObject& g) { g.getComponent<MeshRenderer>()->sharedMaterial()->setColor(Color(0.7f, 0.5f, 0.3f, 0.3f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Ref<GameObject>& g : pieces)
            if (g) destroy(g.get());
        pieces.clear();
        frame();
        buildTrack();
        batching(true);
        const RgbaImage before = settle();
        // The first wedge, merged with the other wood (the see-through case turns all the wood).
        c.change(*pieces[0].get());
        const RgbaImage merged = frame();
        EXPECT_GT(largestDifference(before, merged), 20) << "the change shows";
        batching(false);
        const RgbaImage apart = frame();
        EXPECT_LE(largestDifference(apart, merged), 2);
    }
}
