/*
 * Merges renderers that have stayed unchanged into world-space meshes, one per material, layer and
 * grid cell. update() compares each renderer of the world with its record in tracked_, counts
 * unchanged frames, and takes members that differ or vanish out of their slots. joinRound() then
 * lets settled renderers in where that saves draw calls. Dirty slots are rebuilt last, so one that
 * lost and gained pieces in the same frame is merged once. A record's keys and a slot's pieces
 * mirror each other, so join() and leave() change both, together with members_.
 */
#include "engine/render/gles/static_batch.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/gles/gpu_cache.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_world.hpp"

namespace engine::gles {

// What a renderer looked like when last seen; a member that no longer matches leaves.
struct StaticBatch::Tracked {
    uint64_t id = 0;                 // the renderer's instance id (an address may be reused)
    uint64_t transformVersion = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    int layer = 0;
    // Compared and never followed, so a material may die while it is listed here.
    std::vector<const Material*> materials;
    uint32_t still = 0;              // drawn frames unchanged
    uint64_t seen = 0;
    bool member = false;
    bool moved = false;              // left once: drawn on its own for good
    std::vector<Key> keys;           // the slots holding its pieces
};

namespace {

const Mesh* meshOf(const MeshRenderer& r) {
    const MeshFilter* f = r.gameObject().getComponent<MeshFilter>();
    return f ? f->mesh.get() : nullptr;
}

bool sameMaterials(const std::vector<const Material*>& seen, const std::vector<std::shared_ptr<Material>>& now) {
    if (seen.size() != now.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (seen[i] != now[i].get()) return false;
    return true;
}

// Rounds down rather than towards zero: -1 m falls in cell -1 and 127 m in cell 0, where a plain
// cast would put both in cell 0.
int cellOf(float v) { return int(std::floor(v / StaticBatch::kCellSize)); }

} // namespace

StaticBatch::StaticBatch() = default;
StaticBatch::~StaticBatch() = default;

bool StaticBatch::contains(const MeshRenderer* r) const {
    if (members_ == 0) return false;
    const auto it = tracked_.find(r);
    return it != tracked_.end() && it->second.member;
}

void StaticBatch::clear() {
    tracked_.clear();
    slots_.clear();
    drawn_.clear();
    members_ = 0;
    pending_ = false;
}

// All or nothing: one blended or sky material keeps the whole renderer out, since contains()
// answers for a renderer and not for a single submesh.
bool StaticBatch::joinable(const MeshRenderer& r, GpuCache& cache) const {
    const MeshFilter* f = r.gameObject().getComponent<MeshFilter>();
    if (!f || !f->mesh || f->mesh->vertexCount() > kMaxPieceVertices || !cache.mesh(f->mesh)) return false;
    const Mesh& mesh = *f->mesh;
    const auto& mats = r.sharedMaterials;
    bool any = false;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        // With 3 submeshes and 2 materials the third gets null and is skipped; with an empty list
        // null stands for the default material and the submesh counts.
        const std::shared_ptr<Material> m = s < int(mats.size()) ? mats[size_t(s)] : nullptr;
        if (!m && !mats.empty()) continue;   // an empty slot draws nothing
        const MaterialState& st = cache.material(m);
        // Only opaque surfaces: blended ones are drawn back to front one by one, skies not at all.
        if (st.blend || (st.kind != SurfaceKind::Lit && st.kind != SurfaceKind::Unlit)) return false;
        any = any || mesh.subMesh(s).indexCount > 0;
    }
    return any;
}

// Needs a renderer that joinable() accepted, as the mesh is followed unchecked. The centre of the
// mesh bounds picks one cell for all submeshes, so a long piece may reach beyond it; rebuild()
// therefore measures the merged mesh and not the grid.
void StaticBatch::join(const MeshRenderer& r, Tracked& t, GpuCache&) {
    const Mesh& mesh = *meshOf(r);
    const Mat4& model = r.gameObject().transform().localToWorldMatrix();
    const Bounds b = mesh.bounds();
    const Vec3 c = Vec3(model * Vec4(b.center(), 1.0f));
    const auto& mats = r.sharedMaterials;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const std::shared_ptr<Material> m = s < int(mats.size()) ? mats[size_t(s)] : nullptr;
        if ((!m && !mats.empty()) || mesh.subMesh(s).indexCount == 0) continue;
        const Key key{m.get(), t.layer, cellOf(c.x), cellOf(c.y), cellOf(c.z)};
        Slot& slot = slots_[key];
        // Owning the material keeps its address from being reused while the slot exists, which the
        // raw pointer in the key relies on.
        slot.cell.material = m;
        slot.cell.layer = t.layer;
        slot.pieces.push_back({&r, s});
        slot.dirty = true;
        if (std::find(t.keys.begin(), t.keys.end(), key) == t.keys.end()) t.keys.push_back(key);
    }
    t.member = true;
    ++members_;
}

