// What rides on the vehicle and the scenery's small effects: brake lights, the drag reset, the swap
// gate, sound gates, explosion and crash effects, the shield's particle reference, and the content
// tools (ground-colour probe, paint-canvas merge, mesh combine).
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/key_presses.hpp"
#include "engine/vehicle/chase_camera.hpp"
#include "game/track/effects/combine_mesh.hpp"
#include "game/track/effects/crash_controller.hpp"
#include "game/track/effects/destroy_effect.hpp"
#include "game/track/effects/glow_brake_light.hpp"
#include "game/track/effects/player_particle_ref.hpp"
#include "game/track/effects/texture_ray_cast.hpp"
#include "game/track/effects/uv_painting.hpp"
#include "game/track/effects/vehicle_angular_drag_control.hpp"
#include "game/track/effects/vehicle_change.hpp"
#include "game/track/effects/volume_collider.hpp"
#include "tests/game/gameplay_fixture.hpp"

namespace gptest {

using namespace game;

namespace {

// A trigger volume at the origin carrying behaviour T.
template <class T>
T* gate(const char* name) {
    // The box reaches 2 units from the origin on each axis. It is in place before T is added, so T
    // can find its collider as soon as it wakes.
    GameObject* g = GameObject::create(name);
    auto* box = g->addComponent<BoxCollider>();
    box->setSize(Vec3(4));
    box->setIsTrigger(true);
    return g->addComponent<T>();
}

// A body tagged as the player's vehicle whose collider sits on a child, as on the generated vehicles.
GameObject* playerBody(const Vec3& at) {
    // The tag and the Rigidbody are on the root while the collider is on the child. A gate handed
    // the collider therefore has to go through the body to recognise the player. Gravity is off so
    // the car stays where a test puts it.
    GameObject* car = GameObject::create("Car");
    car->setTag("Player");
    car->transform().setPosition(at);
    auto* rb = car->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    GameObject::create("Chassis", &car->transform())->addComponent<BoxCollider>()->setSize(Vec3(1));
    return car;
}

Collider* chassisOf(GameObject& car) { return car.getComponentInChildren<Collider>(); }

// A 2 × 2 quad facing up with uvs 0..1, as a mesh collider and drawn with `mat`.
GameObject* texturedGround(const std::shared_ptr<Material>& mat) {
    // The corners run from -1 to 1, so uv = ((x + 1) / 2, (z + 1) / 2): x = -0.5 gives u = 0.25.
    // The winding makes both triangles face +Y, towards a ray from above. The collider carries the
    // geometry and the renderer supplies the material.
    GameObject* g = GameObject::create("Ground");
    auto data = std::make_shared<MeshData>();
    data->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    data->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    data->indices = {0, 2, 1, 0, 3, 2};
    g->addComponent<MeshCollider>()->setMesh(data);
    g->addComponent<MeshRenderer>()->setSharedMaterial(mat);
    return g;
}

// Alpha is left out, so a test that cares about it has to check it separately. The tolerance of
// 0.01 leaves room for 8-bit rounding, where one step is about 0.004.
bool sameColor(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
}

} // namespace

class EffectsTest : public GameplayTest {};

// One run: brake lights on the run's vehicle, the drag reset and the swap gate.
TEST_F(EffectsTest, VehicleRunBrakeLightsDragResetAndSwapGate) {
    startRun(2, 20, 0);
    ASSERT_NE(ms(), nullptr);
    Time::setTimeScale(1);   // past the objective panel
    GameObject* car = ms()->Player.get();
    ASSERT_NE(car, nullptr);
    auto* vc = car->getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);

