#pragma once
// GPU copies of the render model's meshes, textures and materials, made on first use and refreshed
// when the model's version moves on. Entries hold weak references, so an asset the game dropped frees
// its GL objects at the next sweep. Internal to engine/render/gles.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/math.hpp"
#include "engine/render/gles/gl_resources.hpp"

namespace engine {
class Asset;
class Material;
class Mesh;
class Texture;
} // namespace engine

namespace engine::gles {

enum class SurfaceKind { Lit, Unlit, Particle, SkyGradient, SkyCube, Unknown };

// What a draw needs of a material, read once per material version.
struct MaterialState {
    SurfaceKind kind = SurfaceKind::Lit;
    Color color = Color::white();
    GLuint mainTex = 0;            // 0: white
    Vec4 mainST{1, 1, 0, 0};       // scale xy, offset zw
    GLuint detailAlbedo = 0, detailMask = 0;
    Vec4 detailST{1, 1, 0, 0};
    bool emission = false;
    Vec3 emissionColor{0.0f};
    GLuint emissionMap = 0;
    bool blend = false;            // drawn after the opaque objects, back to front
    Vec2 gloss{0.1f, 16.0f};       // specular strength and exponent (the full look), from "_Glossiness"
    // Sky shaders.
    Color top, horizon, bottom, tint = Color::white();
    GLuint skyTex = 0;
    bool skyStrip = false;
    float exposure = 1, rotation = 0;

    uint32_t variant = 0;          // shader features (SurfaceFeature bits)
    uint64_t batchKey = 0;         // equal keys draw in one instanced call (colour is per instance)
};

enum SurfaceFeature : uint32_t {
    FeatDetail = 1, FeatEmission = 2, FeatEmissionMap = 4, FeatUnlit = 8, FeatFog = 16, FeatPoints = 32,
    FeatNoTexture = 64, FeatFlat = 128
};

class GpuCache {
public:
    // The uploaded mesh, or null for a mesh that cannot be drawn (logged once per version).
    GpuMesh* mesh(const std::shared_ptr<Mesh>& m);
    // What to draw for `m` covering `pixels`: its stand-in for that size (see levelOfDetail) when
    // that one uploads, else `full` (m's own upload) and m itself; `drawn` is the mesh chosen.
    GpuMesh* meshFor(const std::shared_ptr<Mesh>& m, GpuMesh* full, float pixels, const Mesh*& drawn);
    // The texture's GL name, 0 for none.
    GLuint texture(const std::shared_ptr<Texture>& t);
    GLuint texture(const std::shared_ptr<Asset>& a);
    const MaterialState& material(const std::shared_ptr<Material>& m);
    // Textures are checked for new versions once a frame.
    void beginFrame(int64_t frame) { frame_ = frame; }
    // Forgets entries whose asset is gone.
    void sweep();

    size_t textureBytes() const;
    size_t meshCount() const { return meshes_.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> source;
        uint64_t version = 0;
        std::unique_ptr<GpuMesh> gpu;
        bool ok = false;
    };
    struct TextureEntry {
        std::weak_ptr<Texture> source;
        uint64_t version = 0;
        std::unique_ptr<GpuTexture> gpu;
    };
    struct MaterialEntry {
        std::weak_ptr<Material> source;
        uint64_t version = 0;
        MaterialState state;
        std::weak_ptr<Texture> textures[5];   // checked for new pixels once a frame
        int64_t checked = -1;
    };
    std::unordered_map<const void*, MeshEntry> meshes_;
    std::unordered_map<const void*, TextureEntry> textures_;
    std::unordered_map<const void*, MaterialEntry> materials_;
    int64_t frame_ = 0;
};

} // namespace engine::gles
