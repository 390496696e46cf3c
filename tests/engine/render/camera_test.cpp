// Camera lookup and projection, lights, the scene-wide render settings, and reflection of the components.
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/register.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/render_world.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::logged;
using render_test::steps;

namespace {

// Every test here constructs an Engine before calling this. The tag is set before the component is
// added, so the camera's object already carries it when the Camera arrives. With the default tag,
// a camera can become main only as the fallback.
Camera* camera(const char* name, const char* tag = "Untagged") {
    auto* go = GameObject::create(name);
    go->setTag(tag);
    return go->addComponent<Camera>();
}

// Each step changes one input of the lookup. ui is first found as the only camera; gameplay then
// replaces it by tag although it was created later, and other, untagged and later still, changes
// nothing.
TEST(CameraMain, TheEnabledMainCameraTagWinsElseTheFirstEnabled) {
    Engine eng;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = camera("UICam");
    EXPECT_EQ(Camera::main(), ui);
    Camera* gameplay = camera("Mcamera", "MainCamera");
    Camera* other = camera("CutsceneCam");
    EXPECT_EQ(Camera::main(), gameplay);
    // Disabling the component and deactivating its object must both take the tagged camera out of
    // the lookup. The fallback is then ui rather than other, because ui was enabled first.
    gameplay->setEnabled(false);
    EXPECT_EQ(Camera::main(), ui);
    gameplay->setEnabled(true);
    gameplay->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), ui);
    gameplay->gameObject().setActive(true);
    ui->gameObject().setActive(false);
    // With ui inactive and gameplay destroyed, only other can be found. The lookup is checked
    // after one step, so the test says nothing about what main() returns between destroy() and
    // that step.
    destroy(&gameplay->gameObject());
    steps(eng, 1);
    EXPECT_EQ(Camera::main(), other);
}

// Depths 1, -1, 1 put b first. a and c tie, so the order in which they were enabled decides, and a
// comes before c.
TEST(CameraMain, AllCamerasAreOrderedByDepthThenEnableOrder) {
    Engine eng;
    Camera* a = camera("A");
    Camera* b = camera("B");
    Camera* c = camera("C");
    a->depth = 1;
    b->depth = -1;
    c->depth = 1;
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a, c}));
}

TEST(CameraProjection, PointsAheadAndRightLandRightOnScreenInsideTheClipRange) {
    Engine eng;
    Camera* cam = camera("Cam");
    cam->gameObject().transform().setPosition(Vec3(10, 0, 0));
    cam->gameObject().transform().setEulerAngles(Vec3(0, 90, 0));   // looking along +X; its right is -Z
    // Seen from x = 10 along +X, these distances put the near plane at x = 10.5 and the far plane
    // at x = 110, the points checked below.
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 100;
    const Mat4 vp = cam->projectionMatrix(16.0f / 9) * cam->viewMatrix();
    // Divides by w to get normalised device coordinates but keeps w itself as the fourth
    // component. Its sign is needed because, after the division, a point behind the camera can
    // look as if it were in view.
    auto ndc = [&](const Vec3& p) {
        const Vec4 c = vp * Vec4(p, 1);
        return Vec4(Vec3(c) / c.w, c.w);
    };
    const Vec4 ahead = ndc(Vec3(30, 0, 0));
    EXPECT_NEAR(ahead.x, 0, 1e-5);
    EXPECT_NEAR(ahead.y, 0, 1e-5);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_GT(ahead.w, 0);
    // Relative to the camera this point is 20 ahead, 2 up and 2 to the right.
    const Vec4 rightUp = ndc(Vec3(30, 2, -2));
    EXPECT_GT(rightUp.x, 0);   // not mirrored
    EXPECT_GT(rightUp.y, 0);
    EXPECT_LT(ndc(Vec3(5, 0, 0)).w, 0);   // behind
    EXPECT_NEAR(ndc(Vec3(10.5f, 0, 0)).z, -1, 1e-4);   // the near plane
    EXPECT_NEAR(ndc(Vec3(110, 0, 0)).z, 1, 1e-4);      // the far plane

    // A wider field of view shows the same point nearer the middle.
    cam->fieldOfView = 110;
    // vp was built with the earlier field of view, so the matrix has to be computed again. rightUp
    // still holds the old result to compare with.
    const Mat4 wide = cam->projectionMatrix(16.0f / 9) * cam->viewMatrix();
    const Vec4 w = wide * Vec4(30, 2, -2, 1);
    EXPECT_LT(w.x / w.w, rightUp.x);

    // Unusable values are brought into range instead of producing NaN.
    cam->fieldOfView = 0;
    cam->nearClipPlane = -1;
    cam->farClipPlane = -5;
    // A zero field of view and a zero aspect ratio each lead to a division by zero in the usual
    // perspective formula, and here the far plane also lies below the near one. Only finite
    // entries are required, not particular replacement values.
    const Mat4 odd = cam->projectionMatrix(0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(odd[i][j]));
}