    // ---- brake lights: half the pedal or the lever lights them ----
    auto* glow = car->getComponent<GlowBrakeLight>();
    // The run's vehicle may or may not carry the component already. Either way it gets a fresh
    // material, so the keyword read below is set by this component alone.
    if (!glow) glow = car->addComponent<GlowBrakeLight>();
    auto lamp = std::make_shared<Material>();
    glow->BrakeLightMat = lamp;
    // Standing still the kit turns the brake pedal into reverse; here the pedal only brakes.
    vc->reverseOnBrake = false;
    frames(1);
    EXPECT_EQ(glow->Vehicle.get(), vc) << "found on the same object at start";
    struct BrakeCase {
        float brake, handBrake;
        bool lit;
    };
    // Each input is tried just below and at the threshold, 0.49 dark and 0.5 lit, with the other
    // at zero. The closing row releases both after a lit one, which shows that the lamp also goes
    // out.
    for (const BrakeCase c : {BrakeCase{0.49f, 0, false}, BrakeCase{0.5f, 0, true}, BrakeCase{0, 0.49f, false},
                              BrakeCase{0, 0.5f, true}, BrakeCase{1, 1, true}, BrakeCase{0, 0, false}}) {
        vc->holdInputs(0, c.brake, 0, c.handBrake);
        frames(2);
        EXPECT_EQ(lamp->isKeywordEnabled("_EMISSION"), c.lit) << "brake " << c.brake << " hand brake " << c.handBrake;
    }
    // The same vehicle is used by the sections below, so the held inputs and the reverse setting
    // are undone first.
    vc->releaseHeldInputs();
    vc->reverseOnBrake = true;

    // ---- drag reset after the drums ----
    Collider* chassis = chassisOf(*car);
    ASSERT_NE(chassis, nullptr);
    auto* body = car->getComponent<Rigidbody>();
    Animator* shake = ms()->Mcamera->getComponent<Animator>();
    ASSERT_NE(shake, nullptr);
    struct DragCase {
        int level, mode;
        float before, after;
        bool shakeEnds;
    };
    // A drag of 20 falls to 10 in mode 7 but to 0.5 in mode 2, while a drag of 5 is left alone.
    // The last row differs from the one before in its level, and there the camera shake ends as
    // well.
    for (const DragCase c : {DragCase{20, 7, 20, 10, false}, DragCase{20, 2, 20, 0.5f, false},
                             DragCase{20, 2, 5, 5, false}, DragCase{2, 2, 5, 5, true}}) {
        DataStorage::current_level(c.level);
        DataStorage::Current_Mode(c.mode);
        // Switched on before each row, so finding it off afterwards can only come from the gate.
        shake->setEnabled(true);
        body->setAngularDrag(c.before);
        // A new gate for each row, because a gate that has fired has its collider off.
        auto* reset = gate<vehicleAngularDragControl>("DragReset");
        reset->onTriggerEnter(*chassis);
        EXPECT_FLOAT_EQ(body->angularDrag(), c.after) << "level " << c.level << " mode " << c.mode;
        EXPECT_FALSE(reset->getComponent<BoxCollider>()->enabled()) << "fires once";
        EXPECT_EQ(shake->enabled(), !c.shakeEnds);
        destroy(&reset->gameObject());
    }
    // The rows above changed level and mode and left the shake in varying states; set them again
    // before the swap gate is tried.
    DataStorage::current_level(20);
    DataStorage::Current_Mode(2);
    shake->setEnabled(false);

    // ---- the swap gate ----
    auto* swap = gate<Vehicle_change>("SwapGate");
    swap->VehiclesParent = ms()->VehiclesParent;
    swap->SpeedEffect = ms()->SpeedEffect;
    GameObject* blast = GameObject::create("Blast");
    auto* blastPs = blast->addComponent<ParticleSystem>();
    // Stopped by hand, so that playing later on proves the swap started it.
    blastPs->stop(true);
    swap->BlostPar = blastPs;
    frames(1);