// Counts everything first and joins afterwards, so who gets in does not depend on the order of the
// renderers. Relies on update() having just refreshed the records, because count() follows a
// member's mesh unchecked.
void StaticBatch::joinRound(const RenderWorld& world, GpuCache& cache) {
    // Pieces of one mesh are drawn in one instanced call already, so merging pays only for a material
    // whose pieces have more distinct meshes than the cells they would fill: count both, members and
    // candidates together, and merge only the renderers all of whose materials gain.
    struct Gain {
        std::set<std::pair<const Mesh*, int>> meshes;
        std::set<std::tuple<int, int, int>> cells;
    };
    std::map<std::pair<const Material*, int>, Gain> gains;
    std::vector<MeshRenderer*> candidates;
    auto count = [&](const MeshRenderer& r, int layer) {
        const Mesh& mesh = *meshOf(r);
        const Vec3 c = Vec3(r.gameObject().transform().localToWorldMatrix() * Vec4(mesh.bounds().center(), 1.0f));
        const auto& mats = r.sharedMaterials;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const Material* m = s < int(mats.size()) ? mats[size_t(s)].get() : nullptr;
            if (!m && !mats.empty()) continue;
            Gain& g = gains[{m, layer}];
            g.meshes.insert({&mesh, s});
            g.cells.insert({cellOf(c.x), cellOf(c.y), cellOf(c.z)});
        }
    };
    for (MeshRenderer* r : world.renderers()) {
        Tracked& t = tracked_[r];
        if (t.member) count(*r, t.layer);
        else if (!t.moved && t.still >= kSettleFrames && joinable(*r, cache)) {
            count(*r, t.layer);
            candidates.push_back(r);
        }
    }
    for (MeshRenderer* r : candidates) {
        Tracked& t = tracked_[r];
        const auto& mats = r->sharedMaterials;
        const Mesh& mesh = *meshOf(*r);
        bool gains_ = true;
        for (int s = 0; s < mesh.subMeshCount() && gains_; ++s) {
            const Material* m = s < int(mats.size()) ? mats[size_t(s)].get() : nullptr;
            if (!m && !mats.empty()) continue;
            const Gain& g = gains[{m, t.layer}];
            // 5 distinct meshes over 2 cells gain (2 < 5); 40 copies of one mesh in a single cell
            // do not (1 < 1 is false). One material that fails keeps the whole renderer out.
            gains_ = g.cells.size() < g.meshes.size();
        }
        if (gains_) join(*r, t, cache);
    }
}

// The pointer is only compared here, never followed, so the renderer may already be destroyed.
// Setting moved bars this record from later rounds.
void StaticBatch::leave(const MeshRenderer* r, Tracked& t) {
    for (const Key& k : t.keys) {
        const auto it = slots_.find(k);
        if (it == slots_.end()) continue;
        std::erase_if(it->second.pieces, [r](const Piece& p) { return p.renderer == r; });
        it->second.dirty = true;
    }
    t.keys.clear();
    t.member = false;
    t.moved = true;
    --members_;
}

bool StaticBatch::rebuild(Slot& s) {
    s.dirty = false;
    std::vector<CombineInstance> parts;
    parts.reserve(s.pieces.size());
    int renderers = 0;
    const MeshRenderer* last = nullptr;
    for (const Piece& p : s.pieces) {
        const MeshFilter* f = p.renderer->gameObject().getComponent<MeshFilter>();
        parts.push_back({f->mesh, p.subMesh, p.renderer->gameObject().transform().localToWorldMatrix()});
        // Counting changes of renderer is enough because join() appends a renderer's pieces in a
        // row and erasing keeps their order: A, A, B gives 2.
        if (p.renderer != last) ++renderers;
        last = p.renderer;
    }
    // Dropped before the merge, so an empty slot or a failed upload leaves no mesh and the cell
    // stays out of drawn_.
    s.cell.gpu.reset();
    s.cell.renderers = renderers;
    s.cell.triangles = 0;
    if (parts.empty()) return true;
    const std::shared_ptr<Mesh> merged = Mesh::combine(parts);
    MeshSource src;
    src.positions = merged->positions.data();
    src.vertexCount = merged->positions.size();
    // Optional arrays are passed only with one entry per vertex, so upload() is never handed one
    // shorter than vertexCount.
    if (merged->normals.size() == src.vertexCount) src.normals = merged->normals.data();
    if (merged->uvs.size() == src.vertexCount) src.uvs = merged->uvs.data();
    if (merged->colors.size() == src.vertexCount) src.colors = merged->colors.data();
    src.indices = merged->indices.data();
    src.indexCount = merged->indices.size();
    auto gpu = std::make_unique<GpuMesh>();
    std::string err;
    if (!gpu->upload(src, err)) return false;
    s.cell.centre = (gpu->boundsMin + gpu->boundsMax) * 0.5f;
    s.cell.radius = glm::length(gpu->boundsMax - gpu->boundsMin) * 0.5f;
    s.cell.triangles = int64_t(merged->indices.size() / 3);
    s.cell.gpu = std::move(gpu);
    ++merges_;
    return true;
}