TEST(Lights, EnabledLightsAreListedForTheBackend) {
    Engine eng;
    auto* sun = GameObject::create("DirectionalLight")->addComponent<Light>();
    auto* lamp = GameObject::create("Lamp")->addComponent<Light>();
    lamp->type = LightType::Point;
    // The list follows the order in which the lights were added, and changing a light's type
    // afterwards does not move it.
    EXPECT_EQ(RenderWorld::current().lights(), (std::vector<Light*>{sun, lamp}));
    sun->gameObject().setActive(false);   // a cutscene hides the sun
    EXPECT_EQ(RenderWorld::current().lights(), (std::vector<Light*>{lamp}));
}

TEST(RenderSettings, WorldLookValuesAreKeptPerEngineAndBadOnesRefused) {
    {
        // The inner scope destroys this engine before the next one is built. Intensity 1.5 and fog
        // on are left set at its end, so the last two checks fail if either value carries over.
        Engine eng;
        EXPECT_EQ(RenderSettings::skybox(), nullptr);
        EXPECT_EQ(RenderSettings::ambientIntensity(), 1.0f);
        EXPECT_FALSE(RenderSettings::fog());
        RenderSettings::setAmbientIntensity(1.5f);
        RenderSettings::setFog(true);
        RenderSettings::setFogDensity(0.02f);
        Log::clearRecent();
        // A refused write logs a warning and keeps the previous value, so 1.5 and 0.02 must still
        // be there afterwards.
        RenderSettings::setAmbientIntensity(-1);
        RenderSettings::setFogDensity(std::nanf(""));
        EXPECT_TRUE(logged("W: ", "ambient intensity -1"));
        EXPECT_TRUE(logged("W: ", "fog density nan"));
        EXPECT_EQ(RenderSettings::ambientIntensity(), 1.5f);
        EXPECT_EQ(RenderSettings::fogDensity(), 0.02f);

        // The sky turns through its material.
        RenderSettings::setSkyboxRotation(30);   // no sky: nothing to turn
        // The 30 was dropped, not remembered for a later sky.
        EXPECT_EQ(RenderSettings::skyboxRotation(), 0.0f);
        auto sky = std::make_shared<Material>("Sky/Cube", "galaxy");
        RenderSettings::setSkybox(sky);
        RenderSettings::setSkyboxRotation(400);
        // 400 degrees wraps by one full turn to 40, and the wrapped value is what the material's
        // _Rotation holds.
        EXPECT_EQ(RenderSettings::skyboxRotation(), 40.0f);
        EXPECT_EQ(sky->getFloat("_Rotation"), 40.0f);
    }
    Engine next;   // a new engine starts from the defaults
    EXPECT_EQ(RenderSettings::ambientIntensity(), 1.0f);
    EXPECT_FALSE(RenderSettings::fog());
}

TEST(RenderReflection, ComponentsAndSettingsAreReachableByName) {
    Engine eng;
    registerRenderTypes();
    // The repeated call checks that registering twice is tolerated and the lookups below still
    // succeed.
    registerRenderTypes();
    for (const char* name : {"MeshFilter", "MeshRenderer", "Camera", "Light", "ParticleSystem", "TrailRenderer"})
        EXPECT_NE(Reflection::find(name), nullptr) << name;

    auto* go = GameObject::create("Sun");
    Component* c = go->addComponent("Light");
    ASSERT_NE(c, nullptr);
    const ClassInfo& cls = *Reflection::find("Light");
    // setFieldPath gets an untyped address, so the pointer is cast to Object* first: an object's
    // address can differ between its base classes, and a void* no longer records which one was
    // meant.
    void* self = static_cast<void*>(static_cast<Object*>(c));
    std::string err;
    ASSERT_TRUE(setFieldPath(cls, self, "type", Value("Point"), err)) << err;
    ASSERT_TRUE(setFieldPath(cls, self, "intensity", Value(2.5), err)) << err;
    // The enum was set by its name, and the number 2.5 arrived in a float field.
    EXPECT_EQ(static_cast<Light*>(c)->type, LightType::Point);
    EXPECT_EQ(static_cast<Light*>(c)->intensity, 2.5f);
    EXPECT_FALSE(setFieldPath(cls, self, "type", Value("Spot"), err));

    Camera* cam = camera("Mcamera", "MainCamera");
    cam->farClipPlane = 2000;
    const ClassInfo& camCls = *Reflection::find("Camera");
    Value v;
    ASSERT_NE(camCls.findStaticField("main"), nullptr);
    // A static field belongs to no object, so its accessor is given a null one. Reading "main"
    // runs the same lookup as Camera::main() and finds the tagged camera.
    v = camCls.findStaticField("main")->access->get(nullptr);
    EXPECT_EQ(v.asObject(), cam);
    GameObject* copy = instantiate(cam->gameObject());
    EXPECT_EQ(copy->getComponent<Camera>()->farClipPlane, 2000.0f);

    const ClassInfo& rs = *Reflection::find("RenderSettings");
    ASSERT_TRUE(rs.findStaticField("ambientIntensity")->access->set(nullptr, Value(0.5), err)) << err;
    EXPECT_EQ(RenderSettings::ambientIntensity(), 0.5f);
}

} // namespace