    // Drawing the vehicle already driven changes nothing and leaves the gate armed.
    EXPECT_FALSE(swap->swapTo(*car, DataStorage::current_vehicle()));
    EXPECT_EQ(ms()->Player.get(), car);
    EXPECT_TRUE(swap->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(blastPs->isPlaying());

    // An unusual position, heading and speed, so that a new vehicle left at its defaults would
    // fail the comparisons. The values are read back from the car and not repeated as literals.
    car->transform().setPositionAndRotation(Vec3(3, 12, 40), glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
    body->setVelocity(Vec3(0, 0, 15));
    const Vec3 pos = car->transform().position();
    const Quat rot = car->transform().rotation();
    const Vec3 vel = body->velocity();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> old = car;
    ASSERT_TRUE(swap->swapTo(*car, 3));
    GameObject* fresh = swap->lastVehicle();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, car);
    EXPECT_EQ(ms()->Player.get(), fresh);
    EXPECT_EQ(ms()->AllPlayers[0].get(), fresh) << "stored at the slot of the vehicle chosen in the garage";
    // Vehicle 3 is now driven, yet the stored choice is still 0. That is why the new vehicle sits
    // in slot 0 and why later draws are compared with 0, not with 3.
    EXPECT_EQ(DataStorage::current_vehicle(), 0);
    EXPECT_EQ(fresh->transform().parent(), &ms()->VehiclesParent->transform());
    EXPECT_NEAR(glm::distance(fresh->transform().position(), pos), 0, 1e-4f);
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(fresh->transform().rotation(), rot)), 1, 1e-5f);
    EXPECT_NEAR(glm::distance(fresh->getComponent<Rigidbody>()->velocity(), vel), 0, 1e-3f);
    auto* lines = fresh->getComponent<VehicleSpeed>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->speedLines.get(), ms()->SpeedEffect.get());
    EXPECT_EQ(ms()->Camera->target.get(), &fresh->transform()) << "the chase camera follows the new vehicle";
    EXPECT_TRUE(blastPs->isPlaying());
    EXPECT_FALSE(swap->getComponent<BoxCollider>()->enabled());
    // The pending call to wait is what arms the gate again by switching its collider back on.
    EXPECT_TRUE(swap->isInvoking("wait"));
    frames(1);
    EXPECT_FALSE(old) << "the old vehicle is gone at the end of the frame";
    // With the frame above this comes to about 1.92 s, just short of the 2 s delay; the next 0.2 s
    // carries it past.
    gameSeconds(1.9f);
    EXPECT_FALSE(swap->getComponent<BoxCollider>()->enabled());
    gameSeconds(0.2f);
    EXPECT_TRUE(swap->getComponent<BoxCollider>()->enabled()) << "armed again 2 s later";

    // Through the trigger: the vehicle is recognised by its body's tag, and the draw decides.
    GameObject* current = ms()->Player.get();
    // The draw is random here, so the check has to hold for either outcome: the player's vehicle
    // changes exactly when the draw differs from the stored choice. Draws range from 0 to 8.
    swap->onTriggerEnter(*chassisOf(*current));
    const bool swapped = ms()->Player.get() != current;
    EXPECT_EQ(swapped, swap->lastDraw() != DataStorage::current_vehicle());
    EXPECT_GE(swap->lastDraw(), 0);
    EXPECT_LT(swap->lastDraw(), 9);
    // Something else passing through draws nothing.
    GameObject* stranger = GameObject::create("Stranger");
    auto* strangerBox = stranger->addComponent<BoxCollider>();
    GameObject* now = ms()->Player.get();
    // Called directly to arm the gate without waiting, since the pass above may have switched it
    // off. Twenty passes follow because a single one could leave the vehicle unchanged by a lucky
    // draw.
    swap->wait();
    for (int i = 0; i < 20; ++i) swap->onTriggerEnter(*strangerBox);
    EXPECT_EQ(ms()->Player.get(), now);
}

