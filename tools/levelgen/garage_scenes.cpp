/*
 * Builds the two garage menus as scenes: the hall with its turntable and camera, a hidden display
 * copy of every vehicle on offer, and the interface drawn over them. Each public builder makes the
 * stage first, then a "Script" object with the screen component, then the vehicles, and last the
 * canvas. The helpers hand their results over by filling fields of that component, so the lists it
 * holds are parallel and share one index per vehicle. Buttons reach the component through class
 * and method names given as strings. The canvas must exist before the customisation frame, lists
 * and tabs, and the last steps reorder its children so that notices and the dialog draw on top.
 */
#include "tools/levelgen/garage_scenes.hpp"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_trigger.hpp"
#include "game/common/numbering.hpp"
#include "game/content/garage_assets.hpp"
#include "game/menus/garage/bus_selection.hpp"
#include "game/menus/garage/list_snap.hpp"
#include "game/menus/panels/button_listner.hpp"
#include "game/menus/panels/menu_backdrop.hpp"
#include "game/menus/rewarded_video.hpp"
#include "game/menus/super_selection/super_car_selection_manager.hpp"
#include "game/menus/super_selection/super_hero_customization.hpp"
#include "game/progress/total_cash.hpp"
#include "game/track/damage_control.hpp"
#include "tools/levelgen/hero_builder.hpp"
#include "tools/levelgen/menu_scenes.hpp"
#include "tools/levelgen/scene_build.hpp"
#include "tools/levelgen/vehicle_builder.hpp"

namespace levelgen {

using namespace engine;

namespace {

constexpr unsigned kVideo = 0x8a3aff;

// Wraps an object as a click argument, for the buttons that pass themselves to their handler.
Value obj(Object* o) { return Value(o); }

// Searches depth first: a child is tested before its own children, and its whole subtree before
// the next sibling. The object passed in is not tested itself, the first match wins when names
// repeat, and the result is null when nothing matches.
GameObject* findChild(GameObject* g, const std::string& name) {
    for (Transform* t : g->transform().children()) {
        if (t->gameObject().name() == name) return &t->gameObject();
        if (GameObject* deeper = findChild(&t->gameObject(), name)) return deeper;
    }
    return nullptr;
}

// ---- the canvas and its pieces (the menus' own in menu_scenes.hpp) ---------------------------------

// A watch-a-video button: a RewardedVideo on it asks for the ad (a cash one pays 1000).
GameObject* videoButton(const std::string& name, GameObject* parent, const Anchor& a, Vec2 pos, Vec2 size, const std::string& caption,
                        bool cash, GameObject* noVideo) {
    // No target is given here because the click goes to a component on the button itself, which
    // can only be bound once the button exists.
    GameObject* b = iconButton(name, parent, a, pos, size, kVideo, "\u25B6", caption);
    auto* rv = b->addComponent<game::RewardedVideo>();
    rv->CashReward = cash;
    rv->NoVideo = noVideo;
    onClick(b, b, "RewardedVideo", "showRewardedVideo");
    return b;
}

// One animated property of one object. The callers here pass an empty path, meaning the object
// that carries the animator. Axes left out get a curve without keys, so a turn about y alone
// passes an empty x curve first.
AnimTrack track(const std::string& path, AnimProperty p, AnimationCurve x, AnimationCurve y = {}, AnimationCurve z = {}) {
    AnimTrack t;
    t.path = path;
    t.property = p;
    t.x = std::move(x);
    t.y = std::move(y);
    t.z = std::move(z);
    return t;
}
// Each pair is a time in seconds and a value. The pairs are stored as given, without sorting, so
// list them in time order.
AnimationCurve keys(std::vector<std::pair<float, float>> k) {
    AnimationCurve c;
    for (auto [t, v] : k) c.keys.push_back({t, v});
    return c;
}
// The clip takes the name of its state. Transitions are not set here: callers add them afterwards
// and refer to other states by this name, so renaming a state means changing the transitions that
// lead to it.
AnimState state(const std::string& name, float length, bool loop, std::vector<AnimTrack> tracks) {
    AnimState s;
    s.name = name;
    s.clip.name = name;
    s.clip.length = length;
    s.clip.loop = loop;
    s.clip.tracks = std::move(tracks);
    return s;
}

// A highlight that pulses while its animator is enabled (the list item under the marker).
void pulse(GameObject* g) {
    auto* a = g->addComponent<Animator>();
    a->ignoreTimeScale = true;
    // Grows to 1.12 at a quarter of a second, is back at 1 by half a second and rests for the
    // other half, so the loop joins without a jump. The same curve drives x and y.
    const auto s = keys({{0, 1}, {0.25f, 1.12f}, {0.5f, 1}, {1, 1}});
    a->states.push_back(state("Pulse", 1, true, {track("", AnimProperty::LocalScale, s, s)}));
    // Starts switched off; whoever marks the item as chosen enables the animator.
    a->setEnabled(false);
}

// ---- the stage ----------------------------------------------------------------------------------------

const VehicleDesc& vehicleDesc(const Catalogue& c, const char* kind, int number) {
    // The result refers into the catalogue, so the catalogue must outlive it. A missing vehicle
    // stops the build with an exception, because a skipped one would shift the index of those
    // after it in the screens' parallel lists.
    for (const VehicleDesc& v : c.vehicles)
        if (v.kind == kind && v.number == number) return v;
    throw std::runtime_error(std::string("garage: no ") + kind + " " + std::to_string(number) + " in the catalogue");
}

} // namespace

GarageDress dressVehicle(GameObject& car, const VehicleDesc& desc) {
    // Gives a built vehicle its garage materials and reports what was used. Tyres are found by
    // object name, the body by "CarMainBody", and two thin sticker panels are added under "Model".
    // Throws when either of these two objects is absent, but by then the tyres have already been
    // changed.
    GarageDress d;
    const std::string n = std::to_string(desc.number);
    // Super cars and ordinary vehicles take their side panels from different folders: number 3
    // gets "Garage/Skin/3" when its kind is "super" and "Garage/Sticker/3" otherwise. The tyre
    // material depends on the number alone.
    const std::string stickerMat = (desc.kind == "super" ? "Garage/Skin/" : "Garage/Sticker/") + n;
    d.tyre = asset<Material>("Garage/Tyre/" + n);
    d.sticker = asset<Material>(stickerMat);
    // Collects the car and all its descendants, level by level. The vector grows while it is
    // walked, so the loop goes by index: an iterator would be invalid after a push_back that
    // reallocates.
    std::vector<GameObject*> all = {&car};
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < all[i]->transform().childCount(); ++k) all.push_back(&all[i]->transform().child(k)->gameObject());
    for (GameObject* g : all)
        if (g->name() == "Tyre")
            if (auto* mr = g->getComponent<MeshRenderer>()) {
                // All tyres of the vehicle share one material, so changing that material's texture
                // later changes every wheel at once.
                mr->setSharedMaterial(d.tyre);
                d.tyres.emplace_back(g);
            }
    // Both are looked up from the car's root, but the panels below are placed in Model's frame
    // from the body's local position. That sum holds when the body sits directly under Model.
    GameObject* model = findChild(&car, "Model");
    GameObject* body = findChild(&car, "CarMainBody");
    if (!model || !body) throw std::runtime_error("garage: vehicle " + n + " has no Model/CarMainBody");
    d.body = body->getComponent<MeshRenderer>()->sharedMaterial();
    // The body's size in the model's frame: its mesh's bounds times its scale (a unit box scaled, or
    // a modelled shape at its own size).
    d.size = body->transform().localScale();
    Vec3 at = body->transform().localPosition();
    if (auto* mf = body->getComponent<MeshFilter>(); mf && mf->mesh) {
        // Size and centre are both scaled: a mesh 2 long with a scale of 1.5 counts as 3. Adding
        // the scaled centre matters for shapes modelled off their origin, whose panels would
        // otherwise sit beside the visible body.
        const Bounds b = mf->mesh->bounds();
        d.size = b.size() * body->transform().localScale();
        at += b.center() * body->transform().localScale();
    }
    // The panels lie just outside the body so that they do not flicker against its sides. For a
    // body 2 wide the centre is at 1 + 0.012, and with a thickness of 0.01 the inner face is at
    // 1.007.
    for (float side : {-1.0f, 1.0f})
        solid(side < 0 ? "Sticker L" : "Sticker R", model, at + Vec3(side * (d.size.x * 0.5f + 0.012f), 0, 0), Vec3(0),
              Vec3(0.01f, d.size.y * 0.8f, d.size.z * 0.78f), stickerMat, "box", false);
    return d;
}

