/*
 * Shows one prefab or level in a scene of its own, with a free camera and, where there is a start
 * point, a bot-driven vehicle to follow. prepare must succeed first: it finds the template and
 * registers the scene whose builder makes the light, the camera, the content copy and, if needed,
 * a floor. After that, handle turns input into key states, look angles and toggles, and update
 * moves the camera by those key states. While following_ is set the ChaseCamera steers the camera,
 * and look and move input leaves it alone.
 */
#include "app/window/content_viewer.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/services/pack_archive.hpp"
#include "engine/services/pack_keys.hpp"
#include "engine/services/pack_source.hpp"
#include "engine/services/service_config.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/content/bot.hpp"

namespace app {

using namespace engine;

namespace {

// The level number at the end of "Levels/.../<n>", or -1.
int levelNumber(const std::string& path) {
    if (path.rfind("Levels/", 0) != 0) return -1;
    const std::string last = path.substr(path.find_last_of('/') + 1);
    // At most four digits keep stoi far from overflow. The cast is needed because isdigit is
    // undefined for negative char values.
    if (last.empty() || last.size() > 4 || !std::all_of(last.begin(), last.end(), [](char c) { return std::isdigit(uint8_t(c)); }))
        return -1;
    return std::stoi(last);
}

// Depth first: a child is compared, then its whole subtree, before the next sibling, so among
// duplicate names the first in that order wins. The name of t itself is not tested.
Transform* findDeep(Transform& t, std::string_view name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* f = findDeep(*c, name)) return f;
    }
    return nullptr;
}

// The world box of every mesh under `root`; false when there is none.
bool rendererBounds(Transform& root, Bounds& out) {
    bool any = false;
    auto visit = [&](auto& self, Transform& t) -> void {
        if (auto* f = t.gameObject().getComponent<MeshFilter>(); f && f->mesh) {
            const Bounds b = f->mesh->bounds();
            // All eight corners are transformed, since after a rotation any of them may be the
            // extreme one. The bits of i choose them: i = 5 is binary 101 and takes max.x, min.y,
            // max.z.
            for (int i = 0; i < 8; ++i) {
                const Vec3 local((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
                const Vec3 p = t.transformPoint(local);
                // The first point sets both ends, so `out` needs no starting value and stays
                // untouched when no mesh is found.
                if (!any) out.min = out.max = p;
                out.min = Vec3(std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z));
                out.max = Vec3(std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z));
                any = true;
            }
        }
        for (Transform* c : t.children()) self(self, *c);
    };
    visit(visit, root);
    return any;
}

} // namespace

struct ContentViewer::State {
    std::shared_ptr<PackSource> pack;   // keeps a pack-read template's source alive
    GameObject* tmpl = nullptr;         // the template (never running)
    Ref<GameObject> content, camera, vehicle;
    float yaw = 0, pitch = 20;
    bool dragging = false;
    bool keys[8] = {};   // forward, back, left, right, down, up, fast, (unused)
};

ContentViewer::ContentViewer() : s_(std::make_unique<State>()) {}
ContentViewer::~ContentViewer() = default;

bool ContentViewer::prepare(const std::string& path, std::string& err) {
    path_ = path;
    std::string why;
    if (Resources::exists(path)) s_->tmpl = Resources::load(path, why);
    if (!s_->tmpl) {
        if (const int n = levelNumber(path); n >= 0) {
            const std::filesystem::path dir = ServiceConfig::installDir();
            PackPublicKey key{};
            std::string keyErr;
            if (!readPublicKeyFile(dir / "keys" / "pack.pub", key, keyErr)) {
                err = "--view: " + path + " is not installed and the pack's key cannot be read: " + keyErr;
                return false;
            }
            auto opened = PackArchive::open(dir / "packs" / "prefabs_bundle.srpack", key, "prefabs_bundle");
            if (!opened) {
                err = "--view: " + path + " is not installed and the pack cannot be opened: " + opened.message;
                return false;
            }
            s_->pack = std::make_shared<PackSource>(opened.archive);
            // The pack is asked by number alone: "Levels/Jungle/20" looks up "20", and the folder
            // between plays no part.
            s_->tmpl = Resources::loadFromSource(*s_->pack, std::to_string(n), why);
        }
    }
    if (!s_->tmpl) {
        err = "--view: no content \"" + path + "\" (neither installed under " + Resources::root() +
              " nor a level of the pack)" + (why.empty() ? "" : ": " + why);
        return false;
    }
    // Registered only once a template is held, since build dereferences it without a test. The
    // builder captures this, so the viewer must outlive any loading of the scene.
    SceneManager::registerScene(kViewerScene, [this](Scene& scene) { build(scene); });
    return true;
}