// No run is started here, so the gates have to manage with no gameplay controller to ask.
TEST_F(EffectsTest, GatesWithoutAControllerOrForOthersDoLittle) {
    // No gameplay controller: the drag reset still switches itself off.
    GameObject* car = playerBody(Vec3(0, 0, 0));
    // In a run the gate lowers a drag of 20; without a controller it must stay as it is.
    car->getComponent<Rigidbody>()->setAngularDrag(20);
    auto* reset = gate<vehicleAngularDragControl>("DragReset");
    reset->onTriggerEnter(*chassisOf(*car));
    EXPECT_FLOAT_EQ(car->getComponent<Rigidbody>()->angularDrag(), 20);
    EXPECT_FALSE(reset->getComponent<BoxCollider>()->enabled());

    // The sound gate plays once per passing player vehicle, through the physics' own trigger messages.
    auto* sound = gate<Volume_Collider>("SoundGate");
    // Moved well away from the car at the origin, so nothing is inside the volume until the test
    // puts it there.
    sound->gameObject().transform().setPosition(Vec3(50, 0, 0));
    auto* source = sound->gameObject().addComponent<AudioSource>();
    // The source must not start by itself: the only sound wanted is the one-shot that the gate
    // asks for.
    source->playOnAwake = false;
    sound->Clip = AudioClip::create("whoosh", std::vector<float>(4410, 0.1f), 44100);
    GameObject* fx = GameObject::create("Sparks");
    auto* sparks = fx->addComponent<ParticleSystem>();
    sparks->stop(true);
    sound->sur = sparks;
    frames(1);
    EXPECT_EQ(sound->audioSource.get(), source);

    GameObject* other = GameObject::create("Crate");
    other->transform().setPosition(Vec3(50, 0, 0));
    other->addComponent<BoxCollider>();
    // The crate has a body, so the physics does report it to the trigger; what it lacks is the
    // Player tag.
    other->addComponent<Rigidbody>()->setUseGravity(false);
    frames(3);
    EXPECT_EQ(source->oneShotCount(), 0) << "only the player's vehicle sets it off";
    EXPECT_FALSE(sparks->isPlaying());
    destroy(other);

    // Setting the transform places the car inside the volume at once, and the frames let the
    // physics notice. The car stays inside for all three, yet the count must be 1: the sound
    // belongs to entering, not to being there.
    car->transform().setPosition(Vec3(50, 0, 0));
    frames(3);
    EXPECT_EQ(source->oneShotCount(), 1);
    EXPECT_TRUE(sparks->isPlaying());
}

TEST_F(EffectsTest, ExplosionEffectsGoAfterTwoSecondsOrAtAKeyAndOnlyOnce) {
    GameObject* lasting = GameObject::create("Explosion");
    lasting->addComponent<DestroyEffect>();
    Ref<GameObject> ref = lasting;
    // The two waits bracket the 2 s lifetime: alive at 1.9 s, gone by 2.1 s.
    seconds(1.9f);
    EXPECT_TRUE(ref);
    seconds(0.2f);
    EXPECT_FALSE(ref);

    struct KeyCase {
        const char* key;
        bool removes;
    };
    // The lower-case x shows that the case of the letter does not matter for removal, and A shows
    // that an unrelated key leaves the effect alone.
    for (const KeyCase c : {KeyCase{"Z", true}, KeyCase{"x", true}, KeyCase{"C", true}, KeyCase{"A", false}}) {
        GameObject* g = GameObject::create("Explosion");
        g->addComponent<DestroyEffect>();
        Ref<GameObject> r = g;
        // One frame lets the component start before the key arrives. A press lasts a single frame,
        // so it has to be made right before the frame that should see it.
        frames(1);
        KeyPresses::press(c.key);
        frames(1);
        EXPECT_EQ(!r, c.removes) << c.key;
        // The effect that A did not remove would otherwise live on into the following checks.
        if (r) destroy(r.get());
        frames(1);
    }
    EXPECT_FALSE(KeyPresses::pressedThisFrame("A")) << "presses last one frame";

    // Removed at a key press, nothing of its 2-second removal is left behind: the next effect runs
    // its own full clock.
    GameObject* original = GameObject::create("Explosion");
    original->addComponent<DestroyEffect>();
    frames(1);
    KeyPresses::press("Z");
    frames(1);
    GameObject* later = GameObject::create("Explosion");
    later->addComponent<DestroyEffect>();
    Ref<GameObject> laterRef = later;
    // 1.5 s is well inside the new effect's own 2 s, and the further 0.6 s takes it to 2.1 s.
    seconds(1.5f);
    EXPECT_TRUE(laterRef) << "its own clock started with it";
    seconds(0.6f);
    EXPECT_FALSE(laterRef);
}