void StaticBatch::update(GpuCache& cache, bool on) {
    const RenderWorld* world = RenderWorld::find();
    if (!on || !world) {
        if (!tracked_.empty()) clear();
        return;
    }
    ++frame_;
    for (MeshRenderer* r : world->renderers()) {
        const GameObject& go = r->gameObject();
        const Mesh* mesh = meshOf(*r);
        Tracked& t = tracked_[r];
        if (t.id != r->instanceId()) {
            // A new renderer, or a new one where a destroyed one was.
            if (t.member) leave(r, t);
            t = Tracked{};
            t.id = r->instanceId();
        }
        // Stamped before the moved test: otherwise the sweep below would erase the record, and the
        // renderer would start afresh and could join again.
        t.seen = frame_;
        if (t.moved) continue;
        const bool same = t.transformVersion == go.transform().version() && t.mesh == mesh &&
                          (!mesh || t.meshVersion == mesh->version()) && t.layer == go.layer() &&
                          sameMaterials(t.materials, r->sharedMaterials);
        if (t.member) {
            if (!same) leave(r, t);
            continue;
        }
        if (!same) {
            t.transformVersion = go.transform().version();
            t.mesh = mesh;
            t.meshVersion = mesh ? mesh->version() : 0;
            t.layer = go.layer();
            t.materials.assign(r->sharedMaterials.size(), nullptr);
            for (size_t i = 0; i < r->sharedMaterials.size(); ++i) t.materials[i] = r->sharedMaterials[i].get();
            // This frame counts as the first, so 59 more unchanged ones settle it: first seen in
            // frame 1, it is ready in frame 60.
            t.still = 1;
            continue;
        }
        // Settling now calls a round of joining; one that settled before and did not join waits for a change.
        if (t.still < kSettleFrames && ++t.still == kSettleFrames) pending_ = true;
    }
    // Renderers disabled or destroyed since the last frame leave (their pointers are not followed).
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        if (it->second.member) leave(it->first, it->second);
        it = tracked_.erase(it);
    }
    // A material turned blended (or into a sky) takes its cells apart.
    for (auto& [key, slot] : slots_) {
        if (slot.pieces.empty()) continue;
        const MaterialState& st = cache.material(slot.cell.material);
        if (!st.blend && (st.kind == SurfaceKind::Lit || st.kind == SurfaceKind::Unlit)) continue;
        // Copied because leave() erases from slot.pieces. A renderer with two pieces here comes up
        // twice; the member test keeps members_ from being lowered twice.
        const std::vector<Piece> pieces = slot.pieces;
        for (const Piece& p : pieces) {
            Tracked& t = tracked_[p.renderer];
            if (t.member) leave(p.renderer, t);
        }
    }
    // If pieces settle in frames 60, 70 and 80, the first round runs in frame 60 and the other two
    // share one in frame 120.
    if (pending_ && frame_ - lastJoin_ >= kSettleFrames) {
        pending_ = false;
        lastJoin_ = frame_;
        joinRound(*world, cache);
    }
    bool changed = false;
    for (auto it = slots_.begin(); it != slots_.end();) {
        Slot& s = it->second;
        if (s.dirty) {
            changed = true;
            // A merge that cannot be uploaded sends its pieces back to be drawn one by one.
            if (!rebuild(s)) {
                const std::vector<Piece> pieces = s.pieces;
                for (const Piece& p : pieces)
                    if (Tracked& t = tracked_[p.renderer]; t.member) leave(p.renderer, t);
                s.pieces.clear();
            }
        }
        if (s.pieces.empty()) it = slots_.erase(it);
        else ++it;
    }
    if (changed) {
        // Slots may have been erased or given a new mesh, so the pointers are collected afresh.
        // Until the next change they hold, since map nodes do not move and a slot that empties has
        // been marked dirty.
        drawn_.clear();
        for (const auto& [key, s] : slots_)
            if (s.cell.gpu) drawn_.push_back(&s.cell);
    }
}

} // namespace engine::gles