namespace {

// The dressing's materials and measurements, plus the object that is switched on and off to show
// the vehicle.
struct Display : GarageDress {
    GameObject* root = nullptr;
};

// A display copy of a vehicle (body and wheels, no physics, sounds or effects), dressed as in a run,
// with a soft shadow and an exhaust that smokes.
Display stageVehicle(const VehicleDesc& desc, GameObject* parent, Scene& scene) {
    Display d;
    // Starts from the complete vehicle and takes parts away, so its shape in the garage comes from
    // the same builder as the playable one.
    GameObject* car = buildVehicle(desc, scene);
    std::vector<GameObject*> all = {car};
    for (size_t i = 0; i < all.size(); ++i)
        for (int k = 0; k < all[i]->transform().childCount(); ++k) all.push_back(&all[i]->transform().child(k)->gameObject());
    for (GameObject* g : all) {
        // Components to remove are gathered first, because destroying them while walking the
        // object's own list would change that list under the loop.
        std::vector<Component*> extra;
        for (const auto& comp : g->components()) {
            Component* cp = comp.get();
            // What stays is just what is needed to place and draw the object. A new kind of
            // component that is needed for drawing has to be added to this test, or it vanishes
            // from the garage.
            if (dynamic_cast<Transform*>(cp) || dynamic_cast<MeshFilter*>(cp) || dynamic_cast<MeshRenderer*>(cp)) continue;
            extra.push_back(cp);
        }
        // Removed last to first, so a component goes before the ones added ahead of it that it may
        // rely on.
        for (auto it = extra.rbegin(); it != extra.rend(); ++it) destroyImmediate(*it);
    }
    // Drops whatever tag the builder set, so that a search by tag does not take a display copy for
    // the vehicle in play.
    car->setTag("Untagged");
    car->transform().setParent(&parent->transform(), false);
    car->transform().setLocalPosition(Vec3(0, 0.72f, 0));
    // Assigns only the dressing part of the display; the root is set separately. Dressing, shadow
    // and exhaust all come after the stripping, which would otherwise remove the exhaust's
    // particle system.
    static_cast<GarageDress&>(d) = dressVehicle(*car, desc);
    d.root = car;
    const Vec3 size = d.size;
    // Sits 0.66 below the car, which itself stands 0.72 above the turntable's origin, so the
    // shadow is at 0.06. That is clear of the spokes, whose tops are at about 0.017.
    solid("Shadow", car, Vec3(0, -0.66f, 0), Vec3(0), Vec3(size.x * 1.9f, 1, size.z * 1.35f), "Garage/Shadow", "plane", false);
    // Placed 0.1 beyond the rear face: a body 4 long puts it at z -2.1. The name matters, because
    // the scene builders find this object again by searching for "Exhaust".
    GameObject* exhaust = node("Exhaust", car, Vec3(size.x * 0.3f, -0.35f, -size.z * 0.5f - 0.1f), false);
    exhaust->transform().setLocalEulerAngles(Vec3(-10, 180, 0));
    auto* smoke = particles(exhaust, 0xb8c0cc, 14, true);
    smoke->startSpeed = 1.2f;
    smoke->startSize = 0.35f;
    smoke->startLifetime = 1.4f;
    smoke->startColor = rgb(0xb8c0cc, 0.45f);
    smoke->shapeAngle = 12;
    return d;
}

struct Stage {
    // What the scene builders need from the finished hall in order to wire up the screen; the
    // remaining objects are reached only through the hall.
    GameObject* hall = nullptr;
    GameObject* turntable = nullptr;
    GameObject* camera = nullptr;
    GameObject* decor = nullptr;   // shown on devices with memory to spare
    ParticleSystem* change = nullptr;
    ParticleSystem* unlock = nullptr;
};

void poseCamera(GameObject* cam, Vec3 from, Vec3 at) {
    // The position has to be set first, since lookAt turns the camera from wherever it stands at
    // that moment. The camera has no parent, so local and world coordinates agree.
    cam->transform().setLocalPosition(from);
    cam->transform().lookAt(at);
}

// The garage hall: a tiled floor, a curved wall with neon strips, ceiling lights, a turntable in
// the middle and the camera with its two views.
Stage stage(Scene& into, Vec3 tableAt, Vec3 viewFrom, Vec3 viewAt, Vec3 closeFrom, Vec3 closeAt) {
    Stage s;
    GameObject* look = GameObject::create("Backdrop", into);
    look->addComponent<game::MenuBackdrop>()->Sky = asset<Material>("Skies/6");
    GameObject* sun = GameObject::create("Sun", into);
    sun->transform().setLocalEulerAngles(Vec3(55, 150, 0));
    auto* sunLight = sun->addComponent<Light>();
    sunLight->type = LightType::Directional;
    sunLight->intensity = 0.9f;

    GameObject* hall = GameObject::create("Hall", into);
    s.hall = hall;
    solid("Floor", hall, Vec3(0, -0.5f, 0), Vec3(0), Vec3(60, 1, 60), "Garage/Floor", "box", false);
    for (int i = 0; i < 11; ++i) {   // the wall: an arc behind the stage
        // Eleven panels at 15 degree steps from -75 to 75, on a circle of radius 16 around the
        // hall's origin. Panel 5 has angle 0 and stands straight behind at z -16. Neighbouring
        // centres are about 4.18 apart and a panel is 4.3 wide, so the edges overlap and leave no
        // gap.
        const float a = -75.0f + 15.0f * float(i);
        const Vec3 at(std::sin(a * kDeg2Rad) * 16, 4, -std::cos(a * kDeg2Rad) * 16);
        solid("Wall " + std::to_string(i), hall, at, Vec3(0, -a, 0), Vec3(4.3f, 8, 0.4f), "Colors/1a2238", "box", false);
        // Moves the strip 0.25 toward the middle of the arc. The wall reaches 0.2 from its centre
        // and the strip is 0.1 deep, so its back just meets the wall's face. The colours alternate
        // from panel to panel.
        solid("Neon " + std::to_string(i), hall, at + Vec3(0, -1.2f, 0) * 1.0f + Vec3(std::sin(a * kDeg2Rad), 0, -std::cos(a * kDeg2Rad)) * -0.25f,
              Vec3(0, -a, 0), Vec3(4.3f, 0.12f, 0.1f), i % 2 ? "Glow/28c8ff" : "Glow/ff3ad0", "box", false);
    }
    for (int i = 0; i < 3; ++i)
        solid("CeilingLight " + std::to_string(i), hall, Vec3(-5 + 5.0f * float(i), 7.5f, -2), Vec3(0), Vec3(3, 0.15f, 0.5f),
              "Glow/fff6d0", "box", false);
    // Positions are offsets from the table, so the lighting follows when a scene moves its stage
    // off centre.
    const struct { Vec3 at; unsigned colour; float intensity; } lamps[] = {
        {tableAt + Vec3(-4, 5, 4), 0xfff0d8, 1.6f}, {tableAt + Vec3(4, 4, 2), 0x9ad0ff, 1.2f}, {tableAt + Vec3(0, 5, -5), 0xff9ae0, 0.8f}};
    for (const auto& l : lamps) {
        GameObject* g = node("Lamp", hall, l.at);
        auto* light = g->addComponent<Light>();
        light->type = LightType::Point;
        light->color = rgb(l.colour);
        light->intensity = l.intensity;
        light->range = 14;
    }

    // The decoration of the hall: tyre stacks, tool cabinets and a workbench.
    s.decor = node("GarageDecor", hall, Vec3(0), false);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            solid("TyreStack", s.decor, Vec3(-9.5f + 1.3f * float(i), 0.25f + 0.45f * float(k), -8.5f + 0.4f * float(i)), Vec3(0),
                  Vec3(1.2f, 0.42f, 1.2f), "Materials/Tyre", "cylinder", false);
    for (int i = 0; i < 4; ++i) {
        solid("Cabinet", s.decor, Vec3(6.5f + 1.3f * float(i), 1, -10.5f + 0.8f * float(i)), Vec3(0, -25, 0), Vec3(1.2f, 2, 0.7f),
              i % 2 ? "Colors/e0284a" : "Colors/c8ccd4", "box", false);
    }
    solid("Workbench", s.decor, Vec3(-6, 0.5f, -11), Vec3(0, 20, 0), Vec3(4, 1, 1.2f), "Materials/Wood", "box", false);
    solid("Barrel", s.decor, Vec3(10, 0.6f, -4), Vec3(0), Vec3(0.9f, 1.2f, 0.9f), "Colors/1a8cff", "cylinder", false);

    // Plinth, turntable and effects are placed relative to this node, so tableAt alone moves the
    // whole stage.
    GameObject* table = node("Stage", hall, tableAt);
    // Slightly wider than the plinth, so it shows as a glowing ring around it.
    solid("PlinthRim", table, Vec3(0, 0.1f, 0), Vec3(0), Vec3(7.2f, 0.2f, 7.2f), "Glow/28c8ff", "cylinder", false);
    solid("Plinth", table, Vec3(0, 0.14f, 0), Vec3(0), Vec3(7.0f, 0.28f, 7.0f), "Colors/2a3040", "cylinder", false);
    s.turntable = node("Turntable", table, Vec3(0, 0.3f, 0));
    solid("Top", s.turntable, Vec3(0, -0.01f, 0), Vec3(0), Vec3(6.4f, 0.04f, 6.4f), "Colors/3a4258", "cylinder", false);
    // Each bar runs through the centre from edge to edge, so eight of them 22.5 degrees apart
    // cover the half turn and look like sixteen spokes.
    for (int i = 0; i < 8; ++i)   // spokes that show it turning
        solid("Spoke", s.turntable, Vec3(0, 0.012f, 0), Vec3(0, 22.5f * float(i), 0), Vec3(0.08f, 0.01f, 6.2f), "Colors/ffc21a", "box", false);
    auto* turn = s.turntable->addComponent<Animator>();
    turn->ignoreTimeScale = true;
    // One turn in 24 seconds, 15 degrees a second. The curve is linear and ends at 360, the same
    // pose as 0, so the loop has no visible seam or change of speed.
    turn->states.push_back(state("Spin", 24, true, {track("", AnimProperty::LocalRotation, {}, AnimationCurve::linear(0, 0, 24, 360))}));

    // A single burst each time it is played, not a stream. Both effects belong to the table and
    // not to the turntable, so they do not turn with the vehicle.
    GameObject* fx = node("ChangeParticles", table, Vec3(0, 1, 0));
    s.change = particles(fx, 0x7ae0ff, 0);
    s.change->burstCount = 60;
    s.change->loop = false;
    s.change->duration = 0.6f;
    s.change->startSize = 0.18f;
    s.change->shapeAngle = 80;
    GameObject* burst = node("UnlockParticles", table, Vec3(0, 2.5f, 0));
    s.unlock = particles(burst, 0xffc21a, 0);
    s.unlock->burstCount = 120;
    s.unlock->loop = false;
    s.unlock->duration = 1;
    s.unlock->gravityModifier = 0.6f;
    s.unlock->shapeAngle = 70;

    // The camera: the stage view, and the close view the customisation moves to and back.
    GameObject* cam = GameObject::create("Main Camera", into);
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 45;
    camera->farClipPlane = 300;
    cam->addComponent<AudioSource>()->playOnAwake = false;
    // The camera is put in the close pose only to read its angles. The view pose must come second,
    // because the camera is left standing in it.
    poseCamera(cam, closeFrom, closeAt);
    const Vec3 closeEuler = cam->transform().localEulerAngles();
    poseCamera(cam, viewFrom, viewAt);
    Vec3 viewEuler = cam->transform().localEulerAngles();
    // Shifts a by whole turns until it is within 180 degrees of b. With a = 350 and b = 10 the
    // difference 340 becomes -20 and the result is -10, so the camera turns 20 degrees instead of
    // swinging 340 the other way.
    auto near = [](float a, float b) { return b + std::remainder(a - b, 360.0f); };   // the short way round
    const Vec3 closeE(near(closeEuler.x, viewEuler.x), near(closeEuler.y, viewEuler.y), near(closeEuler.z, viewEuler.z));
    auto* anim = cam->addComponent<Animator>();
    // A one-second eased clip that carries the camera from one position and set of angles to
    // another, axis by axis. Angles are interpolated as plain numbers, which is why the close ones
    // are brought near the view's first.
    auto move = [&](const char* name, Vec3 p0, Vec3 e0, Vec3 p1, Vec3 e1) {
        return state(name, 1, false,
                     {track("", AnimProperty::LocalPosition, AnimationCurve::easeInOut(0, p0.x, 1, p1.x), AnimationCurve::easeInOut(0, p0.y, 1, p1.y),
                            AnimationCurve::easeInOut(0, p0.z, 1, p1.z)),
                      track("", AnimProperty::LocalRotation, AnimationCurve::easeInOut(0, e0.x, 1, e1.x), AnimationCurve::easeInOut(0, e0.y, 1, e1.y),
                            AnimationCurve::easeInOut(0, e0.z, 1, e1.z))});
    };
    // Starts and ends in the same pose, so the camera holds still until the zoom is asked for.
    AnimState view = move("Garage", viewFrom, viewEuler, viewFrom, viewEuler);
    // The transition names the state it leads to and what fires it. Both strings are matched by
    // name, so they must agree with the state names here and with what the screen raises.
    view.transitions.push_back({"ZoomIn", "zoomInMyCamera"});
    AnimState in = move("ZoomIn", viewFrom, viewEuler, closeFrom, closeE);
    in.transitions.push_back({"ZoomOut", "zoomOutMyCamera"});
    AnimState out = move("ZoomOut", closeFrom, closeE, viewFrom, viewEuler);
    // Zooming out leads back to the resting state by itself when the clip has run its full length,
    // with nothing to raise. The second way out lets the player open the customisation again
    // before that.
    AnimTransition back;
    back.to = "Garage";
    back.hasExitTime = true;
    back.exitTime = 1;
    out.transitions.push_back(back);
    out.transitions.push_back({"ZoomIn", "zoomInMyCamera"});
    anim->states = {view, in, out};
    s.camera = cam;
    return s;
}

// ---- the garage interface ------------------------------------------------------------------------------

struct Ui {
    // What is still needed once the common interface is built: the canvas that lists and tabs are
    // attached to, and the video notice that is moved to the front at the end.
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* noVideo = nullptr;
};

// A bar of the specifications: its label and a filled image.
Image* specBar(GameObject* box, const char* name, const char* caption, float y, unsigned colour) {
    label(box, std::string(name) + "Label", caption, 24, kTopLeft, Vec2(70, y), Vec2(120, 34), TextAnchor::MiddleLeft, 0xc8d8f0)->wrap = false;
    GameObject* frame = rect(std::string(name) + "Bar", box, kTopLeft, Vec2(232, y), Vec2(200, 22));
    image(frame, 0x000000, 0.6f);
    // Stretched over the frame and 6 smaller in each direction, which leaves a border of 3 all
    // round: 194 by 16 inside a frame of 200 by 22.
    GameObject* fill = rect("Fill", frame, kStretch, Vec2(0), Vec2(-6, -6));
    auto* im = image(fill, colour);
    im->type = ImageType::Filled;
    im->fillMethod = FillMethod::Horizontal;
    // Empty until the screen sets the amount for the vehicle shown; the returned image is the
    // handle it does that with.
    im->setFillAmount(0);
    return im;
}

// The padlock of a locked vehicle: LockImg → Frame → Padlock, whose animator shakes it once and
// then rests in a state tagged "empty" (the garage starts it again when the view shows a lock). It
// stands small at the left end of the price, so the vehicle on the stage stays in full view.
GameObject* lockOverlay(GameObject* parent) {
    GameObject* lock = rect("LockImg", parent, kBottom, Vec2(-168, 196), Vec2(110, 130), false);
    // Shrinks the drawing as a whole, so the parts below keep their full-size numbers: 110 by 130
    // appears as 60.5 by 71.5.
    lock->transform().setLocalScale(Vec3(0.55f));
    GameObject* frame = rect("Frame", lock, kStretch, Vec2(0), Vec2(0));
    GameObject* padlock = rect("Padlock", frame, kCentre, Vec2(0), Vec2(110, 130));
    GameObject* shackle = rect("Shackle", padlock, kTop, Vec2(0, -32), Vec2(70, 64));
    // The shackle is three plain bars: two uprights 56 high and a crossbar over them.
    for (const auto& [name, a, pos, size] : {std::tuple{"Left", kBottomLeft, Vec2(8, 28), Vec2(16, 56)},
                                             std::tuple{"Right", kBottomRight, Vec2(-8, 28), Vec2(16, 56)},
                                             std::tuple{"Top", kTop, Vec2(0, -8), Vec2(70, 16)}})
        image(rect(name, shackle, a, pos, size), 0xc8ccd4);
    GameObject* bodyG = rect("Body", padlock, kBottom, Vec2(0, 40), Vec2(110, 80));
    image(bodyG, kGold);
    image(rect("Keyhole", bodyG, kCentre, Vec2(0, 2), Vec2(18, 34)), 0x3a2a08);
    auto* a = padlock->addComponent<Animator>();
    a->ignoreTimeScale = true;
    // Swings about z by 12 degrees each way, then by 8, and ends at 0, so the padlock is upright
    // when the resting state takes over.
    AnimState shake = state("Shake", 0.6f, false,
                            {track("", AnimProperty::LocalRotation, {}, {}, keys({{0, 0}, {0.1f, 12}, {0.2f, -12}, {0.3f, 8}, {0.4f, -8}, {0.6f, 0}}))});
    AnimTransition done;
    done.to = "Rest";
    done.hasExitTime = true;
    shake.transitions.push_back(done);
    // Has no tracks and loops, so the padlock simply stays as the shake left it.
    AnimState rest = state("Rest", 1, true, {});
    rest.tag = "empty";
    a->states = {shake, rest};
    return lock;
}

// The notice that the cash is short: pops in, stays, hides itself.
GameObject* toast(GameObject* parent) {
    GameObject* t = rect("NotEnoughCash", parent, kCentre, Vec2(0, -20), Vec2(560, 90), false);
    image(t, kStop, 0.95f);
    label(t, "Text", "NOT ENOUGH CASH!", 40, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, 0xffffff)->wrap = false;
    auto* a = t->addComponent<Animator>();
    a->ignoreTimeScale = true;
    // Pops from 0.3 past full size to 1.1, settles at 1 by 0.4 seconds, holds until 2 and shrinks
    // a little before it disappears.
    const auto s = keys({{0, 0.3f}, {0.25f, 1.1f}, {0.4f, 1}, {2.0f, 1}, {2.3f, 0.8f}});
    // The second track switches the notice itself off at 2.3 seconds, so showing it again means
    // activating the object. The key at 2.29 keeps the value at 1 until just before the end;
    // without it the curve would slide from 1 to 0 over the whole clip.
    a->states.push_back(state("Show", 2.3f, false, {track("", AnimProperty::LocalScale, s, s), track("", AnimProperty::Active, keys({{0, 1}, {2.29f, 1}, {2.3f, 0}}))}));
    return t;
}

// The interface every garage shows over its stage: the top row, browsing arrows, the figures, the
// price and the buttons of an owned or a locked vehicle, the upgrade dialog.
Ui garageUi(game::GarageScreen& g, Scene& into, GameObject* script, const char* component, const std::string& title) {
    // The component string has to be the class name of g as it sits on the script object, because
    // each button finds its handler by that name and a method name. The compiler does not check
    // these strings, so renaming a method means changing them here too.
    Ui ui;
    ui.canvas = canvasOf(into);
    ui.panel = rect("UIPanel", ui.canvas, kStretch, Vec2(0), Vec2(0));
    GameObject* p = ui.panel;
    g.UIPanel = p;
    // The back button and the drive button share one handler and differ only in the word they
    // pass, "Back" or "Next".
    iconButton("BackButton", p, kTopLeft, Vec2(70, -150), Vec2(96, 96), kStop, "\u276E", "", script, component, "ControlsHandling",
               Value(std::string("Back")));
    label(p, "Title", title, 30, kTop, Vec2(0, -118), Vec2(600, 40), TextAnchor::MiddleCenter, kGold)->wrap = false;
    g.truckNameText = label(p, "VehicleName", "", 58, kTop, Vec2(0, -170), Vec2(800, 74), TextAnchor::MiddleCenter, 0xffffff);
    g.truckNameText->outlineWidth = 4;
    g.truckNameText->wrap = false;
    GameObject* cash = rect("Cash", p, kTopRight, Vec2(-125, -140), Vec2(200, 70));
    image(cash, 0x000000, 0.55f);
    g.Totalcash = label(cash, "CashText", "0$", 36, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    // The totalCash component and the screen are given the same text object, so both refer to the
    // one figure in the corner.
    cash->addComponent<game::totalCash>()->CashText = g.Totalcash.get();
    // Made before the first video button, since each of those takes a pointer to it. It hangs from
    // the canvas and not from the panel, so it can still appear while the panel is hidden.
    ui.noVideo = rect("NoVideo", ui.canvas, kCentre, Vec2(0, 170), Vec2(620, 90), false);
    image(ui.noVideo, kMenuPanel, 0.95f);
    label(ui.noVideo, "Text", "NO VIDEO RIGHT NOW: CHECK THE CONNECTION", 26, kStretch, Vec2(0), Vec2(-20, 0));
    g.freecash1 = videoButton("FreeCash", p, kTopRight, Vec2(-125, -235), Vec2(200, 96), "+1000$ FREE", true, ui.noVideo);

    // Mind the arguments: the previous arrow passes 1 and the next arrow passes 0 to the same
    // method.
    iconButton("PrevButton", p, {{0, 0.5f}, {0, 0.5f}}, Vec2(80, 10), Vec2(110, 140), kBlue, "\u25C0", "", script, component, "BusChange",
               Value(1));
    iconButton("NextButton", p, {{1, 0.5f}, {1, 0.5f}}, Vec2(-80, 10), Vec2(110, 140), kBlue, "\u25B6", "", script, component, "BusChange",
               Value(0));

    GameObject* specs = rect("Specs", p, kBottomLeft, Vec2(230, 105), Vec2(420, 150));
    image(specs, kMenuPanel, 0.85f);
    g.speed = specBar(specs, "Speed", "SPEED", -32, 0x2ae05a);
    g.Power = specBar(specs, "Power", "POWER", -75, 0xffc21a);
    g.chargeCap = specBar(specs, "Nitro", "NITRO", -118, 0x28c8ff);

    GameObject* priceBox = rect("PriceBox", p, kBottom, Vec2(0, 190), Vec2(260, 64), false);
    image(priceBox, 0x000000, 0.6f);
    g.TrainPrice = label(priceBox, "PriceText", "0$", 40, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold);
    // The screen holds two handles: the box, for showing or hiding the whole thing, and the Button
    // component inside it, for the button's own state.
    GameObject* buyBox = rect("BuyButton", p, kBottom, Vec2(-130, 90), Vec2(230, 110), false);
    GameObject* buy = iconButton("BuyB", buyBox, kStretch, Vec2(0), Vec2(0), kGo, "$", "BUY", script, component, "Buy");
    // With stretched anchors a size of zero means no difference from the parent, so the button
    // fills its box of 230 by 110.
    buy->getComponent<RectTransform>()->sizeDelta = Vec2(0);
    g.BuyButton = buyBox;
    g.BuyB = buy->getComponent<Button>();
    // Two places are shared. Buy and Upgrade both sit at -130, Try and Customise both at 130, so a
    // locked vehicle should show one pair and an owned one the other. Showing both at once would
    // stack them.
    g.FreeTrial = videoButton("FreeTrial", p, kBottom, Vec2(130, 90), Vec2(230, 110), "TRY FOR ONE RUN", false, ui.noVideo);
    g.FreeTrial->setActive(false);
    g.UpgradeButton = iconButton("UpgradeButton", p, kBottom, Vec2(-130, 90), Vec2(230, 110), 0xe07a1a, "\u2B06", "UPGRADE", script,
                                 component, "UpgradePanalButton", Value(true));
    g.UpgradeButton->setActive(false);
    g.customizationBtn = iconButton("CustomizeButton", p, kBottom, Vec2(130, 90), Vec2(230, 110), kBlue, "\u270E", "CUSTOMISE", script,
                                    component, "customizationBtnFun");
    g.customizationBtn->setActive(false);
    GameObject* next = iconButton("SelectButton", p, kBottomRight, Vec2(-150, 90), Vec2(240, 120), kGo, "\u2714", "DRIVE", script,
                                  component, "ControlsHandling", Value(std::string("Next")));
    next->setActive(false);
    g.next_btn = next->getComponent<Button>();
    g.LockImg = lockOverlay(p);
    g.toastMsgText = toast(ui.canvas);

    // The upgrade dialog: the question, or the not-enough-cash box, and a cash video.
    GameObject* up = modal("UpgradePanal", ui.canvas, "UPGRADE", Vec2(820, 500), 0xe07a1a);
    GameObject* box = boxOf(up);
    g.UpgradeText = label(box, "Question", "", 32, kCentre, Vec2(0, 110), Vec2(760, 80));
    label(box, "Gain", "+10 SPEED   +10 POWER   +10 NITRO", 28, kCentre, Vec2(0, 50), Vec2(760, 50), TextAnchor::MiddleCenter, 0x7ae07a);
    // The question and the cash box below occupy the same spot in the dialog, and the screen keeps
    // a handle to each so that it can show one in place of the other.
    GameObject* ask = rect("UpgradeBox", box, kBottom, Vec2(0, 170), Vec2(760, 110));
    button("YesButton", ask, kCentre, Vec2(170, 0), Vec2(280, 100), kGo, "UPGRADE", script, component, "Upgrade");
    // Declining goes through the same method as the main upgrade button, which passes true where
    // this one and the OK button pass false.
    button("NoButton", ask, kCentre, Vec2(-170, 0), Vec2(280, 100), kGrey, "NOT NOW", script, component, "UpgradePanalButton", Value(false));
    g.upgradebox = ask;
    GameObject* shortBox = rect("CashBox", box, kBottom, Vec2(0, 170), Vec2(760, 110), false);
    label(shortBox, "Text", "NOT ENOUGH CASH FOR THE UPGRADE YET.", 28, kTop, Vec2(0, 20), Vec2(740, 40), TextAnchor::MiddleCenter, 0xff9ab0);
    button("OkButton", shortBox, kCentre, Vec2(0, -25), Vec2(280, 90), kGrey, "OK", script, component, "UpgradePanalButton", Value(false));
    g.cashbox = shortBox;
    g.freecash2 = videoButton("FreeCash", box, kBottom, Vec2(0, 62), Vec2(300, 96), "+1000$ FREE", true, ui.noVideo);
    g.freecash2->setActive(false);
    g.UpgradePanal = up;
    return ui;
}

// The customisation view's frame: the top bar, the close button (which names itself as the panel
// it closes) and the tab column on the right; tabs rest at x -127 and stick out to -180 when chosen.
GameObject* tabButton(const std::string& name, GameObject* parent, float y, unsigned colour, const std::string& icon, const std::string& caption,
                      GameObject* script, const char* component, const char* method) {
    GameObject* b = iconButton(name, parent, kCentre, Vec2(game::GarageScreen::kTabRest, y), Vec2(200, 190), colour, icon, caption);
    // Bound after creation because the tab passes itself as the argument, which tells the handler
    // which tab was pressed.
    onClick(b, script, component, method, obj(b));
    // Flat in x and y as well as inactive, so a tab needs both activating and scaling up before it
    // can be seen.
    b->transform().setLocalScale(Vec3(0, 0, 1));
    b->setActive(false);
    return b;
}

void customisationFrame(game::GarageScreen& g, const Ui& ui, GameObject* script, const char* component) {
    // Anchored to both top corners with a width difference of 0, so it spans the canvas at any
    // width and is 70 high.
    GameObject* bar = rect("CustomizeTopBar", ui.canvas, {{0, 1}, {1, 1}}, Vec2(0, -130), Vec2(0, 70), false);
    image(bar, kMenuPanel, 0.85f);
    label(bar, "Text", "CUSTOMISE", 40, kStretch, Vec2(0), Vec2(0), TextAnchor::MiddleCenter, kGold)->wrap = false;
    g.customizationTopBar = bar;
    GameObject* close = iconButton("CloseCustomize", ui.canvas, kTopRight, Vec2(-70, -130), Vec2(96, 96), kStop, "\u2715", "");
    onClick(close, script, component, "closeCustomizationPanel", obj(close));
    close->setActive(false);
    g.customizationCloseBtn = close;
}

// A sliding list: a masked strip that scrolls vertically, one item per box, each box a list-box
// element (its place is the item's index) whose animator pulses while its item is under the marker.
struct ListItem {
    // White leaves a picture's own colours unchanged. An item without a sprite is a plain square
    // of this colour, which is how the paint swatches are made.
    unsigned colour = 0xffffff;
    std::string sprite;
};
GameObject* slidingList(const std::string& name, GameObject* parent, Vec2 hiddenAt, const std::vector<ListItem>& items, const char* tag,
                        float markerFromTop, float pivotY = 0.5f) {
    // Boxes are 80 high and 92 apart, which leaves a gap of 12 between them.
    constexpr float kW = 150, kH = 360, kItem = 80, kStep = 92;
    GameObject* list = rect(name, parent, kCentre, hiddenAt, Vec2(kW, kH), false);
    // The position is applied again after the pivot changes, because it refers to the pivot: at
    // pivotY 1 hiddenAt is the list's top edge, at 0.5 its middle.
    list->getComponent<RectTransform>()->pivot = Vec2(0.5f, pivotY);
    list->getComponent<RectTransform>()->setAnchoredPosition(hiddenAt);
    image(list, kMenuPanel, 0.8f, true);
    list->addComponent<RectMask>();
    auto* scroll = list->addComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ScrollMovement::Elastic;
    // Padding above and below lets the first and the last item reach the marker.
    const float top = markerFromTop - kItem * 0.5f, bottom = kH - markerFromTop - kItem * 0.5f;
    const float height = top + bottom + kStep * float(items.size() - 1) + kItem;
    GameObject* content = rect("Content", list, {{0, 1}, {1, 1}}, Vec2(0), Vec2(0, height));
    // Hung from its top edge, so the list opens with item 0 under the marker and the content
    // extends downward from there.
    content->getComponent<RectTransform>()->pivot = Vec2(0.5f, 1);
    content->getComponent<RectTransform>()->setAnchoredPosition(Vec2(0));
    scroll->content = content->getComponent<RectTransform>();
    scroll->viewport = list->getComponent<RectTransform>();
    // Must equal the spacing of the boxes, or the list would come to rest with the marker between
    // two items.
    list->addComponent<game::ListSnap>()->step = kStep;
    for (size_t k = 0; k < items.size(); ++k) {
        // The boxes are the content's only children and are added in item order. Since a box's
        // place among its siblings is the item's index, nothing else may be put into the content.
        GameObject* box = rect("Box" + std::to_string(k), content, kTop, Vec2(0, -(top + kItem * 0.5f + kStep * float(k))), Vec2(kItem + 24, kItem));
        image(box, 0x24304a, 1, true);
        pulse(box);
        GameObject* item = rect("Item", box, kCentre, Vec2(0), Vec2(kItem - 8, kItem - 8));
        auto* im = image(item, items[k].colour, 1, true);
        if (!items[k].sprite.empty()) {
            im->sprite = asset<Sprite>(items[k].sprite);
            im->preserveAspect = true;
        }
        // The tag tells the marker's handler which list the item belongs to; the trigger lets the
        // two meet.
        item->setTag(tag);
        item->addComponent<UiTrigger>();
    }
    return list;
}

// A panel of buttons, each bound to one operation with its number.
GameObject* buttonGrid(const std::string& name, GameObject* parent, Vec2 at, const std::vector<std::string>& sprites, GameObject* target,
                       const char* component, const char* method, std::vector<GameObject*>* made = nullptr) {
    const int cols = 2;
    // Rounds up, so an odd count still gets a row for its last button: seven pictures take four
    // rows and a panel 480 high.
    const int rows = int((sprites.size() + 1) / 2);
    GameObject* grid = rect(name, parent, kCentre, at, Vec2(250, 20 + 115.0f * float(rows)), false);
    image(grid, kMenuPanel, 0.85f, true);
    for (size_t k = 0; k < sprites.size(); ++k) {
        // Fills row by row. Button 5 is in column 1 of row 2, at x 182 and y -296 from the panel's
        // top left corner.
        const int c = int(k) % cols, r = int(k) / cols;
        GameObject* b = button("Option" + std::to_string(k), grid, kTopLeft, Vec2(68 + 114.0f * float(c), -66 - 115.0f * float(r)), Vec2(104, 104),
                               0x24304a, "", target, component, method, Value(int(k)));
        GameObject* pic = rect("Picture", b, kStretch, Vec2(0), Vec2(-12, -12));
        auto* im = image(pic, 0xffffff);
        im->sprite = asset<Sprite>(sprites[k]);
        im->preserveAspect = true;
        // Appended in order, so the caller can use a button's place in the vector as its option
        // number.
        if (made) made->push_back(b);
    }
    return grid;
}

// Gives paths such as "Sprites/Tyres/0" counting up from 0. The textures below are numbered in the
// same way, so picture k on a button or list item has to show texture k.
std::vector<std::string> spritesOf(const char* folder, int n) {
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) out.push_back(std::string("Sprites/") + folder + "/" + std::to_string(k));
    return out;
}

// The hero-skin buttons: each picks skin k (and with it hero k) on the car shown.
GameObject* heroSkinPanel(GameObject* parent, Vec2 at, GameObject* manager, const char* component, std::shared_ptr<Material> previewMat,
                          std::vector<std::shared_ptr<Texture>> previewTextures) {
    std::vector<GameObject*> buttons;
    // The grid binds the buttons to the manager when the caller has one. The selection scene
    // passes null for both manager and component, and there the panel's own component, bound
    // below, does the work.
    GameObject* panel = buttonGrid("HeroSkins", parent, at, spritesOf("Skins", game::kHeroSkins), manager, component, "SetHeroTexture", &buttons);
    auto* shc = panel->addComponent<game::SuperHeroCustomization>();
    // The component receives one material and the textures to choose from for it; which object
    // visibly changes therefore depends on the material the caller passes.
    shc->SuperHeroCarMat = std::move(previewMat);
    shc->SuperHeroCarTexure = std::move(previewTextures);
    for (size_t k = 0; k < buttons.size(); ++k) {
        onClick(buttons[k], panel, "SuperHeroCustomization", "SetHeroTexture", Value(int(k)));
        pulse(buttons[k]);
        // The buttons start hidden one by one, not just through their panel, so opening the panel
        // has to activate them too. Their order in the component's list is the skin number.
        buttons[k]->setActive(false);
        shc->Buttons.push_back(buttons[k]);
    }
    return panel;
}

std::vector<std::shared_ptr<Texture>> textures(const char* folder, int n) {
    std::vector<std::shared_ptr<Texture>> out;
    for (int k = 0; k < n; ++k) out.push_back(asset<Texture>(std::string("Textures/") + folder + "/" + std::to_string(k)));
    return out;
}

void sounds(game::GarageScreen& g, GameObject* script) {
    g.rewardSound = sound(script, "RewardSound", "Audio/reward");
    g.unableToBuySound = sound(script, "UnableToBuySound", "Audio/fail");
    g.selectionSound = sound(script, "SelectionSound", "Audio/click");
}

} // namespace

