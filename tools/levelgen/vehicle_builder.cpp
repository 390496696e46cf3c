#include "tools/levelgen/vehicle_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/levelgen/arena_modes.hpp"

#include <map>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/io/assets.hpp"
#include "tools/levelgen/asset_refs.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/trail_renderer.hpp"
#include "engine/render/world_look.hpp"
#include "engine/vehicle/ai_driver.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/common/numbering.hpp"
#include "tools/levelgen/vocabulary.hpp"

namespace levelgen {

using namespace engine;

namespace {

// Added to every loop ride's rate (path fractions per second): the player's and the race
// opponent's rides last equally long.
constexpr float kRideSpeed = 0.125f;

// Proportions of each style, in metres.
struct Style {
    float length, width, bodyH, cabinLen, cabinH, cabinZ, wheelR, rest;
    bool bed;       // open load bed behind the cabin
    bool spoiler;
    bool roofBar;   // lights bar on the roof
};

const Style& styleOf(const std::string& s) {
    static const std::map<std::string, Style> styles = {
        {"sedan", {4.4f, 1.9f, 0.6f, 2.2f, 0.55f, -0.2f, 0.36f, 0.35f, false, false, false}},
        {"pickup", {5.0f, 2.0f, 0.75f, 1.6f, 0.7f, 0.5f, 0.42f, 0.4f, true, false, true}},
        {"bus", {7.5f, 2.3f, 1.3f, 6.6f, 0.9f, -0.2f, 0.5f, 0.35f, false, false, false}},
        {"monster", {4.6f, 2.4f, 0.9f, 1.8f, 0.7f, 0.0f, 0.8f, 0.5f, false, false, true}},
        {"sports", {4.5f, 2.0f, 0.45f, 1.6f, 0.45f, -0.3f, 0.36f, 0.3f, false, true, false}},
        {"van", {5.0f, 2.0f, 1.2f, 3.6f, 0.6f, -0.5f, 0.38f, 0.35f, false, false, false}},
        {"jeep", {4.0f, 1.9f, 0.8f, 1.8f, 0.7f, -0.3f, 0.45f, 0.45f, false, false, true}},
        {"truck", {6.2f, 2.3f, 1.0f, 1.6f, 1.0f, 2.0f, 0.52f, 0.4f, true, false, false}},
        {"muscle", {4.7f, 2.0f, 0.55f, 1.8f, 0.5f, -0.4f, 0.4f, 0.32f, false, true, false}},
        {"buggy", {3.4f, 1.9f, 0.45f, 1.2f, 0.6f, -0.3f, 0.46f, 0.45f, false, false, true}},
        {"coupe", {4.2f, 1.9f, 0.5f, 1.7f, 0.45f, -0.4f, 0.36f, 0.32f, false, false, false}},
        {"hyper", {4.6f, 2.1f, 0.4f, 1.5f, 0.4f, -0.2f, 0.38f, 0.28f, false, true, false}},
    };
    return styles.at(s);
}


GameObject* part(const std::string& name, GameObject* parent, const Vec3& pos, const Vec3& size, const std::string& mat,
                 const std::string& shape = "box", const Vec3& euler = Vec3(0)) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->transform().setLocalPosition(pos);
    g->transform().setLocalEulerAngles(euler);
    g->transform().setLocalScale(size);
    g->addComponent<MeshFilter>()->mesh = mesh(shape);
    g->addComponent<MeshRenderer>()->setSharedMaterial(material(mat));
    return g;
}

// Numbers of a shape's name, short and exact enough that the same size is the same mesh.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", double(v));
    return buf;
}

// A rounded box of `size` (metres, drawn at scale 1) with edges rounded by `bevel`, its top narrowed
// to `taper`.
std::string rbox(const Vec3& size, float bevel, float taper = 1.0f) {
    bevel = std::min(bevel, 0.5f * std::min({size.x, size.y, size.z}) * 0.98f);
    std::string n = "rbox/" + num(size.x) + "," + num(size.y) + "," + num(size.z) + "," + num(bevel);
    if (taper < 1.0f) n += "," + num(taper);
    return n;
}