TEST_F(EffectsTest, CrashThrowsOffTheBodyLightsTheFiresThenRemovesTheObject) {
    for (bool remove : {true, false}) {
        GameObject* prop = GameObject::create("Prop");
        GameObject* part = GameObject::create("Part", &prop->transform());
        // The prop stands at the origin, so this local position is also the world position. That
        // lets the check after the detachment expect z = 3.
        part->transform().setLocalPosition(Vec3(1, 2, 3));
        GameObject* fire = GameObject::create("Fire", &prop->transform());
        // The flames start inactive under an active parent; the crash has to switch on the
        // children, not the fire object itself.
        for (int i = 0; i < 2; ++i) GameObject::create("Flame", &fire->transform())->setActive(false);
        auto* crash = prop->addComponent<CrashController>();
        crash->body = &part->transform();
        crash->fire = fire;
        crash->shouldDestroyObject = remove;
        frames(1);
        // Taken before the crash because the prop may be destroyed during the test, and the checks
        // must be able to ask whether it still exists.
        Ref<GameObject> propRef = prop, partRef = part;
        crash->Crash();
        // One frame is about 0.017 s, short of the 0.05 s delay. The 0.06 s after it brings the
        // total to about 0.077 s, past the throw-off.
        frames(1);
        EXPECT_EQ(part->transform().parent(), &prop->transform()) << "not before 0.05 s";
        seconds(0.06f);
        EXPECT_EQ(part->transform().parent(), nullptr);
        EXPECT_NEAR(part->transform().position().z, 3, 1e-4f) << "it stays where it was";
        for (Transform* f : fire->transform().children()) EXPECT_TRUE(f->gameObject().activeSelf());
        // Some 1.08 s after the crash the prop must be gone if removal was asked for. The part
        // survives in both rounds because it is no longer a child of the prop.
        seconds(1.0f);
        EXPECT_EQ(bool(propRef), !remove);
        EXPECT_TRUE(partRef) << "the thrown-off part stays";
        // The prop is left over only in the round without removal. The part is on its own by now,
        // so it has to be destroyed separately in both.
        if (propRef) destroy(propRef.get());
        destroy(part);
    }
    // Nothing set: nothing to throw or light.
    auto* bare = GameObject::create("Bare")->addComponent<CrashController>();
    Ref<GameObject> bareRef = &bare->gameObject();
    bare->Crash();
    seconds(1.2f);
    EXPECT_FALSE(bareRef);
}

TEST_F(EffectsTest, ShieldParticleReferenceIsTheLastStartedVehicles) {
    // Both exist before the first frame, so they start in the same one and the later of the two
    // ends up as Instance.
    auto* first = GameObject::create("A")->addComponent<PlayerParticleRef>();
    auto* second = GameObject::create("B")->addComponent<PlayerParticleRef>();
    frames(1);
    EXPECT_EQ(PlayerParticleRef::Instance.get(), second);
    destroy(&second->gameObject());
    frames(1);
    // The reference does not fall back to the first vehicle, which still exists: users of Instance
    // must expect null.
    EXPECT_EQ(PlayerParticleRef::Instance.get(), nullptr);
    EXPECT_NE(first, nullptr);
}

