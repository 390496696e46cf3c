#pragma once
// Static batching: the opaque pieces of a level that never move (most of a track: ramps, rails,
// supports, scenery) are merged into one mesh per material and layer in each cell of a coarse grid,
// so a level of many pieces that share a few materials draws in a few calls and the cells are still
// culled one by one. Pieces of one mesh already share an instanced call, so a material is merged only
// where its pieces have more distinct meshes than the cells they fill (fewer calls, not more).
// Internal to engine/render/gles.
//
// Nothing marks an object as static, so a renderer joins once it has stayed put (same transform
// version, mesh, materials and layer) for kSettleFrames drawn frames; the first join comes that many
// frames after a level starts. Whatever a member does afterwards is followed: when it moves, changes
// its mesh, materials or layer, is disabled or destroyed, it leaves for good (it is drawn on its own
// again from that frame) and its cells are merged again without it. Flying, collapsing and breakable
// pieces and moving ramps therefore cost one merge of their cell when they start to move.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {
class Material;
class Mesh;
class MeshRenderer;
class RenderWorld;
} // namespace engine

namespace engine::gles {

class GpuCache;
class GpuMesh;

class StaticBatch {
public:
    // Drawn frames a renderer must stay unchanged before it is merged, and the least number of frames
    // between two rounds of joining (so pieces that settle one by one do not re-merge a cell each frame).
    static constexpr uint32_t kSettleFrames = 60;
    // The grid's cell edge in metres: big enough to merge a stretch of track, small enough that the
    // cells behind the camera are culled.
    static constexpr float kCellSize = 128.0f;
    // Meshes bigger than this stay on their own (they are one draw already, and copying them costs memory).
    static constexpr int kMaxPieceVertices = 20000;

    // One merged mesh: the pieces of one material and layer in one cell, in world space.
    struct Cell {
        std::shared_ptr<Material> material;   // null: the default material
        int layer = 0;
        std::unique_ptr<GpuMesh> gpu;
        Vec3 centre{0.0f};
        float radius = 0;
        int renderers = 0;                    // renderers merged into it
        int64_t triangles = 0;
    };

    StaticBatch();
    ~StaticBatch();
    StaticBatch(const StaticBatch&) = delete;
    StaticBatch& operator=(const StaticBatch&) = delete;

    // Once a drawn frame, before the cameras: follows the renderers of the running world, merges the
    // settled ones and re-merges the cells members left. Off: everything is drawn on its own again.
    void update(GpuCache& cache, bool on);
    // True for a renderer drawn through its cells (skip it when drawing renderers one by one).
    bool contains(const MeshRenderer* r) const;
    const std::vector<const Cell*>& cells() const { return drawn_; }
    int memberCount() const { return members_; }
    // Every merge so far (one per cell built), for tests and the statistics.
    int64_t merges() const { return merges_; }

private:
    struct Tracked;
    using Key = std::tuple<const Material*, int, int, int, int>;   // material, layer, cell x, y, z
    struct Piece {
        const MeshRenderer* renderer;
        int subMesh;
    };
    struct Slot {
        Cell cell;
        std::vector<Piece> pieces;
        bool dirty = true;
    };
    bool joinable(const MeshRenderer& r, GpuCache& cache) const;
    void join(const MeshRenderer& r, Tracked& t, GpuCache& cache);
    void joinRound(const RenderWorld& world, GpuCache& cache);
    void leave(const MeshRenderer* r, Tracked& t);
    bool rebuild(Slot& s);   // false when the merged mesh cannot be uploaded
    void clear();

    std::unordered_map<const MeshRenderer*, Tracked> tracked_;
    std::map<Key, Slot> slots_;
    std::vector<const Cell*> drawn_;
    uint64_t frame_ = 0, lastJoin_ = 0;
    bool pending_ = false;   // a renderer settled since the last round of joining
    int members_ = 0;
    int64_t merges_ = 0;
};

} // namespace engine::gles