GameObject* shaped(const std::string& name, GameObject* parent, const Vec3& pos, const std::string& shape, const std::string& mat,
                   const Vec3& euler = Vec3(0)) {
    return part(name, parent, pos, Vec3(1), mat, shape, euler);
}

// The build of a vehicle's class: trucks are boxy, cars rounder with a sloping cabin, super cars
// round and low with a steep one.
struct ClassShape {
    float bevel, taper;
    bool grille;
};
ClassShape classOf(const std::string& style) {
    if (style == "sports" || style == "hyper") return {0.2f, 0.55f, false};
    if (style == "sedan" || style == "coupe" || style == "muscle" || style == "buggy") return {0.15f, 0.75f, false};
    return {0.08f, 0.9f, true};   // pickup, bus, monster, van, jeep, truck
}

GameObject* empty(const std::string& name, GameObject* parent, const Vec3& pos, const Vec3& euler = Vec3(0)) {
    GameObject* g = GameObject::create(name, &parent->transform());
    g->transform().setLocalPosition(pos);
    g->transform().setLocalEulerAngles(euler);
    return g;
}

} // namespace

VehicleTuning tuningFor(const VehicleDesc& v) {
    VehicleTuning t;
    t.mass = float(v.mass);
    t.maxspeed = 120.0f + float(v.speed);                          // 120..210 km/h
    t.engineTorque = t.mass * (1.6f + float(v.power) * 0.02f);     // N·m per kg rises with power
    t.nitroDrainRate = 0.35f - float(v.charge) * 0.0025f;          // 2.9 s .. 8 s of boost
    t.nitroForce = 0.6f + float(v.power) * 0.004f;
    return t;
}

