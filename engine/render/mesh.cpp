#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// NaN and infinity fail the first test and become 1 like negative sizes. Zero passes, so the
// makers have to cope with flattened shapes.
float checkedSize(const char* maker, const char* what, float v) {
    if (std::isfinite(v) && v >= 0) return v;
    Log::warning(std::string("Mesh::") + maker + ": " + what + " " + std::to_string(v) +
                 " must be a finite size of 0 or more; using 1");
    return 1.0f;
}

// Each component is judged alone: (2, -1, 3) becomes (2, 1, 3), with one warning for y.
Vec3 checkedSize(const char* maker, const Vec3& s) {
    return {checkedSize(maker, "size.x", s.x), checkedSize(maker, "size.y", s.y), checkedSize(maker, "size.z", s.z)};
}

int checkedCount(const char* maker, const char* what, int v, int minimum) {
    if (v >= minimum) return v;
    Log::warning(std::string("Mesh::") + maker + ": " + what + " " + std::to_string(v) + " is below " +
                 std::to_string(minimum) + "; using " + std::to_string(minimum));
    return minimum;
}

uint32_t addVertex(Mesh& m, const Vec3& p, const Vec3& n, const Vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return uint32_t(m.positions.size() - 1);
}

void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// A flat quad around `center` spanned by the half-vectors u and v, facing n (the direction of u × v; given
// apart so a quad of zero size still gets a normal).
void addQuad(Mesh& m, const Vec3& center, const Vec3& u, const Vec3& v, const Vec3& n) {
    // The corners run counter-clockwise seen from the side n points to. With u = +X, v = +Y and n
    // = +Z they are bottom left, bottom right, top right, top left, and both triangles share the
    // diagonal from a to c.
    const uint32_t a = addVertex(m, center - u - v, n, {0, 0});
    const uint32_t b = addVertex(m, center + u - v, n, {1, 0});
    const uint32_t c = addVertex(m, center + u + v, n, {1, 1});
    const uint32_t d = addVertex(m, center - u + v, n, {0, 1});
    addTriangle(m, a, b, c);
    addTriangle(m, a, c, d);
}

std::shared_ptr<Mesh> named(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

} // namespace

// An index out of range gives an empty range instead of failing. With no submesh list, index 0
// stands for all indices, in step with subMeshCount() returning 1.
SubMesh Mesh::subMesh(int i) const {
    if (submeshes.empty()) return i == 0 ? SubMesh{0, uint32_t(indices.size())} : SubMesh{};
    return i >= 0 && i < int(submeshes.size()) ? submeshes[size_t(i)] : SubMesh{};
}

Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    // Starting from the first vertex instead of zero keeps the origin out of the box: a single
    // vertex at (5, 5, 5) gives min and max of (5, 5, 5).
    Bounds b{positions[0], positions[0]};
    for (const Vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    // Leftover indices that make no whole triangle are ignored, and triangles pointing past the
    // vertices are skipped below, so this also runs on a mesh that validate() would refuse.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Not normalised: the length is twice the area, so big triangles weigh more.
        const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float len = glm::length(n);
        // The sum is near zero for vertices on no triangle, on triangles without area, or where
        // opposite faces cancel out. Dividing by it would give NaN or noise, hence the fixed +Y.
        n = len > 1e-20f ? n / len : Vec3(0, 1, 0);
    }
    markModified();
}

// Stops at the first problem, and leaves err untouched on success. Submeshes may overlap or leave
// indices uncovered; only their alignment and end are checked.
bool Mesh::validate(std::string& err) const {
    const std::string what = "mesh \"" + name + "\": ";
    const size_t n = positions.size();
    auto perVertex = [&](size_t size, const char* array) {
        if (size == 0 || size == n) return true;
        err = what + std::to_string(size) + " " + array + " for " + std::to_string(n) + " vertices";
        return false;
    };
    if (!perVertex(normals.size(), "normals") || !perVertex(uvs.size(), "uvs") || !perVertex(colors.size(), "colours"))
        return false;
    if (indices.size() % 3 != 0) {
        err = what + std::to_string(indices.size()) + " indices do not make whole triangles";
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= n) {
            err = what + "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the " +
                  std::to_string(n) + " vertices";
            return false;
        }
    for (size_t s = 0; s < submeshes.size(); ++s) {
        const SubMesh& sm = submeshes[s];
        // The sum is taken in 64 bits because 32 would wrap: a start of 4294967295 plus a count of
        // 3 would come out as 2 and pass.
        if (sm.indexStart % 3 || sm.indexCount % 3 || uint64_t(sm.indexStart) + sm.indexCount > indices.size()) {
            err = what + "submesh " + std::to_string(s) + " (" + std::to_string(sm.indexStart) + ", " +
                  std::to_string(sm.indexCount) + ") is not a range of whole triangles within the indices";
            return false;
        }
    }
    return true;
}

