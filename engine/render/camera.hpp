#pragma once
// A camera: what the backend renders from. It looks along its transform's forward (+Z), with +X to the
// right and +Y up on screen.
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Material;
class RenderTexture;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60;          // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;      // half the view's height in metres (orthographic)
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;                 // cameras draw from low to high depth
    int cullingMask = -1;            // layers drawn, one bit per layer
    Vec4 rect{0, 0, 1, 1};           // viewport: x, y, width, height as parts of the screen
    // Draws into this render target instead of the screen (null: the screen).
    std::shared_ptr<RenderTexture> targetTexture;
    // The sky this camera clears to with Skybox (null: the scene's, RenderSettings::skybox()), so a
    // camera drawing another place into a texture can show that place's sky.
    std::shared_ptr<Material> skybox;

    // The enabled camera tagged "MainCamera", else the first enabled camera, else null.
    static Camera* main();
    // The enabled cameras by depth (equal depths in the order they were enabled).
    static std::vector<Camera*> allCameras();

    // World to camera space (+Z ahead), and camera to clip space as OpenGL takes it. Values the backend
    // cannot use (field of view outside 1..179, near ≤ 0, far ≤ near) are brought into range here.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;

    static void reflect(TypeInfo<Camera>& t);
    void onEnable() override;
    void onDisable() override;
};

} // namespace engine