TEST_F(EffectsTest, GroundProbeShowsTheTexelBelowTwiceASecond) {
    // 2 × 2 texels: red, green (bottom row), blue, white (top row).
    auto tex = Texture::create(2, 2, Color::white(), "Ground");
    // Row 0 is the bottom one. Texel (1, 1) is never written and keeps the white of the fill.
    tex->setPixel(0, 0, Color(1, 0, 0, 1));
    tex->setPixel(1, 0, Color(0, 1, 0, 1));
    tex->setPixel(0, 1, Color(0, 0, 1, 1));
    auto mat = std::make_shared<Material>();
    mat->setMainTexture(tex);
    texturedGround(mat);
    GameObject* cube = GameObject::create("Cube");
    // A material of its own: the probe writes its colour there, and sharing the ground's would
    // tint the surface being read.
    cube->addComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>());
    GameObject* probeObj = GameObject::create("Probe");
    auto* probe = probeObj->addComponent<TextureRayCast>();
    probe->cube = cube;
    auto shown = [&] { return cube->getComponent<MeshRenderer>()->sharedMaterial()->color(); };

    struct Case {
        Vec3 at;
        Vec2 scale;
        Color want;
    };
    // With u = (x + 1) / 2, x = -0.5 gives 0.25, in the left texel, and x = 0.5 gives 0.75, in the
    // right one; z picks the row the same way. In the tiled case 0.3 times 2 is 0.6, which falls
    // in the upper half of both axes.
    const Case cases[] = {
        {Vec3(-0.5f, 3, -0.5f), {1, 1}, Color(1, 0, 0, 1)},
        {Vec3(0.5f, 3, -0.5f), {1, 1}, Color(0, 1, 0, 1)},
        {Vec3(-0.5f, 3, 0.5f), {1, 1}, Color(0, 0, 1, 1)},
        {Vec3(0.5f, 3, 0.5f), {1, 1}, Color(1, 1, 1, 1)},
        // Tiled twice, uv (0.3, 0.3) reads texel (1, 1) of the repeat.
        {Vec3(-0.4f, 3, -0.4f), {2, 2}, Color(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        mat->setMainTextureScale(c.scale);
        probeObj->transform().setPosition(c.at);
        // Called directly, so these cases do not depend on the half-second timer.
        ASSERT_TRUE(probe->Probe());
        EXPECT_TRUE(sameColor(shown(), c.want)) << c.at.x << ", " << c.at.z << " scale " << c.scale.x;
    }

    // On its own it probes every half second.
    mat->setMainTextureScale({1, 1});
    probeObj->transform().setPosition(Vec3(-0.5f, 3, -0.5f));
    // With a probe due every 0.5 s, this wait passes the first one. The two frames after the move
    // end near 0.58 s, before the next, and the further 0.5 s passes the one due at 1.0 s.
    seconds(0.55f);
    ASSERT_TRUE(sameColor(shown(), Color(1, 0, 0, 1)));
    probeObj->transform().setPosition(Vec3(0.5f, 3, -0.5f));
    frames(2);
    EXPECT_TRUE(sameColor(shown(), Color(1, 0, 0, 1))) << "not before the next probe";
    seconds(0.5f);
    EXPECT_TRUE(sameColor(shown(), Color(0, 1, 0, 1)));

    // Unreadable textures, nothing below: no change and no error at every probe.
    Log::clearRecent();
    tex->readable = false;
    EXPECT_FALSE(probe->Probe());
    // The quad ends at x = 1, so the ray down from here meets no ground.
    probeObj->transform().setPosition(Vec3(40, 3, 0));
    EXPECT_FALSE(probe->Probe());
    // rfind with position 0 matches only at the start of the line, so this rejects error lines
    // without tripping over the same letters further in.
    for (const auto& line : Log::recent()) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_TRUE(sameColor(shown(), Color(0, 1, 0, 1)));
}

TEST_F(EffectsTest, PaintCanvasBecomesTheOpaqueMainTextureEveryFrame) {
    auto canvas = RenderTexture::create(4, 4, "Canvas");
    // The low alpha is deliberate test data: a copy that kept it would show 0.25 where the merged
    // texture must read 1.
    canvas->clear(Color(0, 0, 1, 0.25f));
    auto base = std::make_shared<Material>();
    GameObject* camObj = GameObject::create("PaintCamera");
    camObj->transform().setPosition(Vec3(0, 5, 0));
    camObj->transform().setEulerAngles(Vec3(90, 0, 0));   // looking down
    auto* cam = camObj->addComponent<Camera>();
    cam->targetTexture = canvas;
    GameObject* ground = texturedGround(std::make_shared<Material>());
    auto* paint = GameObject::create("Painter")->addComponent<UVPainting>();
    paint->sceneCamera = cam;
    paint->baseMaterial = base;
    paint->canvasTexture = canvas;
    // Any count above zero will do; it has to be back at 0 once the frame has merged the canvas.
    paint->brushCounter = 12;
    frames(1);

    // Kept so that the next frame's texture can be compared with this one by identity, not just by
    // content.
    std::shared_ptr<Texture> merged = base->mainTexture();
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged, paint->merged());
    EXPECT_EQ(merged->format(), TextureFormat::RGB24);
    EXPECT_EQ(merged->width(), 4);
    EXPECT_TRUE(sameColor(merged->getPixel(2, 2), Color(0, 0, 1, 1)));
    EXPECT_FLOAT_EQ(merged->getPixel(2, 2).a, 1) << "an RGB copy";
    EXPECT_EQ(paint->brushCounter, 0);
    EXPECT_TRUE(paint->pointerOverMesh()) << "the centre of the view is on the quad";

    // A stroke shows in the next frame, in the same texture.
    canvas->colorBuffer().setPixel(1, 3, Color(1, 0, 0, 1));
    paint->brushCounter = 3;
    frames(1);
    EXPECT_EQ(base->mainTexture(), merged);
    EXPECT_TRUE(sameColor(merged->getPixel(1, 3), Color(1, 0, 0, 1)));
    EXPECT_EQ(paint->brushCounter, 0);

    // A canvas of another size: the copy takes its size.
    paint->canvasTexture = RenderTexture::create(8, 2, "Wide");
    frames(1);
    // The texture is fetched from the material again, since a change of size may put another
    // object there.
    EXPECT_EQ(base->mainTexture()->width(), 8);
    EXPECT_EQ(base->mainTexture()->height(), 2);

    // The pointer ray tells a mesh from anything else.
    ground->getComponent<MeshCollider>()->setEnabled(false);
    GameObject* slab = GameObject::create("Slab");
    slab->addComponent<BoxCollider>()->setSize(Vec3(4, 0.2f, 4));
    frames(1);
    EXPECT_FALSE(paint->pointerOverMesh());
}