// ---- "Selection" -------------------------------------------------------------------------------------

void buildSelectionScene(const Catalogue& c, Scene& into) {
    // The stage comes before the screen's fields are filled, since its effects, decoration and
    // camera animator are what they are filled with.
    Stage st = stage(into, Vec3(0), Vec3(5.4f, 3.4f, 10.6f), Vec3(0, 1.1f, 0), Vec3(3.9f, 2.2f, 8.4f), Vec3(1.3f, 0.8f, 0));
    GameObject* script = GameObject::create("Script", into);
    auto* bs = script->addComponent<game::BusSelection>();
    sounds(*bs, script);
    bs->carChangeParticles = st.change;
    bs->unlockItemParticles = st.unlock;
    bs->garageData = st.decor;
    bs->cameraAnim = st.camera->getComponent<Animator>();

    GameObject* markerHost = nullptr;   // made below; the vehicles' materials go on its handler
    std::vector<Display> shown;
    // Every pass adds one entry to each per-vehicle list, so index v means the same vehicle in all
    // of them. A new list must be filled here as well, and none may be filled conditionally.
    for (int v = 0; v < game::Vehicles::kGarageCount; ++v) {
        const VehicleDesc& d = vehicleDesc(c, "vehicle", v);
        GameObject* spot = node("Pos" + std::to_string(v), st.turntable);
        bs->vehicalPos.emplace_back(&spot->transform());
        // Parented to the turntable, so the vehicle turns with it. All of them stand on the same
        // spot and start hidden; the screen shows one at a time.
        Display disp = stageVehicle(d, st.turntable, into);
        disp.root->setActive(false);
        bs->myVehicles.emplace_back(disp.root);
        bs->carExhaustparticles.emplace_back(findChild(disp.root, "Exhaust"));
        bs->trcukNames.push_back(d.name);
        bs->Price.push_back(d.price);
        // The order is speed, power, nitro, then the price of an upgrade.
        bs->TrainSpec.push_back({d.speed, d.power, d.charge, d.upgradePrice});
        bs->VehicleTextures.push_back({textures("Stickers", game::kGarageStickers)});
        // Kept because the marker made further down needs each vehicle's materials and tyres.
        shown.push_back(disp);
    }
    bs->carTyres = textures("Tyres", game::kGarageTyres);

    // This creates the canvas, so it has to run before the customisation frame, the lists and the
    // tabs.
    Ui ui = garageUi(*bs, into, script, "BusSelection", "GARAGE");
    customisationFrame(*bs, ui, script, "BusSelection");

    // The lists on the left, the tabs on the right, the marker across the lists.
    // The colour list hangs from its top edge (its place is its top), the others from their middle,
    // so the top bar never covers a list.
    GameObject* lists = rect("Lists", ui.canvas, {{0, 0.5f}, {0, 0.5f}}, Vec2(400, -40), Vec2(0));
    // Height of the marker above the centre of the lists' parent. The same number goes into every
    // list's padding, so marker and items stay aligned when it changes.
    constexpr float kMarkerY = 70;
    std::vector<ListItem> swatches;
    for (unsigned col : {0xe0284a, 0xff7a1a, 0xffd21a, 0x2ae05a, 0x28c8ff, 0x1a5ad8, 0x8a3aff, 0xff3a8a, 0xf4f4f4, 0x2a2a34, 0x8a8a8a, 0x6a3a1a})
        swatches.push_back({col, ""});
    std::vector<ListItem> tyres, stickers;
    for (const std::string& s : spritesOf("Tyres", game::kGarageTyres)) tyres.push_back({0xffffff, s});
    for (const std::string& s : spritesOf("Stickers", game::kGarageStickers)) stickers.push_back({0xffffff, s});
    const float hidden = game::GarageScreen::kListHiddenX;
    // This list is placed by its top edge, so the marker is kColourListY less kMarkerY below that
    // edge. The other two are centred and 360 high, which puts their top at 180 and the marker 110
    // below it.
    bs->colorSelectionList = slidingList("ColorList", lists, Vec2(hidden, game::GarageScreen::kColourListY), swatches, "colorSelection",
                                         game::GarageScreen::kColourListY - kMarkerY, 1.0f);
    bs->tyresSelectionList = slidingList("TyreList", lists, Vec2(hidden, 0), tyres, "tyreSelection", 180 - kMarkerY);
    bs->textureSelectionList = slidingList("StickerList", lists, Vec2(hidden, 0), stickers, "stickerSelection", 180 - kMarkerY);

    // The marker: a thin trigger band (it meets one item at a time) drawn as a gold frame.
    const float left = game::GarageScreen::kColourListX - 80, right = game::GarageScreen::kListShownX + 80;
    // An item is 72 high and the next begins 20 further on, so a band 8 high cannot touch two
    // items of one list at the same time.
    GameObject* marker = rect("SelectionMarker", lists, kCentre, Vec2((left + right) * 0.5f, kMarkerY), Vec2(right - left, 8), false);
    marker->setTag("marker");
    marker->addComponent<UiTrigger>();
    auto* dc = marker->addComponent<game::DamageControl>();
    dc->type = {Ease::OutBack};
    // Same order as the screen's vehicles, so one index serves both. These are the materials the
    // display copies are drawn with, so a change made through the marker shows on the car at once.
    for (const Display& d : shown) {
        game::vehicleTextures vt;
        vt.bodyMaterial = d.body;
        vt.stickerMaterial = d.sticker;
        vt.tyreMaterial = d.tyre;
        dc->VehicleTextures.push_back(vt);
        dc->VehicleTyres.push_back({d.tyres});
    }
    // The lines are 96 apart around a box 80 high, leaving about 5 clear above and below it.
    for (float y : {48.0f, -48.0f}) image(rect("Edge", marker, kCentre, Vec2(0, y), Vec2(right - left + 20, 6)), kGold);
    label(marker, "ArrowL", "\u25B6", 40, kCentre, Vec2(-(right - left) * 0.5f - 24, 0), Vec2(40, 60), TextAnchor::MiddleCenter, kGold)->raycastTarget = false;
    label(marker, "ArrowR", "\u25C0", 40, kCentre, Vec2((right - left) * 0.5f + 24, 0), Vec2(40, 60), TextAnchor::MiddleCenter, kGold)->raycastTarget = false;
    // The marker lies across the lists, so its drawing must not catch the pointer, or a drag begun
    // on the frame would not reach the list beneath. The texts are handled where they are made;
    // this covers the gold lines.
    for (Transform* t : marker->transform().children())
        if (auto* im = t->gameObject().getComponent<Image>()) im->raycastTarget = false;
    // Measured from the marker, which is itself 70 up, so the hint ends up 250 below the centre of
    // the lists, under their lower edge at -180.
    Text* hint1 = label(marker, "Tutorial1", "\u2195 DRAG A LIST", 28, kCentre, Vec2(0, -kMarkerY - 250), Vec2(360, 40),
                        TextAnchor::MiddleCenter, 0xffffff);
    Text* hint2 = label(marker, "Tutorial2", "THE ONE IN THE FRAME IS FITTED", 22, kCentre, Vec2(0, -kMarkerY - 285), Vec2(480, 34),
                        TextAnchor::MiddleCenter, 0x9ad0ff);
    hint1->raycastTarget = hint2->raycastTarget = false;
    bs->tutorial_1 = &hint1->gameObject();
    bs->tutorial_2 = &hint2->gameObject();
    bs->selectionMarker = marker;
    markerHost = marker;
    (void)markerHost;

    GameObject* tabs = rect("Tabs", ui.canvas, {{1, 0.5f}, {1, 0.5f}}, Vec2(0, -20), Vec2(0));
    bs->customizationBtns = {tabButton("ColourTab", tabs, 125, 0xe0284a, "\u25A0", "PAINT", script, "BusSelection", "changeCarColor"),
                             tabButton("TyreTab", tabs, 0, 0x3a3a40, "\u25CE", "TYRES", script, "BusSelection", "changeCarTyre"),
                             tabButton("StickerTab", tabs, -125, 0xff7a1a, "\u2605", "STICKERS", script, "BusSelection", "changeCarStickers")};
    // The hero tab set of vehicle 1: its skins beside the tyres.
    bs->ChangeSkinBtn = tabButton("SkinTab", tabs, 250, 0x8a3aff, "\u265B", "HERO", script, "BusSelection", "changeCarHeroSkin");
    // This is the material that dressVehicle puts on the side panels of ordinary vehicle 1, so
    // choosing a skin changes the panels of that car.
    bs->SuperHeroSelectionList = heroSkinPanel(lists, Vec2(-86, 0), nullptr, nullptr, asset<Material>("Garage/Sticker/1"),
                                               textures("Skins", game::kHeroSkins));
    // Later siblings draw on top: the toast and the dialog above the view.
    ui.noVideo->transform().setAsLastSibling();
    bs->toastMsgText->transform().setAsLastSibling();
    bs->UpgradePanal->transform().setAsLastSibling();
}

