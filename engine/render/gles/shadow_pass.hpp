#pragma once
// The sun's shadow map: the depths of every opaque caster inside a box fitted around what the camera
// looks at (shadow_box.hpp), drawn from the sun into a depth texture that the lit surfaces then sample
// with hardware comparison. Internal to engine/render/gles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gles/gl_resources.hpp"
#include "engine/render/gles/shadow_box.hpp"

namespace engine::gles {

class GpuCache;
struct PassCounters;

// The surface programs' feature bit for receiving the map (beside the SurfaceFeature bits, far above them).
inline constexpr uint32_t FeatShadow = 1u << 20, FeatShadowSoft = 1u << 21;
// The texture unit the map is bound to while the surfaces draw.
inline constexpr int kShadowUnit = 4;

// How big and soft the map is: `size` texels square (0: no map), `radius` metres either side of the
// focus, `soft` takes four filtered taps a pixel instead of one.
struct ShadowQuality {
    int size = 0;
    float radius = 40;
    bool soft = false;
};

class ShadowPass {
public:
    ShadowPass() = default;
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // Draws the map for a camera at `eye` looking along `forward`, lit by a sun whose light travels
    // along `lightDir`, of the casters in `cullingMask`'s layers. Leaves the frame buffer and viewport
    // as it found them. False when no map is drawn (none at this quality, or the driver cannot make
    // one, which is logged once): the surfaces then draw unshadowed.
    bool render(const ShadowQuality& q, GpuCache& cache, const Vec3& eye, const Vec3& forward, const Vec3& lightDir,
                uint32_t cullingMask, PassCounters& counters);
    // Binds the map drawn last and sets a receiving program's uniforms (the program in use).
    void apply(const Program& p) const;

private:
    bool ensure(int size);
    void release();
    struct Caster {
        GpuMesh* mesh;
        uint32_t first, count;
        Mat4 model;
    };
    GLuint fbo_ = 0, depth_ = 0;
    int size_ = 0;
    bool failed_ = false;      // the driver refused the map (stays off)
    bool soft_ = false;
    Program depthOnly_;
    StreamBuffer instances_;
    ShadowBox box_;
    // Kept between frames: drawing the map allocates nothing once they have grown.
    std::vector<Caster> casters_;
    std::vector<float> instanceData_;
};

} // namespace engine::gles
