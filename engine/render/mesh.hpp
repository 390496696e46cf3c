#pragma once
// Triangle meshes as CPU data: the backend uploads them, content tools build them, and the makers below
// give the simple shapes the game's look is made of.
//
// Conventions: triangles wind counter-clockwise seen from the side their normal points to; uv (0, 0) is
// the bottom-left of a texture. A mesh may have several submeshes (index ranges); submesh i is drawn
// with material i of its renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box.
struct Bounds {
    Vec3 min{0}, max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return size() * 0.5f; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

struct SubMesh {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

class Mesh;

// One piece of a combined mesh: a submesh of `mesh` placed by `transform` (usually the piece's
// local-to-world matrix).
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    Mat4 transform{1.0f};
};

class Mesh final : public Asset {
public:
    static constexpr const char* kAssetType = "Mesh";
    const char* assetType() const override { return kAssetType; }

    std::string name;
    // Per vertex; normals, uvs and colours are either empty or one per position (no colours = white).
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;      // three per triangle
    std::vector<SubMesh> submeshes;     // empty: one submesh of all indices
    // A stand-in of the same shape with fewer triangles (and the same submeshes), drawn where this
    // mesh's bounding radius covers fewer than `coarserBelowPixels` pixels on screen (texels in the
    // sun's shadow map). Far away the extra triangles show nothing, and each one costs the
    // rasteriser's setup (under a software rasteriser, on the thread that submits the frame).
    std::shared_ptr<Mesh> coarser;
    float coarserBelowPixels = 0.0f;

    int vertexCount() const { return int(positions.size()); }
    int triangleCount() const { return int(indices.size() / 3); }
    int subMeshCount() const { return submeshes.empty() ? 1 : int(submeshes.size()); }
    SubMesh subMesh(int i) const;
    Bounds bounds() const;   // of the positions; zero for an empty mesh

    // Smooth normals from the triangles (area-weighted); a vertex on no triangle gets +Y.
    void recalculateNormals();
    // Sizes of the arrays, index ranges and submesh ranges; `err` names the first problem.
    bool validate(std::string& err) const;
    // Call after editing the arrays so the backend uploads them again.
    void markModified() { ++version_; }
    uint64_t version() const { return version_; }

    // ---- makers: centred on the origin, flat faces with their own vertices where edges are sharp ----
    // Sizes must be finite and not negative, segment counts at least their minimum; a bad value is
    // replaced (1 for a size, the minimum for a count) with a warning naming it.
    static std::shared_ptr<Mesh> box(const Vec3& size = Vec3(1));
    // A ramp inside the box of `size`: flat at the bottom, rising from the front edge (−Z, bottom) to the
    // back edge (+Z, top), with a vertical back face.
    static std::shared_ptr<Mesh> wedge(const Vec3& size = Vec3(1));
    // Upright along Y; smooth sides, flat caps. segments ≥ 3.
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
    // segments (around) ≥ 3, rings (pole to pole) ≥ 2.
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    // In the XZ plane, facing +Y; subdivisions ≥ 1 cells along each side.
    static std::shared_ptr<Mesh> plane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);

    // One mesh of every piece's submesh, positions and normals moved by its transform (a mirroring
    // transform keeps the triangles facing out). With `mergeSubMeshes` all share one submesh, else each
    // piece becomes a submesh of its own. Normals, uvs and colours are kept when any piece has them
    // (pieces without get recomputed normals, uv (0, 0), white). Pieces without a mesh or with a
    // submesh it does not have are left out with a warning naming them.
    static std::shared_ptr<Mesh> combine(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes = true);

private:
    uint64_t version_ = 1;
};

// The mesh to draw for `mesh` whose bounding radius covers `pixels`: the coarsest stand-in still
// detailed enough. A stand-in with other submeshes than the mesh is never chosen (its materials
// would not line up), nor one that refers back up the chain.
const std::shared_ptr<Mesh>& levelOfDetail(const std::shared_ptr<Mesh>& mesh, float pixels);

} // namespace engine