TEST_F(EffectsTest, CombineMeshMergesTheChildrenIntoTheObjectAndHidesThem) {
    GameObject* parent = GameObject::create("Parent");
    // Parent and object are both displaced and the object is turned as well, so vertices merged in
    // world space, or with the object's own pose left in, would miss the positions checked below.
    parent->transform().setPosition(Vec3(100, 0, 0));
    GameObject* obj = GameObject::create("Combined", &parent->transform());
    obj->transform().setLocalPosition(Vec3(1, 2, 3));
    obj->transform().setLocalEulerAngles(Vec3(0, 90, 0));
    obj->addComponent<MeshFilter>()->mesh = Mesh::box(Vec3(50));   // its own mesh is not part of it
    obj->addComponent<MeshRenderer>();
    auto box = Mesh::box(Vec3(1));
    auto plane = Mesh::plane(2, 2, 1);
    GameObject* a = GameObject::create("A", &obj->transform());
    a->transform().setLocalPosition(Vec3(4, 0, 0));
    a->addComponent<MeshFilter>()->mesh = box;
    GameObject* b = GameObject::create("B", &obj->transform());
    b->transform().setLocalPosition(Vec3(0, 1, 0));
    b->addComponent<MeshFilter>()->mesh = plane;
    // A child with a filter but no mesh adds no geometry and must not upset the merge.
    GameObject::create("Empty", &obj->transform())->addComponent<MeshFilter>();
    auto* combine = obj->addComponent<CombineMesh>();
    combine->material = std::make_shared<Material>("Unlit", "Merged");
    frames(1);

    combine->CombineMeshInitiate();
    const auto& mesh = obj->getComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(mesh);
    // The sums cover the two child meshes alone. If the object's own large box were merged too,
    // both counts would come out higher.
    EXPECT_EQ(mesh->vertexCount(), box->vertexCount() + plane->vertexCount());
    EXPECT_EQ(mesh->triangleCount(), box->triangleCount() + plane->triangleCount());
    // In the object's own frame: the box piece around (4, 0, 0), the plane at height 1.
    Vec3 boxCentre(0);
    // The pieces lie in child order, so the first vertices are those of A's box. Their average is
    // its centre, because a box's corners are symmetrical about it.
    for (int i = 0; i < box->vertexCount(); ++i) boxCentre += mesh->positions[size_t(i)];
    boxCentre /= float(box->vertexCount());
    EXPECT_NEAR(glm::distance(boxCentre, Vec3(4, 0, 0)), 0, 1e-4f);
    // The index just past the box's vertices is the first vertex of the plane.
    EXPECT_NEAR(mesh->positions[size_t(box->vertexCount())].y, 1, 1e-5f);

    // The merge must leave the object as it was placed: same parent, same local position and same
    // turn.
    EXPECT_EQ(obj->transform().parent(), &parent->transform());
    EXPECT_NEAR(glm::distance(obj->transform().localPosition(), Vec3(1, 2, 3)), 0, 1e-4f);
    EXPECT_NEAR(obj->transform().localEulerAngles().y, 90, 1e-3f);
    // The empty child is checked as well: every child is hidden, whether or not it gave any
    // geometry.
    for (Transform* c : obj->transform().children()) EXPECT_FALSE(c->gameObject().activeSelf()) << c->gameObject().name();
    EXPECT_EQ(obj->getComponent<MeshRenderer>()->sharedMaterial(), combine->material);
}

} // namespace gptest
