// The 3D render path allocates nothing per frame once a scene is under way: every C++ allocation of
// this program is counted while a frame of a busy scene is drawn (world look with sky, clouds and
// hills, shared and merged meshes, a moving object, particles, a trail, a contact shadow, a point
// light). The canvases are left out: their ordering and layout still build small lists each frame.
// Its own program, because it replaces the global operator new.
#include <gtest/gtest.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/window/game_window.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/render/world_look.hpp"
#include "engine/ui/ui_screen.hpp"

// Walking the software driver's thread-local blocks can crash the leak checker (see render_test.cpp).
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace {

// Counting is on for this thread only while a frame is drawn; the driver's own threads and its C
// allocations (malloc) are not C++ allocations of ours.
thread_local bool counting = false;
std::atomic<int> allocations{0};
// Where the first few came from, printed when the test fails.
constexpr int kTraces = 4, kDepth = 24;
void* traces[kTraces][kDepth];
int traceDepth[kTraces];

void* counted(std::size_t size) {
    if (counting) {
        const int n = allocations.fetch_add(1);
        if (n < kTraces) {
            counting = false;   // backtrace may allocate the first time
            traceDepth[n] = backtrace(traces[n], kDepth);
            counting = true;
        }
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

constexpr int W = 320, H = 180;

std::shared_ptr<Material> lit(Color c) {
    auto m = std::make_shared<Material>("Lit");
    m->setColor(c);
    return m;
}

GameObject* piece(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m, Vec3 pos) {
    auto* go = GameObject::create("Piece");
    go->transform().setPosition(pos);
    go->addComponent<MeshFilter>()->mesh = mesh;
    go->addComponent<MeshRenderer>()->setSharedMaterial(m);
    return go;
}

} // namespace

TEST(RenderAllocations, ABusySceneIsDrawnWithoutAllocating) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    auto engine = std::make_unique<Engine>();
    app::GameWindow window;
    GlesRenderer renderer;
    app::WindowConfig cfg;
    cfg.width = W;
    cfg.height = H;
    cfg.vsync = false;
    std::string err;
    if (!window.open(cfg, err)) GTEST_SKIP() << "no GL context here: " << err;
    ASSERT_TRUE(renderer.init(err)) << err;
    engine->service<UiScreen>().setSize(W, H);

    auto* camGo = GameObject::create("Camera");
    camGo->setTag("MainCamera");
    camGo->transform().setPosition(Vec3(0, 5, -15));
    camGo->transform().lookAt(Vec3(0, 0, 10));
    auto* cam = camGo->addComponent<Camera>();
    cam->clearFlags = CameraClearFlags::Skybox;
    cam->farClipPlane = 2000;
    GameObject::create("Sun")->addComponent<Light>()->transform().setLocalEulerAngles(Vec3(50, 30, 0));
    auto* lamp = GameObject::create("Lamp")->addComponent<Light>();
    lamp->type = LightType::Point;
    lamp->transform().setPosition(Vec3(2, 2, 0));
    auto* look = GameObject::create("World")->addComponent<WorldLook>();
    look->ownSky = true;
    look->clouds = 0.5f;
    look->hillHeight = 40;

    auto ground = lit(Color(0.4f, 0.3f, 0.2f, 1));
    piece(Mesh::plane(400, 400, 1), ground, Vec3(0));
    auto wood = lit(Color(0.7f, 0.5f, 0.3f, 1));
    auto box = Mesh::box(Vec3(1));
    for (int i = 0; i < 30; ++i) piece(box, wood, Vec3(float(i % 6) * 2 - 5, 0.5f, float(i / 6) * 3));
    // Distinct meshes of one material: merged once they have stayed put.
    for (int i = 0; i < 6; ++i) piece(Mesh::wedge(Vec3(2, 1, 2 + float(i))), wood, Vec3(float(i) * 3 - 8, 0, 20));
    GameObject* mover = piece(Mesh::sphere(0.8f, 16, 8), lit(Color(0.2f, 0.5f, 0.9f, 1)), Vec3(0, 1, 5));
    mover->addComponent<ContactShadow>();
    auto* trail = mover->addComponent<TrailRenderer>();
    trail->material = lit(Color::white());
    auto* sparks = GameObject::create("Sparks")->addComponent<ParticleSystem>();
    sparks->emissionRate = 60;
    sparks->startLifetime = 1;
    sparks->transform().setPosition(Vec3(-2, 1, 4));

    // A frame as the game has it: the world moves, the renderer draws what it became.
    int frameNo = 0;
    auto frame = [&](bool count) {
        ++frameNo;
        mover->transform().setPosition(Vec3(std::sin(float(frameNo) * 0.05f) * 4, 1, 5));
        engine->step(1.0f / 60);
        counting = count;
        renderer.render(W, H, W, H);
        counting = false;
    };
    // Shaders, uploads, merges and the buffers' sizes (the particles' high-water mark) settle in the
    // first seconds.
    for (int i = 0; i < 300; ++i) frame(false);
    ASSERT_GT(renderer.counters().drawCalls, 5);
    for (int i = 0; i < 120; ++i) frame(true);
    const int n = allocations.load();
    if (n > 0)
        for (int i = 0; i < std::min(n, kTraces); ++i) {
            std::fprintf(stderr, "allocation %d of %d while drawing:\n", i + 1, n);
            backtrace_symbols_fd(traces[i], traceDepth[i], STDERR_FILENO);
        }
    EXPECT_EQ(n, 0) << "C++ allocations during 120 drawn frames (the first ones' stacks are above)";
}