// The order counts: camera and content copy must be stored in s_ before addGroundUnder and
// placeCamera, which read them.
void ContentViewer::build(Scene& scene) {
    auto sky = std::make_shared<Material>("Sky/Gradient", "viewer sky");
    sky->setColor("_TopColor", Color(0.24f, 0.47f, 0.85f));
    sky->setColor("_HorizonColor", Color(0.81f, 0.88f, 0.96f));
    sky->setColor("_BottomColor", Color(0.35f, 0.38f, 0.44f));
    RenderSettings::setSkybox(sky);
    RenderSettings::setAmbientLight(Color(0.55f, 0.6f, 0.7f));
    RenderSettings::setAmbientIntensity(0.9f);
    RenderSettings::setFog(true);
    RenderSettings::setFogMode(FogMode::Linear);
    // The fog has the colour of the sky's horizon and is complete at 1800, inside the camera's far
    // plane of 2500, so distant ground fades out before it is cut off.
    RenderSettings::setFogColor(Color(0.81f, 0.88f, 0.96f));
    RenderSettings::setFogStartDistance(400);
    RenderSettings::setFogEndDistance(1800);

    GameObject* sun = GameObject::create("Sun", scene);
    sun->transform().setEulerAngles(Vec3(50, -35, 0));
    auto* l = sun->addComponent<Light>();
    l->type = LightType::Directional;
    l->intensity = 1.1f;
    l->color = Color(1, 0.96f, 0.88f);

    GameObject* cam = GameObject::create("Main Camera", scene);
    cam->setTag("MainCamera");
    auto* c = cam->addComponent<Camera>();
    c->fieldOfView = 60;
    c->nearClipPlane = 0.3f;
    c->farClipPlane = 2500;
    auto* chase = cam->addComponent<ChaseCamera>();
    chase->setEnabled(false);
    s_->camera = Ref<GameObject>(cam);

    // Under a root of this scene, so the copy lands in it rather than in the scene being left.
    GameObject* holder = GameObject::create("Content", scene);
    s_->content = Ref<GameObject>(instantiate(*s_->tmpl, &holder->transform()));
    addGroundUnder(scene);
    placeCamera();
}

void ContentViewer::addGroundUnder(Scene& scene) {
    // A level brings its own ground; a single prefab (a vehicle) would fall away from the camera and
    // cast its shadow on nothing, so it gets a floor at the foot of what it draws.
    GameObject* content = s_->content.get();
    Bounds b;
    if (!content || findDeep(content->transform(), "StartPosition") || !rendererBounds(content->transform(), b)) return;
    // Twenty times the diagonal, but at least 60: content of 2 by 3 by 6 has a diagonal of 7 and
    // gets a floor 140 wide.
    const float size = std::max(length(b.size()) * 20.0f, 60.0f);
    GameObject* ground = GameObject::create("ViewerGround", scene);
    // Half the floor's height of 1 below the lowest point, so its top face touches the content.
    ground->transform().setPosition(Vec3(b.center().x, b.min.y - 0.5f, b.center().z));
    ground->addComponent<BoxCollider>()->setSize(Vec3(size, 1, size));
    ground->addComponent<MeshFilter>()->mesh = Mesh::box(Vec3(size, 1, size));
    auto floor = std::make_shared<Material>("Lit", "viewer floor");
    floor->setColor(Color(0.46f, 0.5f, 0.47f));
    ground->addComponent<MeshRenderer>()->setSharedMaterial(floor);
}

void ContentViewer::placeCamera() {
    GameObject* cam = s_->camera.get();
    GameObject* content = s_->content.get();
    if (!cam || !content) return;
    Vec3 eye, target;
    Bounds b;
    if (Transform* start = findDeep(content->transform(), "StartPosition")) {
        // The eye goes 30 behind the start and 18 up, aimed 20 ahead of it. If the start faces
        // horizontally, that is 18 down over 50 forward, a pitch of about 20 degrees.
        const Vec3 f = start->forward();
        target = start->position() + f * 20.0f;
        eye = start->position() - f * 30.0f + Vec3(0, 18, 0);
    } else if (rendererBounds(content->transform(), b)) {
        // The eye ends up 1.4 times r from the centre: for a diagonal of 7, r is 4.2 and the
        // distance 5.88. The minimum of 3 keeps the camera from sitting inside tiny prefabs.
        const float r = std::max(length(b.size()) * 0.6f, 3.0f);
        target = b.center();
        eye = target + normalize(Vec3(0.6f, 0.45f, -0.8f)) * r * 1.4f;
    } else {
        target = content->transform().position();
        eye = target + Vec3(0, 10, -20);
    }
    const Vec3 d = normalize(target - eye);
    // Turns the direction into the angles applyLook sets. Yaw runs from +z towards +x, so d = (1,
    // 0, 0) gives 90; pitch is positive looking down, hence the minus. The clamp keeps rounding
    // from pushing asin out of its domain, which would give NaN.
    s_->yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
    s_->pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * 180.0f / kPi;
    cam->transform().setPosition(eye);
    applyLook();
}

void ContentViewer::applyLook() {
    if (GameObject* cam = s_->camera.get()) cam->transform().setEulerAngles(Vec3(s_->pitch, s_->yaw, 0));
}

