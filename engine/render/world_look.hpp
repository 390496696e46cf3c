#pragma once
// The look of a world: its sky colours, the haze that swallows the distance, the light from the sky
// and the ground, the far hills and the clouds. A level carries one; while it is enabled the renderer
// draws with it (the last enabled wins), and without one the scene's RenderSettings give the look.
//
// The haze is exponential-squared by distance and takes the colour of the sky's horizon, so far
// objects fade into the sky exactly where they meet it; the ground continues under the haze to the
// horizon at `groundHeight`.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class WorldLook : public Behaviour {
public:
    // The sky: these colours replace the RenderSettings sky while `ownSky` is set; otherwise the
    // gradient or textured sky the game chose stays, and the look adds its ground, hills and clouds.
    bool ownSky = false;
    Color skyTop{0.24f, 0.47f, 0.85f, 1};
    Color skyHorizon{0.81f, 0.88f, 0.96f, 1};
    // The far ground's colour (lit as a ground plane of that colour is), under the haze.
    Color groundColor{0.30f, 0.42f, 0.22f, 1};
    float groundHeight = 0;           // world Y of the far ground
    bool ground = true;               // false: no ground (a world floating in space)
    // Haze: the density of exponential-squared fog per metre (0: none).
    float fogDensity = 0.0035f;
    // Light from the sky above and the ground below (before RenderSettings.ambientIntensity), and a
    // tint of the scene's sun.
    Color ambientSky{0.55f, 0.62f, 0.75f, 1};
    Color ambientGround{0.30f, 0.27f, 0.22f, 1};
    Color sunTint = Color::white();
    // Far hills round the horizon: their colour (mixed into the haze) and height in degrees (0: none).
    Color hillColor{0.28f, 0.40f, 0.30f, 1};
    float hillHeight = 3.5f;
    // Clouds: how much of the sky they cover (0 none .. 1 overcast) and their colour.
    float clouds = 0.45f;
    Color cloudColor = Color::white();

    // The enabled look drawn with, or null.
    static const WorldLook* current();

    static void reflect(TypeInfo<WorldLook>& t);
    void onEnable() override;
    void onDisable() override;
};

// A soft dark patch on the ground under an object (a vehicle): drawn in the object's own XZ plane at
// its position, so it lies on the road while the wheels do. `size` is the patch's width (x) and
// length (z) in metres; `opacity` how dark its middle is.
class ContactShadow : public Behaviour {
public:
    Vec2 size{2.2f, 4.6f};
    float opacity = 0.6f;

    // When the object leaves the ground (a vehicle whose wheels lost the road), whoever knows says
    // what is below: the patch then lies there, on the ground's own slope, larger, fainter and further
    // from under the object the higher it is, and fades out over a long fall; with nothing below it
    // is hidden. land() puts it back on the object's own plane.
    void dropTo(bool groundBelow, const Vec3& point = Vec3(0), const Vec3& normal = Vec3(0, 1, 0));
    void land() { dropped_ = false; }
    bool dropped() const { return dropped_; }
    bool groundBelow() const { return groundBelow_; }
    const Vec3& groundPoint() const { return groundPoint_; }
    const Vec3& groundNormal() const { return groundNormal_; }

    static void reflect(TypeInfo<ContactShadow>& t);
    void onEnable() override;
    void onDisable() override;

private:
    bool dropped_ = false, groundBelow_ = false;
    Vec3 groundPoint_{0.0f}, groundNormal_{0, 1, 0};
};

} // namespace engine