GameObject* buildVehicle(const VehicleDesc& v, Scene& into) {
    const Style& s = styleOf(v.style);
    // Its own paint material, shared with the garage's list of body paints.
    const std::string paint = "Paints/" + v.kind + std::to_string(v.number) + "/" + v.paint;
    const std::string label = v.kind == "opponent" ? "Opponent " : v.kind == "derby" ? "DerbyCar " : "Vehicle ";
    GameObject* root = GameObject::create(label + std::to_string(v.number), into);
    // The player's vehicles light their tail lights while braking (GlowBrakeLight switches the
    // material's glow); they share one material of their own, so the AI cars' lights stay on.
    const bool drivenByPlayer = v.kind == "vehicle" || v.kind == "super";
    const std::string brakeLights = drivenByPlayer ? "Glow/ff2a1a" : "Materials/TailLight";
    root->setTag(v.kind == "opponent" || v.kind == "derby" ? "Ai" : "Player");
    // The player's vehicles are built at the size the crash rule brings them back at: the whole
    // vehicle (body, colliders, wheels) is drawn in the design sizes below under a root of that scale,
    // and the controller's figures, which are in metres of the unscaled world, are scaled to match.
    const float k = drivenByPlayer ? game::Vehicles::crashScale(v.number) : 1.0f;
    root->transform().setLocalScale(Vec3(k));

    // Every wheel touches the ground 0.72 m below the origin at rest, whatever the style, so all
    // vehicles stand on a start position the same way.
    const float groundY = -0.72f;
    const float wheelTop = groundY + s.wheelR + s.rest;
    const float bodyBottom = groundY + s.wheelR * 1.1f;
    const float bodyY = bodyBottom + s.bodyH * 0.5f;

    // [0] the model: what the player sees.
    GameObject* model = empty("Model", root, Vec3(0));
    const ClassShape cls = classOf(v.style);
    shaped("CarMainBody", model, Vec3(0, bodyY, 0), rbox(Vec3(s.width, s.bodyH, s.length), cls.bevel), paint);
    const float cabinY = bodyBottom + s.bodyH + s.cabinH * 0.5f;
    // The cabin is its windows; the roof on it in the paint.
    const float cabinW = s.width * 0.88f;
    shaped("Cabin", model, Vec3(0, cabinY - 0.02f, s.cabinZ), rbox(Vec3(cabinW, s.cabinH + 0.04f, s.cabinLen), cls.bevel * 0.8f, cls.taper),
           "Materials/Glass");
    shaped("Roof", model, Vec3(0, cabinY + s.cabinH * 0.5f + 0.02f, s.cabinZ),
           rbox(Vec3(cabinW * cls.taper + 0.04f, 0.08f, s.cabinLen * cls.taper + 0.04f), 0.035f), paint);
    const std::string bumperMat = cls.grille ? "Colors/2a2c32" : "Materials/Chrome";
    const std::string bumper = rbox(Vec3(s.width * 0.98f, 0.24f, 0.26f), 0.1f);
    shaped("Bumper", model, Vec3(0, bodyBottom + 0.14f, s.length * 0.5f + 0.04f), bumper, bumperMat);
    shaped("RearBumper", model, Vec3(0, bodyBottom + 0.14f, -s.length * 0.5f - 0.04f), bumper, bumperMat);
    if (cls.grille)
        shaped("Grille", model, Vec3(0, bodyY + s.bodyH * 0.05f, s.length * 0.5f + 0.005f),
               rbox(Vec3(s.width * 0.42f, s.bodyH * 0.42f, 0.06f), 0.025f), "Colors/16181c");
    const std::string head = rbox(Vec3(0.42f, 0.2f, 0.08f), 0.04f), tail = rbox(Vec3(0.38f, 0.17f, 0.08f), 0.035f);
    for (float side : {-1.0f, 1.0f}) {
        shaped(side < 0 ? "HeadLight L" : "HeadLight R", model, Vec3(side * s.width * 0.33f, bodyY + s.bodyH * 0.2f, s.length * 0.5f + 0.01f),
               head, "Materials/HeadLight");
        shaped(side < 0 ? "TailLight L" : "TailLight R", model, Vec3(side * s.width * 0.36f, bodyY + s.bodyH * 0.2f, -s.length * 0.5f - 0.01f),
               tail, brakeLights);
        // Mirrors beside the windscreen.
        shaped(side < 0 ? "Mirror L" : "Mirror R", model,
               Vec3(side * (s.width * 0.5f + 0.06f), bodyBottom + s.bodyH + 0.12f, s.cabinZ + s.cabinLen * 0.5f - 0.1f),
               rbox(Vec3(0.16f, 0.12f, 0.08f), 0.03f), paint);
    }
    if (s.bed)
        for (float side : {-1.0f, 1.0f})
            part("BedSide", model, Vec3(side * (s.width * 0.5f - 0.06f), bodyBottom + s.bodyH + 0.2f, -s.length * 0.25f),
                 Vec3(0.12f, 0.4f, s.length * 0.4f), paint);
    if (s.spoiler) {
        part("Spoiler", model, Vec3(0, bodyBottom + s.bodyH + 0.35f, -s.length * 0.5f + 0.25f), Vec3(s.width * 0.9f, 0.06f, 0.4f),
             "Colors/1a1a1e");
        for (float side : {-1.0f, 1.0f})
            part("SpoilerPost", model, Vec3(side * s.width * 0.3f, bodyBottom + s.bodyH + 0.17f, -s.length * 0.5f + 0.25f),
                 Vec3(0.06f, 0.3f, 0.1f), "Colors/1a1a1e");
    }
    if (s.roofBar)
        part("LightBar", model, Vec3(0, cabinY + s.cabinH * 0.5f + 0.14f, s.cabinZ + s.cabinLen * 0.3f),
             Vec3(s.width * 0.7f, 0.1f, 0.14f), "Materials/HeadLight");
    if (v.style == "bus")
        for (int i = 0; i < 5; ++i)
            part("Stripe", model, Vec3(0, bodyY, -s.length * 0.4f + 0.8f * float(i) * s.length / 4.0f), Vec3(s.width + 0.02f, 0.12f, 0.6f),
                 "Colors/f4f4f4");

    // Wheels: the controller poses each wheel object; the tyre inside it lies on its side.
    const float zf = s.length * 0.32f, zr = -s.length * 0.32f, x = s.width * 0.5f - 0.12f;
    const struct { const char* name; float x, z; bool front; } layout[] = {
        {"Wheel FL", -x, zf, true}, {"Wheel FR", x, zf, true}, {"Wheel RL", -x, zr, false}, {"Wheel RR", x, zr, false}};
    std::vector<WheelSettings> wheels;
    for (const auto& w : layout) {
        GameObject* wheel = empty(w.name, model, Vec3(w.x, wheelTop - s.rest, w.z));
        const float tw = s.wheelR > 0.6f ? 0.7f : 0.32f;
        const std::string size = num(s.wheelR) + "," + num(tw);
        shaped("Tyre", wheel, Vec3(0), "tyre/" + size, "Materials/Tyre", Vec3(0, 0, 90));
        shaped("Rim", wheel, Vec3(0), "rim/" + size, "Materials/Chrome", Vec3(0, 0, 90));
        WheelSettings ws;
        ws.position = Vec3(w.x, wheelTop, w.z) * k;
        ws.radius = s.wheelR * k;
        ws.steer = w.front;
        ws.drive = !w.front || v.style == "monster" || v.style == "jeep" || v.style == "buggy";
        ws.handBrake = !w.front;
        ws.visual = &wheel->transform();
        wheels.push_back(ws);
    }

    // A soft shadow on the road under the body, where the wheels touch it.
    GameObject* shadow = empty("ContactShadow", root, Vec3(0, groundY + 0.03f, 0));
    auto* cs = shadow->addComponent<ContactShadow>();
    cs->size = Vec2(s.width * 1.3f, s.length * 1.15f);
    cs->opacity = 0.75f;

    // The body's shape for physics.
    GameObject* chassis = empty("Chassis", root, Vec3(0, bodyY + s.cabinH * 0.25f, 0));
    chassis->addComponent<BoxCollider>()->setSize(Vec3(s.width, s.bodyH + s.cabinH * 0.5f, s.length));

    // Effects the game switches.
    GameObject* trail = empty("Trail", root, Vec3(0, bodyY, -s.length * 0.5f));
    auto* tr = trail->addComponent<TrailRenderer>();
    tr->time = 0.13f;
    tr->startWidth = s.width * 0.6f;
    tr->endWidth = 0;
    tr->startColor = Color(0.3f, 0.75f, 1, 0.8f);
    tr->endColor = Color(0.3f, 0.75f, 1, 0);
    tr->material = material("Materials/Nitro");
    trail->setActive(false);
    GameObject* nos = empty("NOSParticles", root, Vec3(0, bodyBottom + 0.2f, -s.length * 0.5f - 0.2f), Vec3(0, 180, 0));
    auto* ps = nos->addComponent<ParticleSystem>();
    // A flame: a white-blue core that cools to orange as it shrinks and fades, added to the picture.
    // It moves with the vehicle (left in the world at speed it would smear into a sparse line).
    ps->playOnAwake = false;
    ps->simulationSpace = SimulationSpace::Local;
    ps->startLifetime = 0.28f;
    ps->lifetimeSpread = 0.4f;
    ps->startSpeed = 10;
    ps->speedSpread = 0.35f;
    ps->startSize = 0.55f * std::max(k, 0.6f);
    ps->sizeOverLifetime = true;
    ps->endSize = 0.22f * std::max(k, 0.6f);
    ps->startColor = Color(0.55f, 0.8f, 1, 0.9f);
    ps->colorOverLifetime = true;
    ps->endColor = Color(1, 0.45f, 0.08f, 0.2f);
    ps->blendMode = ParticleBlend::Additive;
    ps->brightness = 1.2f;
    ps->emissionRate = 110;
    ps->shapeAngle = 7;
    ps->shapeRadius = 0.06f;
    ps->maxParticles = 60;
    ps->randomSeed = 7;
    // Dust behind the driven wheels (WheelDust emits it where each wheel touches the ground).
    GameObject* dustObj = empty("WheelDust", root, Vec3(0, groundY, 0));
    auto* dust = dustObj->addComponent<ParticleSystem>();
    dust->playOnAwake = false;
    dust->loop = false;
    dust->emissionRate = 0;
    dust->startLifetime = 0.9f;
    dust->lifetimeSpread = 0.35f;
    dust->startSpeed = 1.8f;
    dust->speedSpread = 0.6f;
    dust->startSize = 0.5f * std::max(k, 0.6f);
    dust->sizeOverLifetime = true;
    dust->endSize = 2.2f * std::max(k, 0.6f);
    dust->startColor = Color(0.7f, 0.64f, 0.54f, 0.6f);
    dust->colorOverLifetime = true;
    dust->endColor = Color(0.7f, 0.64f, 0.54f, 0);
    dust->gravityModifier = -0.03f;
    dust->shapeAngle = 35;
    dust->shapeRadius = 0.15f;
    dust->maxParticles = 120;
    dust->randomSeed = 11;
    attachItem(*root, "wheelDust");
    // Sparks where the body hits something hard (ImpactSparks throws the bursts).
    GameObject* sparkObj = empty("ImpactSparks", root, Vec3(0));
    auto* sparks = sparkObj->addComponent<ParticleSystem>();
    sparks->playOnAwake = false;
    sparks->loop = false;
    sparks->emissionRate = 0;
    sparks->startLifetime = 0.5f;
    sparks->lifetimeSpread = 0.6f;
    sparks->startSpeed = 10;
    sparks->speedSpread = 0.7f;
    sparks->startSize = 0.22f;
    sparks->startColor = Color(1, 0.97f, 0.82f, 1);
    sparks->colorOverLifetime = true;
    sparks->endColor = Color(1, 0.6f, 0.15f, 0.35f);   // still glowing when it dies, as a spark does
    sparks->sizeOverLifetime = true;
    sparks->endSize = 0.1f;
    sparks->gravityModifier = 1.2f;
    sparks->shapeAngle = 55;
    sparks->blendMode = ParticleBlend::Additive;
    sparks->stretch = 0.05f;
    sparks->brightness = 2.5f;
    sparks->maxParticles = 160;
    sparks->randomSeed = 5;
    attachItem(*root, "impactSparks");
    // Where the next breakable prop appears: well ahead on the road.
    empty("boxPosition", root, Vec3(0, 0.4f, 16));
    // A bumper that shoves props in the ramp levels (removed by the game elsewhere).
    GameObject* sphere = empty("sphereCollider", root, Vec3(0, bodyY, s.length * 0.5f));
    auto* sc = sphere->addComponent<SphereCollider>();
    sc->setRadius(s.width * 0.55f);
    sc->setIsTrigger(true);
    // Camera viewpoints.
    empty("ThirdPersonView", root, Vec3(0, 2.2f + s.bodyH, -6.0f - s.length * 0.3f), Vec3(10, 0, 0));
    empty("HoodView", root, Vec3(0, cabinY + s.cabinH * 0.3f, s.cabinZ + s.cabinLen * 0.5f), Vec3(4, 0, 0));
    GameObject* lights = empty("HeadLights", root, Vec3(0, bodyY, s.length * 0.5f + 0.5f));
    auto* lamp = lights->addComponent<Light>();
    lamp->type = LightType::Point;

    auto* rb = root->addComponent<Rigidbody>();
    rb->setInterpolate(true);
    const VehicleTuning t = tuningFor(v);
    auto* vc = root->addComponent<VehicleController>();
    vc->wheels = wheels;
    vc->mass = t.mass;
    vc->centerOfMass = Vec3(0, bodyBottom + 0.1f, 0.1f) * k;
    vc->suspensionRestLength = s.rest * k;
    vc->suspensionTravel *= k;
    // Torques act through the wheels' radius: scaled with it, the forces on the road stay the same.
    vc->engineTorque = t.engineTorque * k;
    vc->brakeTorque = t.mass * 4.0f * k;
    vc->handBrakeTorque = t.mass * 5.0f * k;
    vc->maxspeed = t.maxspeed;
    vc->nitroDrainRate = t.nitroDrainRate;
    vc->nitroForce = t.nitroForce;
    // The chase camera comes a little nearer a smaller vehicle.
    const float near = 0.25f + 0.75f * k;
    vc->cameraSettings.distance = (5.5f + s.length * 0.35f) * near;
    vc->cameraSettings.height = (1.8f + s.bodyH + s.cabinH) * near;
    if (drivenByPlayer) {
        // The derby shield's effect, shown by the shield pickup.
        GameObject* shield = empty("ShieldParticle", root, Vec3(0, bodyY, 0));
        auto* glowPs = shield->addComponent<ParticleSystem>();
        glowPs->playOnAwake = true;
        glowPs->startLifetime = 0.6f;
        glowPs->startSpeed = 1.5f;
        glowPs->startSize = s.width * 0.5f;
        glowPs->startColor = Color(0.4f, 0.9f, 1, 0.6f);
        glowPs->emissionRate = 40;
        glowPs->maxParticles = 60;
        shield->setActive(false);
        // The gold sparkle of a coin taken (played where the coin was; it travels with the vehicle
        // as the coin does).
        GameObject* sparkle = empty("CoinSparkle", root, Vec3(0));
        auto* gold = sparkle->addComponent<ParticleSystem>();
        gold->playOnAwake = false;
        gold->loop = false;
        gold->emissionRate = 0;
        gold->simulationSpace = SimulationSpace::Local;
        gold->startLifetime = 0.55f;
        gold->lifetimeSpread = 0.5f;
        gold->startSpeed = 3.5f;
        gold->speedSpread = 0.6f;
        gold->startSize = 0.45f;
        gold->sizeOverLifetime = true;
        gold->endSize = 0.05f;
        gold->startColor = Color(1, 0.88f, 0.35f, 1);
        gold->colorOverLifetime = true;
        gold->endColor = Color(1, 0.6f, 0.1f, 0);
        gold->gravityModifier = 0.35f;
        gold->shapeAngle = 180;
        gold->shapeRadius = 0.3f;
        gold->blendMode = ParticleBlend::Additive;
        gold->brightness = 1.8f;
        gold->maxParticles = 96;
        gold->randomSeed = 3;
        // Rides go at 0.2 (a loop in 5 s) and 0.375 (the quick rides in under 3 s) of their path per second.
        attachItem(*root, "playerCar", {{"PlayerParticleRef", "SheildParticle", Value(shield)}, {"DamageControl", "animSpeed", Value(double(kRideSpeed))}});
        // The prop gate: a thin volume through the road surface under the wheels, so it touches the
        // ramp while the vehicle is down and leaves it in the air.
        GameObject* gate = empty("PropGate", root, Vec3(0, groundY, 0));
        auto* gateBox = gate->addComponent<BoxCollider>();
        gateBox->setSize(Vec3(s.width * 0.8f, 0.5f, s.length * 0.8f));
        gateBox->setIsTrigger(true);
        attachItem(*gate, "propGate");
        attachItem(*root, "brakeLights", {{"GlowBrakeLight", "BrakeLightMat", Value(std::shared_ptr<Asset>(material(brakeLights)))}});
    }
    // The engine's hum: the controller writes its pitch and volume every frame (0 while the engine is off).
    GameObject* hum = empty("EngineSound", root, Vec3(0, bodyY, 0));
    auto* humSource = hum->addComponent<AudioSource>();
    std::string clipErr;
    humSource->setClip(std::dynamic_pointer_cast<AudioClip>(Assets::resolve("Audio/engine", AudioClip::kAssetType, clipErr)));
    humSource->loop = true;
    humSource->playOnAwake = true;
    vc->engineSound = humSource;
    if (v.kind == "derby") equipDerbyCar(*root, v.number, s.width, s.length, bodyBottom + s.bodyH + s.cabinH);
    if (v.kind == "opponent" || v.kind == "derby") {
        vc->usePlayerInput = false;
        auto* ai = root->addComponent<AIDriver>();
        ai->targetSpeed = v.kind == "derby" ? 60.0f : 90.0f;
        ai->cornerSpeed = 35.0f;
        if (v.kind == "opponent") attachItem(*root, "raceOpponent", {{"OpponentPace", "rideSpeed", Value(double(kRideSpeed))}});
    }
    return root;
}

} // namespace levelgen