// ---- "SuperSelection" --------------------------------------------------------------------------------

void buildSuperSelectionScene(const Catalogue& c, Scene& into) {
    // The turntable stands off centre here, with the hero's stage on the other side at x 2.4.
    const Vec3 tableAt(-1.6f, 0, 0);
    Stage st = stage(into, tableAt, Vec3(1.2f, 2.5f, 9.4f), Vec3(0.2f, 1.0f, 0), Vec3(1.0f, 1.8f, 7.2f), Vec3(-0.2f, 0.8f, 0));
    GameObject* script = GameObject::create("Script", into);
    auto* sm = script->addComponent<game::SuperCarSelectionManager>();
    sounds(*sm, script);
    sm->carChangeParticles = st.change;
    sm->unlockItemParticles = st.unlock;
    sm->garageData = st.decor;
    sm->cameraAnim = st.camera->getComponent<Animator>();

    constexpr int kCars = 4;
    for (int k = 0; k < kCars; ++k) {
        // The catalogue numbers super cars from kSuperCarOffset, while the screen's lists start at
        // 0: entry k holds the car numbered k + kSuperCarOffset. Fewer than four of them in the
        // catalogue stops the build.
        const VehicleDesc& d = vehicleDesc(c, "super", k + game::Vehicles::kSuperCarOffset);
        const std::string n = std::to_string(d.number);
        GameObject* spot = node("Pos" + std::to_string(k), st.turntable);
        sm->vehicalPos.emplace_back(&spot->transform());
        Display disp = stageVehicle(d, st.turntable, into);
        disp.root->setActive(false);
        sm->myVehicles.emplace_back(disp.root);
        sm->carExhaustparticles.emplace_back(findChild(disp.root, "Exhaust"));
        sm->trcukNames.push_back(d.name);
        sm->Price.push_back(d.price);
        sm->TrainSpec.push_back({d.speed, d.power, d.charge, d.upgradePrice});
        sm->VehicleTextures.push_back({textures("Skins", game::kHeroSkins)});
        // The side panel material first, the tyre material second. They are the ones the display
        // copy wears, so putting a new texture on them changes the car shown.
        sm->vehicleMat.push_back({disp.sticker, disp.tyre});
    }
    sm->VehicleTyresTex = textures("Tyres", game::kGarageTyres);

    // The hero stage beside the turntable; heroes 3 and 4 take their fixed places on it.
    const Vec3 stageAt(2.4f, 0, -0.4f);
    GameObject* hall = st.hall;
    GameObject* heroStage = node("HeroStage", hall, stageAt);
    solid("Rim", heroStage, Vec3(0, 0.08f, 0), Vec3(0), Vec3(2.9f, 0.16f, 2.9f), "Glow/ffc21a", "cylinder", false);
    solid("Disc", heroStage, Vec3(0, 0.1f, 0), Vec3(0), Vec3(2.7f, 0.2f, 2.7f), "Garage/Stage", "cylinder", false);
    // The same material the disc is drawn with, so setting one of the stage textures on it
    // redecorates the disc.
    sm->StageMaterial = asset<Material>("Garage/Stage");
    sm->StageTexture = textures("Stages", kHeroCount);
    // The point halfway between the fixed places of heroes 3 and 4 in x and z, at the height of
    // hero 3. The other heroes are placed here as well.
    const Vec3 mid((game::SuperCarSelectionManager::kHero3Pos[0] + game::SuperCarSelectionManager::kHero4Pos[0]) * 0.5f,
                   game::SuperCarSelectionManager::kHero3Pos[1],
                   (game::SuperCarSelectionManager::kHero3Pos[2] + game::SuperCarSelectionManager::kHero4Pos[2]) * 0.5f);
    // Offsets the parent so that local point mid lands on the disc's top, 0.2 above the stage. If
    // mid had x 5, the parent would be at -2.6 and a figure at 5 would stand at 2.4. Moving the
    // hero stage therefore carries the figures along without touching the fixed places.
    GameObject* heroes = node("Heroes", hall, stageAt + Vec3(0, 0.2f, 0) - mid);
    GameObject* pos = node("HeroFacing", heroStage, Vec3(0));
    // The same turn as the figures get below, so a hero aligned to this node faces as the others
    // do.
    pos->transform().setLocalEulerAngles(Vec3(0, -25, 0));
    sm->Pos = &pos->transform();
    // One figure per hero, added in order, so the hero's number is its index; all start hidden.
    for (int h = 0; h < kHeroCount; ++h) {
        GameObject* fig = buildHeroFigure(h, heroes);
        fig->transform().setLocalPosition(mid);
        fig->transform().setLocalEulerAngles(Vec3(0, -25, 0));
        fig->setActive(false);
        sm->HeroCharacters.emplace_back(fig);
    }
    GameObject* heroFx = node("HeroChangeParticles", heroStage, Vec3(0, 1, 0));
    sm->HeroChangeParticles = particles(heroFx, 0xff3ad0, 0);
    sm->HeroChangeParticles->burstCount = 90;
    sm->HeroChangeParticles->loop = false;
    sm->HeroChangeParticles->duration = 0.8f;
    sm->HeroChangeParticles->shapeAngle = 90;
    GameObject* glow = node("HeroParticles", heroStage, Vec3(0, 0.2f, 0), false);
    auto* swirl = particles(glow, 0xffe04a, 50, true);
    swirl->startSpeed = 1.5f;
    swirl->startSize = 0.15f;
    swirl->shapeRadius = 1.2f;
    swirl->shapeAngle = 5;
    // Turns the emitter's z axis upward, and the narrow angle of 5 keeps the particles in a column
    // around the hero.
    glow->transform().setLocalEulerAngles(Vec3(-90, 0, 0));
    sm->HeroParticles = glow;

    Ui ui = garageUi(*sm, into, script, "SuperCarSelectionManager", "SUPER GARAGE");
    customisationFrame(*sm, ui, script, "SuperCarSelectionManager");
    GameObject* lists = rect("Lists", ui.canvas, {{0, 0.5f}, {0, 0.5f}}, Vec2(400, 0), Vec2(0));
    // Here a click does two things: the screen's SetHeroTexture runs for the chosen number, and
    // the panel's own component changes the preview. That preview is the disc under the hero and
    // not the car.
    sm->SuperHeroSelectionList = heroSkinPanel(lists, Vec2(-150, -10), script, "SuperCarSelectionManager", asset<Material>("Garage/Stage"),
                                               textures("Stages", kHeroCount));
    // Tyres are picked by pressing a button here, not by sliding a list under a marker, so this
    // scene has no marker. The panel takes the same place as the hero skins, so only one of the
    // two should be open at a time.
    sm->tyresSelectionList = buttonGrid("TyreList", lists, Vec2(-150, -10), spritesOf("Tyres", game::kGarageTyres), script,
                                        "SuperCarSelectionManager", "SetHeroTireTexture");
    GameObject* tabs = rect("Tabs", ui.canvas, {{1, 0.5f}, {1, 0.5f}}, Vec2(0, -20), Vec2(0));
    sm->ChangeSkinBtn = tabButton("SkinTab", tabs, 70, 0x8a3aff, "\u265B", "HERO", script, "SuperCarSelectionManager", "changeCarHeroSkin");
    // The hero tab is not in this list; the screen holds it separately in ChangeSkinBtn.
    sm->customizationBtns = {tabButton("TyreTab", tabs, -70, 0x3a3a40, "\u25CE", "TYRES", script, "SuperCarSelectionManager", "changeCarTyre")};
    ui.noVideo->transform().setAsLastSibling();
    sm->toastMsgText->transform().setAsLastSibling();
    sm->UpgradePanal->transform().setAsLastSibling();
}

} // namespace levelgen
