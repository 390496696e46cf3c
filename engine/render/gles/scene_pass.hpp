#pragma once
// The 3D part of a frame: for each camera, its clear or sky, the mesh renderers (opaque ones batched into
// instanced draws, blended ones back to front), then particles and trails. Internal to engine/render/gles.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gles/gl_resources.hpp"
#include "engine/render/gles/gpu_cache.hpp"
#include "engine/render/gles/static_batch.hpp"
#include "engine/render/gles/shadow_pass.hpp"

namespace engine {
class Camera;
}

namespace engine::gles {

// A vertex of the effects stream (particles, trails, contact shadows).
struct EffectVertexData {
    float pos[3];
    float uv[2];
    uint8_t color[4];
};

// How the scene is drawn: the full look or the old flat one, and how far objects are drawn (the haze
// thickens so that it hides the cut).
struct SceneStyle {
    bool flat = false;
    float drawDistance = 1500;
    bool contactShadows = true;
    bool staticBatch = true;   // merge the pieces that never move (render.staticBatch)
    ShadowQuality sunShadows;   // the full look's shadow map (size 0: none)
    // Hand the shadow map and the opaque objects to the rasteriser as soon as they are submitted, so
    // a software rasteriser's threads shade them while the rest of the frame is still being set up
    // (otherwise it starts only at the frame's end).
    bool flushBetweenPasses = false;
};

struct PassCounters {
    int drawCalls = 0;
    int shadowDrawCalls = 0;   // of them, the shadow map's
    int instances = 0;     // mesh renderers drawn (after culling)
    int culled = 0;
    int64_t triangles = 0;
};

class ScenePass {
public:
    ScenePass() = default;
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    bool init(std::string& err);
    void setStyle(const SceneStyle& s) { style_ = s; }
    const SceneStyle& style() const { return style_; }
    // Draws every enabled camera by depth into the bound framebuffer of `width` × `height`.
    void draw(GpuCache& cache, int width, int height, PassCounters& counters);

    // The view-projection of the camera that draws world-space canvases (the main camera), valid after
    // draw(); false when there was none.
    bool mainViewProjection(Mat4& out, Vec4& viewport) const;

private:
    struct Item {
        GpuMesh* mesh;
        uint32_t first, count;       // index range
        const MaterialState* mat;
        Mat4 model;
        Color tint;
        float distance;              // to the camera, for blended items
        uint64_t key;
        bool mirrored;               // negative scale: the triangles wind the other way
    };
    void drawCamera(Camera& cam, GpuCache& cache, int width, int height, PassCounters& counters);
    // A camera with a target texture draws into an offscreen framebuffer of the target's size, and the
    // picture is read back into the target's colour buffer (row 0 at the bottom, as GL has it).
    void drawToTarget(Camera& cam, GpuCache& cache, PassCounters& counters);
    OffscreenTarget target_;   // render-texture cameras draw here, then read back
    std::vector<uint8_t> targetPixels_;
    const void* warnedTarget_ = nullptr;
    void drawSky(const MaterialState& sky, const Camera& cam, float aspect, PassCounters& counters);
    // The full look's sky: gradient, clouds, the far ground under the haze, then the hills.
    void drawFullSky(const Camera& cam, float aspect, PassCounters& counters);
    void drawContactShadows(PassCounters& counters);
    // The sun's shadow map for the main camera in the full look; sets shadowFeatures_ for its surfaces.
    void drawShadowMap(const Camera& cam, GpuCache& cache, bool haveSun, PassCounters& counters);
    ShadowPass shadow_;
    uint32_t shadowFeatures_ = 0;   // FeatShadow (and FeatShadowSoft) while this camera's map is drawn
    void buildHills();
    void buildFullDome();
    // Fills the clouds' picture for this cover and colour (only when they changed).
    void bakeClouds(float cover, const Vec3& color);
    static constexpr int kCloudSize = 128;
    float bakedCover_ = -1;
    Vec3 bakedCloudColor_{-1.0f};
    // Instances drawn by one call, in drawing order.
    struct Run {
        size_t begin, end;           // in items_
        float nearest;
        size_t instance = 0;         // first slot in the instance buffer
    };
    static bool sameBatch(const Item& a, const Item& b);
    void drawRuns(size_t begin, size_t end, PassCounters& counters);
    void drawEffects(const Camera& cam, const Mat4& viewProj, GpuCache& cache, PassCounters& counters);
    Program& surface(uint32_t variant, std::string* err = nullptr);
    void buildDome();
    // Builds a fixed program on first use; false (logged once) when the driver refuses it.
    bool built(Program& p);
    bool programFailed_ = false;
    void setFrameUniforms(Program& p, uint32_t variant);

    std::vector<std::pair<uint32_t, std::unique_ptr<Program>>> surfaces_;
    Program skyGradient_, skyCube_, billboard_, skyFull_, skyClouds_, skyGround_, hills_;
    StreamBuffer instances_, effectVerts_, effectIndices_;
    GLuint emptyVao_ = 0, effectVao_ = 0;
    GLuint domeVao_ = 0, domeVbo_ = 0, domeIbo_ = 0;
    GLsizei domeIndexCount_ = 0;
    GLuint fullDomeVao_ = 0, fullDomeVbo_ = 0, fullDomeIbo_ = 0;
    GLsizei fullDomeUpper_ = 0, fullDomeLower_ = 0;   // indices of the upper half, then of the lower
    GLuint hillsVao_ = 0, hillsVbo_ = 0;
    GLsizei hillsVertexCount_ = 0;   // per ring; the rings follow each other
    GpuTexture white_, particleTex_, cloudTex_, blobTex_;
    std::vector<EffectVertexData> shadowVerts_, effectVertexData_;
    std::vector<uint32_t> effectIndexData_;
    struct EffectRun {
        GLuint texture;
        Color color;
        uint32_t first, count;
        bool additive;
    };
    std::vector<EffectRun> effectRuns_;
    std::vector<std::pair<Vec3, float>> trailPoints_;
    std::vector<Camera*> cams_;
    std::vector<Item> items_;
    std::vector<Run> runs_;
    std::map<uint32_t, uint64_t> stamps_;   // per variant: the camera its frame uniforms were set for
    uint64_t stamp_ = 0;
    std::vector<float> instanceData_;

    // Per camera, shared by the draws.
    Mat4 viewProj_{1.0f};
    Vec3 cameraPos_{0.0f}, cameraForward_{0, 0, 1};
    Vec3 lightDir_{0, -1, 0}, lightColor_{0.0f}, ambient_{0.4f};
    int pointCount_ = 0;
    Vec4 pointPos_[4];
    Vec3 pointColor_[4];
    bool fog_ = false;
    Vec3 fogColor_{0.5f};
    Vec4 fogParams_{0.0f};
    SceneStyle style_;
    StaticBatch batch_;
    // The full look of this camera's frame (linear colours).
    Vec3 skyLight_{0.3f}, groundLight_{0.15f};
    struct SkyLook {
        Vec3 top{0.0f}, horizon{0.0f}, bottom{0.0f};   // as shown (exposure applied)
        Vec3 ground{0.0f}, hill{0.0f}, cloud{1.0f};     // linear
        bool hasGround = false;
        float groundHeight = 0, density = 0, hillHeight = 0, clouds = 0;
    } skyLook_;
    bool fullSky_ = false;   // this camera draws the full look's sky

    bool haveMain_ = false;
    Mat4 mainViewProj_{1.0f};
    Vec4 mainViewport_{0.0f};
};

} // namespace engine::gles