bool ContentViewer::handle(const SDL_Event& e) {
    auto slot = [](SDL_Keycode k) -> int {
        switch (k) {
        case SDLK_w: case SDLK_UP: return 0;
        case SDLK_s: case SDLK_DOWN: return 1;
        case SDLK_a: case SDLK_LEFT: return 2;
        case SDLK_d: case SDLK_RIGHT: return 3;
        case SDLK_q: return 4;
        case SDLK_e: return 5;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 6;
        default: return -1;
        }
    };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (const int i = slot(e.key.keysym.sym); i >= 0) {
            s_->keys[i] = down;
            return true;
        }
        // Repeats are skipped, or holding B would start and stop the bot over and over.
        if (down && !e.key.repeat && e.key.keysym.sym == SDLK_b) {
            if (const std::string why = toggleBot(); !why.empty()) Log::warning("viewer: " + why);
            return true;
        }
        if (down && !e.key.repeat && e.key.keysym.sym == SDLK_c) {
            toggleCamera();
            return true;
        }
        return e.key.keysym.sym == SDLK_b || e.key.keysym.sym == SDLK_c;
    }
    case SDL_MOUSEBUTTONDOWN: s_->dragging = true; return true;
    case SDL_MOUSEBUTTONUP: s_->dragging = false; return true;
    case SDL_MOUSEMOTION:
        if (!s_->dragging) return false;
        if (!following_) {
            // A fifth of a degree per pixel: 100 pixels turn the view by 20 degrees. The pitch
            // limit stops just short of straight up or down.
            s_->yaw += float(e.motion.xrel) * 0.2f;
            s_->pitch = std::clamp(s_->pitch + float(e.motion.yrel) * 0.2f, -89.0f, 89.0f);
            applyLook();
        }
        return true;
    default: return false;
    }
}

void ContentViewer::update(float dt) {
    GameObject* cam = s_->camera.get();
    if (!cam || following_) return;
    const bool* k = s_->keys;
    Transform& t = cam->transform();
    // Opposite keys cancel through the differences of bools. Forward and right follow the view,
    // while Q and E move along the world's vertical axis.
    Vec3 move = t.forward() * float(k[0] - k[1]) + t.right() * float(k[3] - k[2]) + Vec3(0, float(k[5] - k[4]), 0);
    if (length(move) < 1e-4f) return;
    const float speed = k[6] ? 80.0f : 20.0f;
    // Normalising makes a diagonal no faster than a straight move. The cap on dt limits one step
    // to 2 units, or 8 with Shift, after a long frame.
    t.setPosition(t.position() + normalize(move) * speed * std::min(dt, 0.1f));
}

bool ContentViewer::botRunning() const {
    const GameObject* v = s_->vehicle.get();
    return v && game::botRunning(*v);
}

// Returns an empty string on success, stopping included, or else the reason, which handle logs.
std::string ContentViewer::toggleBot() {
    GameObject* content = s_->content.get();
    if (!content) return "nothing is shown";
    if (GameObject* v = s_->vehicle.get(); v && game::botRunning(*v)) {
        game::stopBot(*v);
        return "";
    }
    // The vehicle is copied once and kept for later starts, even when startBot then fails.
    if (!s_->vehicle.get()) {
        Transform* start = findDeep(content->transform(), "StartPosition");
        if (!start) return path_ + " has no \"StartPosition\" to put a vehicle at";
        std::string why;
        GameObject* tmpl = Resources::load("Vehicles/0", why);
        if (!tmpl) return "cannot load Vehicles/0: " + why;
        GameObject* v = instantiate(*tmpl, start->position(), start->rotation());
        if (v) v->setTag("Player");
        if (!v) return "cannot copy Vehicles/0";
        v->setTag("Player");
        s_->vehicle = Ref<GameObject>(v);
    }
    if (const std::string why = game::startBot(*s_->vehicle.get()); !why.empty()) return why;
    if (!following_) toggleCamera();
    return "";
}

void ContentViewer::toggleCamera() {
    GameObject* cam = s_->camera.get();
    GameObject* v = s_->vehicle.get();
    if (!cam) return;
    auto* chase = cam->getComponent<ChaseCamera>();
    if (!following_ && v && chase) {
        chase->setTarget(v);
        chase->setEnabled(true);
        chase->snap();
        following_ = true;
    } else if (following_) {
        if (chase) chase->setEnabled(false);
        // The free camera goes on from where the follow left it.
        const Vec3 f = cam->transform().forward();
        // Without new angles applyLook would swing the camera back to where it looked before the
        // follow.
        s_->yaw = std::atan2(f.x, f.z) * 180.0f / kPi;
        s_->pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * 180.0f / kPi;
        applyLook();
        following_ = false;
    }
}

// The bytes C2 B7 are a middle dot in UTF-8. The space after each is needed, because a hex escape
// swallows following hex digits, such as the B of "B bot".
std::string ContentViewer::helpLine() const {
    return "viewing " + path_ + "  |  WASD move \xC2\xB7 Q/E down/up \xC2\xB7 Shift fast \xC2\xB7 drag look \xC2\xB7 B bot" +
           std::string(botRunning() ? " (on)" : "") + " \xC2\xB7 C camera (" + (following_ ? "follow" : "free") +
           ") \xC2\xB7 F12 screenshot";
}

} // namespace app