// ---- makers ------------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::box(const Vec3& sizeIn) {
    const Vec3 h = checkedSize("box", sizeIn) * 0.5f;
    auto m = named("Box");
    const Vec3 X(h.x, 0, 0), Y(0, h.y, 0), Z(0, 0, h.z);
    // For each face u × v must point outwards, or the winding would disagree with the normal: here
    // -Z × Y = +X. On the four upright faces v is +Y, so textures stand upright.
    addQuad(*m, X, -Z, Y, {1, 0, 0});
    addQuad(*m, -X, Z, Y, {-1, 0, 0});
    addQuad(*m, Y, X, -Z, {0, 1, 0});
    addQuad(*m, -Y, X, Z, {0, -1, 0});
    addQuad(*m, Z, X, Y, {0, 0, 1});
    addQuad(*m, -Z, -X, Y, {0, 0, -1});
    return m;
}

std::shared_ptr<Mesh> Mesh::wedge(const Vec3& sizeIn) {
    const Vec3 h = checkedSize("wedge", sizeIn) * 0.5f;
    auto m = named("Wedge");
    addQuad(*m, Vec3(0, -h.y, 0), Vec3(h.x, 0, 0), Vec3(0, 0, h.z), {0, -1, 0});   // bottom
    addQuad(*m, Vec3(0, 0, h.z), Vec3(h.x, 0, 0), Vec3(0, h.y, 0), {0, 0, 1});     // back
    // The slope faces up and towards the front: perpendicular to its rise (0, h.y, h.z).
    const Vec3 slope(0, h.z, -h.y);
    const float len = glm::length(slope);
    // Going along -X makes u × v agree with the slope normal. For a unit wedge that is about (0,
    // 0.71, -0.71); with no height and no depth the length is 0 and the normal falls back to +Y.
    addQuad(*m, Vec3(0), Vec3(-h.x, 0, 0), Vec3(0, h.y, h.z), len > 0 ? slope / len : Vec3(0, 1, 0));
    for (float side : {1.0f, -1.0f}) {
        const Vec3 n(side, 0, 0);
        const float x = side * h.x;
        const uint32_t front = addVertex(*m, {x, -h.y, -h.z}, n, {0, 0});
        const uint32_t bottomBack = addVertex(*m, {x, -h.y, h.z}, n, {1, 0});
        const uint32_t topBack = addVertex(*m, {x, h.y, h.z}, n, {1, 1});
        // The two ends are mirror images, so the same corners must be listed in opposite order for
        // each to face outwards.
        if (side > 0) addTriangle(*m, front, topBack, bottomBack);
        else addTriangle(*m, front, bottomBack, topBack);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    const float r = checkedSize("cylinder", "radius", radius);
    const float hh = checkedSize("cylinder", "height", height) * 0.5f;
    const int n = checkedCount("cylinder", "segments", segments, 3);
    auto m = named("Cylinder");
    // Sides: a seam column repeats the first so the texture wraps once around.
    for (int i = 0; i <= n; ++i) {
        // The modulo gives the last column exactly the angle of the first, so the seam closes
        // without rounding gaps, while u still reaches 1. With 4 segments there are 5 columns, at
        // u = 0, 0.25, 0.5, 0.75 and 1.
        const float a = 2 * kPi * float(i % n) / float(n);
        const Vec3 dir(std::cos(a), 0, std::sin(a));
        const float u = float(i) / float(n);
        addVertex(*m, dir * r + Vec3(0, -hh, 0), dir, {u, 0});
        addVertex(*m, dir * r + Vec3(0, hh, 0), dir, {u, 1});
    }
    for (int i = 0; i < n; ++i) {
        // Each column added a bottom and then a top vertex, so column i starts at 2i and the next
        // one at 2i + 2.
        const uint32_t b0 = uint32_t(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        addTriangle(*m, b0, t0, t1);
        addTriangle(*m, b0, t1, b1);
    }
    for (float side : {1.0f, -1.0f}) {
        const Vec3 normal(0, side, 0);
        // The caps get their own vertices because their normals differ from the sides'. The n rim
        // vertices directly follow the centre, which is why the triangles below count from center
        // + 1 and wrap with a modulo.
        const uint32_t center = addVertex(*m, Vec3(0, side * hh, 0), normal, {0.5f, 0.5f});
        for (int i = 0; i < n; ++i) {
            const float a = 2 * kPi * float(i) / float(n);
            const float c = std::cos(a), s = std::sin(a);
            addVertex(*m, Vec3(c * r, side * hh, s * r), normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t a = center + 1 + uint32_t(i), b = center + 1 + uint32_t((i + 1) % n);
            if (side > 0) addTriangle(*m, center, b, a);
            else addTriangle(*m, center, a, b);
        }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    const float r = checkedSize("sphere", "radius", radius);
    const int s = checkedCount("sphere", "segments", segments, 3);
    const int rr = checkedCount("sphere", "rings", rings, 2);
    auto m = named("Sphere");
    for (int j = 0; j <= rr; ++j) {
        const float theta = kPi * float(j) / float(rr);   // 0 at the top pole
        const float y = std::cos(theta), ring = std::sin(theta);
        for (int i = 0; i <= s; ++i) {
            const float phi = 2 * kPi * float(i % s) / float(s);
            const Vec3 n(ring * std::cos(phi), y, ring * std::sin(phi));
            // The pole normals are set outright, since the sine of a float pi is not exactly 0 and
            // would leave a slight tilt at the bottom.
            addVertex(*m, n * r, j == 0 ? Vec3(0, 1, 0) : j == rr ? Vec3(0, -1, 0) : n,
                      {float(i) / float(s), 1.0f - float(j) / float(rr)});
        }
    }
    const uint32_t row = uint32_t(s + 1);
    for (int j = 0; j < rr; ++j)
        for (int i = 0; i < s; ++i) {
            const uint32_t a = uint32_t(j) * row + uint32_t(i), b = a + 1, c = a + row, d = c + 1;
            // At the poles one of a cell's two triangles would have no area, so it is left out. 24
            // segments and 16 rings give 24 × 15 × 2 = 720 triangles.
            if (j != 0) addTriangle(*m, a, b, c);        // the top row's a and b meet at the pole
            if (j != rr - 1) addTriangle(*m, b, d, c);   // the bottom row's c and d meet at the pole
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(float width, float depth, int subdivisions) {
    const float w = checkedSize("plane", "width", width);
    const float d = checkedSize("plane", "depth", depth);
    const int n = checkedCount("plane", "subdivisions", subdivisions, 1);
    auto m = named("Plane");
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            addVertex(*m, Vec3(-w / 2 + w * u, 0, -d / 2 + d * v), Vec3(0, 1, 0), {u, v});
        }
    // Each row holds one vertex more than it has cells: 2 subdivisions give 3 × 3 = 9 vertices and
    // 8 triangles.
    const uint32_t row = uint32_t(n + 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const uint32_t a = uint32_t(j) * row + uint32_t(i), b = a + 1, c = a + row, dd = c + 1;
            addTriangle(*m, a, c, b);
            addTriangle(*m, b, c, dd);
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::combine(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes) {
    auto out = named("Combined Mesh");
    bool anyNormals = false, anyUvs = false, anyColors = false;
    // Which arrays the result carries has to be known before the first vertex is written, so that
    // every piece fills the same ones and their lengths stay equal to the positions.
    for (const CombineInstance& p : pieces)
        if (p.mesh) {
            anyNormals = anyNormals || !p.mesh->normals.empty();
            anyUvs = anyUvs || !p.mesh->uvs.empty();
            anyColors = anyColors || !p.mesh->colors.empty();
        }
    for (size_t k = 0; k < pieces.size(); ++k) {
        const CombineInstance& p = pieces[k];
        if (!p.mesh) {
            Log::warning("Mesh::combine: piece " + std::to_string(k) + " has no mesh; left out");
            continue;
        }
        const Mesh& m = *p.mesh;
        if (p.subMeshIndex < 0 || p.subMeshIndex >= m.subMeshCount()) {
            Log::warning("Mesh::combine: piece " + std::to_string(k) + " (\"" + m.name + "\") has no submesh " +
                         std::to_string(p.subMeshIndex) + "; left out");
            continue;
        }
        const SubMesh sub = m.subMesh(p.subMeshIndex);
        if (size_t(sub.indexStart) + sub.indexCount > m.indices.size()) {
            Log::warning("Mesh::combine: piece " + std::to_string(k) + " (\"" + m.name + "\") has a submesh past its indices; left out");
            continue;
        }
        bool bad = false;
        for (uint32_t i = 0; i < sub.indexCount; ++i) bad = bad || m.indices[sub.indexStart + i] >= m.positions.size();
        if (bad) {
            Log::warning("Mesh::combine: piece " + std::to_string(k) + " (\"" + m.name + "\") has an index past its vertices; left out");
            continue;
        }
        // Only the vertices the submesh uses, in first-use order.
        const size_t first = out->positions.size();
        // UINT32_MAX marks a vertex not copied yet. If the result already has 10 vertices, the
        // indices 7, 3, 7 become 10, 11, 10, and order holds 7, 3.
        std::vector<uint32_t> remap(m.positions.size(), UINT32_MAX), order, tri;
        tri.reserve(sub.indexCount);
        for (uint32_t i = 0; i < sub.indexCount; ++i) {
            const uint32_t v = m.indices[sub.indexStart + i];
            if (remap[v] == UINT32_MAX) {
                remap[v] = uint32_t(out->positions.size());
                out->positions.push_back(Vec3(p.transform * Vec4(m.positions[v], 1.0f)));
                order.push_back(v);
            }
            tri.push_back(remap[v]);
        }
        // The inverse transpose keeps normals perpendicular under uneven scale. Scaling x by 2
        // turns the edge (1, -1, 0) into (2, -1, 0) and the normal (1, 1, 0) into (0.5, 1, 0),
        // whose dot product is still 0.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.transform)));
        const bool mirrored = glm::determinant(glm::mat3(p.transform)) < 0;
        for (uint32_t v : order) {
            if (anyNormals) {
                // An array that does not match the vertex count is treated as absent. The zero
                // normal is a placeholder, replaced from the triangles at the end of the piece.
                Vec3 n = m.normals.size() == m.positions.size() ? normalMatrix * m.normals[v] : Vec3(0);
                const float len = glm::length(n);
                out->normals.push_back(len > 1e-12f ? n / len : Vec3(0));
            }
            if (anyUvs) out->uvs.push_back(m.uvs.size() == m.positions.size() ? m.uvs[v] : Vec2(0));
            if (anyColors) out->colors.push_back(m.colors.size() == m.positions.size() ? m.colors[v] : Color::white());
        }
        // A negative determinant reverses the winding, and swapping two corners restores it. This
        // must precede the normals computed below, whose cross products depend on corner order.
        if (mirrored)
            for (size_t i = 0; i + 2 < tri.size(); i += 3) std::swap(tri[i + 1], tri[i + 2]);
        const uint32_t start = uint32_t(out->indices.size());
        out->indices.insert(out->indices.end(), tri.begin(), tri.end());
        // A piece that was left out adds no submesh, so later ones move up: if piece 1 of 0, 1, 2
        // is dropped, piece 2 becomes submesh 1. When merging, the empty list itself means one
        // submesh of all indices.
        if (!mergeSubMeshes) out->submeshes.push_back({start, uint32_t(tri.size())});
        // Pieces that brought no normals get them from their own triangles.
        if (anyNormals && m.normals.size() != m.positions.size()) {
            std::vector<Vec3> acc(order.size(), Vec3(0));
            for (size_t i = 0; i + 2 < tri.size(); i += 3) {
                const Vec3 a = out->positions[tri[i]], b = out->positions[tri[i + 1]], c = out->positions[tri[i + 2]];
                const Vec3 fn = glm::cross(b - a, c - a);
                // Subtracting first turns an index in the combined mesh into one within this
                // piece. The unnormalised cross products weight the sum by area, as in
                // recalculateNormals().
                for (int j = 0; j < 3; ++j) acc[tri[i + size_t(j)] - first] += fn;
            }
            for (size_t j = 0; j < acc.size(); ++j) {
                const float len = glm::length(acc[j]);
                out->normals[first + j] = len > 1e-12f ? acc[j] / len : Vec3(0, 1, 0);
            }
        }
    }
    return out;
}

} // namespace engine

namespace engine {

// The result refers either to the caller's own pointer or to the coarser member of a mesh in the
// chain, so it must not outlive them. A null mesh comes back as null.
const std::shared_ptr<Mesh>& levelOfDetail(const std::shared_ptr<Mesh>& mesh, float pixels) {
    const std::shared_ptr<Mesh>* at = &mesh;
    // A few steps at most: content that loops its stand-ins back must not hang the frame.
    for (int step = 0; step < 4 && *at; ++step) {
        const Mesh& m = **at;
        if (!m.coarser || !(pixels < m.coarserBelowPixels) || m.coarser == mesh) break;
        if (m.coarser->subMeshCount() != mesh->subMeshCount()) break;
        at = &m.coarser;
    }
    return *at;
}

} // namespace engine
