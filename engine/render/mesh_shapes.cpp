#include "engine/render/mesh_shapes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/render/mesh.hpp"

namespace engine::shapes {
namespace {

// Turns every triangle that faces against its vertices' normals, so the makers below need not get
// each winding right by hand.
void faceOutwards(Mesh& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        const Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        const Vec3 f = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(f, n) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// Coordinates along one side of a rounded box: the rounded zone at each end in `segments` steps by
// angle, the flat middle as one span.
std::vector<float> sideSteps(float half, float r, int segments) {
    const float inner = half - r;
    std::vector<float> v;
    for (int j = 0; j < segments; ++j) v.push_back(-inner - r * std::cos(0.5f * kPi * float(j) / float(segments)));
    v.push_back(-inner);
    if (inner > 1e-5f) v.push_back(inner);
    for (int j = 1; j <= segments; ++j) v.push_back(inner + r * std::sin(0.5f * kPi * float(j) / float(segments)));
    return v;
}

bool readNumbers(std::string_view text, std::vector<float>& out) {
    out.clear();
    if (text.empty()) return false;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        float v = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        if (ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v)) return false;
        out.push_back(v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

float hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return float(x & 0xffffff) / float(0xffffff);
}


// How far (in pixels) a stand-in may stray from the true shape on screen before the finer mesh is
// drawn instead.
constexpr float kLodErrorPixels = 1.5f;

// Hangs `coarse` under `fine`, to be drawn while the fine one's bounding radius covers fewer pixels
// than it takes for `error` (how far the coarse one strays from the true shape, in the meshes' own
// units) to reach kLodErrorPixels.
void addCoarser(Mesh& fine, std::shared_ptr<Mesh> coarse, float error) {
    if (!coarse || coarse->indices.empty()) return;
    const float radius = glm::length(fine.bounds().extents());
    fine.coarser = std::move(coarse);
    fine.coarserBelowPixels = error > 1e-6f ? kLodErrorPixels * radius / error : 1e9f;
}

std::shared_ptr<Mesh> roundedBoxMesh(const Vec3& size, float radius, float taper, int segments);
std::shared_ptr<Mesh> latheMesh(const std::vector<Vec2>& profile, int segments);

} // namespace

std::shared_ptr<Mesh> roundedBox(const Vec3& size, float radius, float taper, int segments) {
    segments = std::max(segments, 1);
    auto m = roundedBoxMesh(size, radius, taper, segments);
    // Each stand-in rounds the edges in one step fewer; a quarter circle in s chords strays from the
    // arc by r (1 - cos(pi / 4s)).
    const float r = std::clamp(radius, 0.0f, 0.5f * std::min({size.x, size.y, size.z}));
    Mesh* at = m.get();
    for (int s = segments - 1; s >= 1 && r > 0; --s) {
        addCoarser(*at, roundedBoxMesh(size, radius, taper, s), r * (1.0f - std::cos(0.25f * kPi / float(s))));
        at = at->coarser.get();
    }
    return m;
}

std::shared_ptr<Mesh> lathe(const std::vector<Vec2>& profile, int segments) {
    segments = std::max(segments, 3);
    auto m = latheMesh(profile, segments);
    // Stand-ins with about 0.6 of the steps round, down to four; n chords stray from the circle of
    // the widest radius by r (1 - cos(pi / n)).
    float widest = 0;
    for (const Vec2& p : profile) widest = std::max(widest, std::abs(p.x));
    Mesh* at = m.get();
    for (int n = segments; n > 4;) {
        n = std::max(4, int(std::lround(float(n) * 0.6f)));
        addCoarser(*at, latheMesh(profile, n), widest * (1.0f - std::cos(kPi / float(n))));
        at = at->coarser.get();
    }
    return m;
}

namespace {

std::shared_ptr<Mesh> roundedBoxMesh(const Vec3& size, float radius, float taper, int segments) {
    const Vec3 h = glm::max(size, Vec3(1e-3f)) * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    segments = std::max(segments, 1);
    const Vec3 inner = h - Vec3(r);
    auto m = std::make_shared<Mesh>();
    m->name = "RoundedBox";
    const std::vector<float> steps[3] = {sideSteps(h.x, r, segments), sideSteps(h.y, r, segments), sideSteps(h.z, r, segments)};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto& su = steps[u];
            const auto& sv = steps[v];
            const uint32_t base = uint32_t(m->positions.size());
            for (float b : sv)
                for (float a : su) {
                    Vec3 q(0);
                    q[axis] = sign * h[axis];
                    q[u] = a;
                    q[v] = b;
                    const Vec3 c = glm::clamp(q, -inner, inner);
                    const Vec3 d = q - c;
                    Vec3 n(0);
                    n[axis] = sign;
                    if (glm::length(d) > 1e-6f) n = glm::normalize(d);
                    m->positions.push_back(c + n * r);
                    m->normals.push_back(n);
                    m->uvs.push_back(Vec2((a + h[u]) / (2 * h[u]), (b + h[v]) / (2 * h[v])));
                }
            const uint32_t nu = uint32_t(su.size());
            for (uint32_t j = 0; j + 1 < sv.size(); ++j)
                for (uint32_t i = 0; i + 1 < nu; ++i) {
                    const uint32_t a = base + j * nu + i, b = a + 1, c = a + nu + 1, d = a + nu;
                    m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
                }
        }
    if (taper != 1.0f) {
        // Narrow towards the top; the sides lean in, and so do their normals.
        const float lean = (1.0f - taper) * std::max(h.x, h.z) / (2 * h.y);
        for (size_t i = 0; i < m->positions.size(); ++i) {
            Vec3& p = m->positions[i];
            const float t = (p.y + h.y) / (2 * h.y);
            const float f = 1.0f + (taper - 1.0f) * t;
            p.x *= f;
            p.z *= f;
            Vec3& n = m->normals[i];
            n.y += lean * std::sqrt(n.x * n.x + n.z * n.z);
            n = glm::normalize(n);
        }
    }
    faceOutwards(*m);
    return m;
}

std::shared_ptr<Mesh> latheMesh(const std::vector<Vec2>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    m->name = "Lathe";
    if (profile.size() < 2) return m;
    segments = std::max(segments, 3);
    // Each profile point once per side of a crease, with the normal of the segments it belongs to.
    struct Point {
        Vec2 p, n;
        float v;
    };
    std::vector<Point> pts;
    auto segNormal = [&](size_t i) {
        const Vec2 d = profile[i + 1] - profile[i];
        const float len = glm::length(d);
        return len > 1e-6f ? Vec2(d.y, -d.x) / len : Vec2(1, 0);
    };
    float along = 0, total = 0;
    for (size_t i = 0; i + 1 < profile.size(); ++i) total += glm::length(profile[i + 1] - profile[i]);
    for (size_t i = 0; i < profile.size(); ++i) {
        if (i > 0) along += glm::length(profile[i] - profile[i - 1]);
        const float v = total > 0 ? along / total : 0;
        const bool hasIn = i > 0, hasOut = i + 1 < profile.size();
        const Vec2 nin = hasIn ? segNormal(i - 1) : Vec2(0), nout = hasOut ? segNormal(i) : Vec2(0);
        if (hasIn && hasOut && glm::dot(nin, nout) < std::cos(40.0f * kDeg2Rad)) {
            pts.push_back({profile[i], nin, v});
            pts.push_back({profile[i], nout, v});
        } else {
            const Vec2 n = hasIn && hasOut ? nin + nout : hasIn ? nin : nout;
            pts.push_back({profile[i], glm::length(n) > 1e-6f ? glm::normalize(n) : Vec2(1, 0), v});
        }
    }
    const uint32_t rows = uint32_t(pts.size());
    for (int k = 0; k <= segments; ++k) {
        const float a = 2 * kPi * float(k % segments) / float(segments);
        const float c = std::cos(a), s = std::sin(a);
        for (const Point& p : pts) {
            m->positions.push_back(Vec3(p.p.x * c, p.p.y, p.p.x * s));
            m->normals.push_back(glm::normalize(Vec3(p.n.x * c, p.n.y, p.n.x * s) + Vec3(0, 1e-6f, 0)));
            m->uvs.push_back(Vec2(float(k) / float(segments), p.v));
        }
    }
    for (uint32_t k = 0; k < uint32_t(segments); ++k)
        for (uint32_t i = 0; i + 1 < rows; ++i) {
            // Two copies of one point (a crease) span no surface.
            if (pts[i].p == pts[i + 1].p) continue;
            const uint32_t a = k * rows + i, b = a + 1, c = a + rows + 1, d = a + rows;
            m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
        }
    faceOutwards(*m);
    return m;
}

} // namespace

std::shared_ptr<Mesh> rock(uint32_t seed) {
    auto m = Mesh::sphere(0.5f, 9, 6);
    m->name = "Rock";
    // Every vertex pushed in or out by a smooth function of its direction; the seam's copies move
    // together because they share their position. The bottom is flattened to sit on the ground.
    const float ph[4] = {hash01(seed * 4 + 1) * 6.28f, hash01(seed * 4 + 2) * 6.28f, hash01(seed * 4 + 3) * 6.28f,
                         hash01(seed * 4 + 4) * 6.28f};
    for (Vec3& p : m->positions) {
        const Vec3 d = glm::length(p) > 1e-6f ? glm::normalize(p) : Vec3(0, 1, 0);
        const float bump = 0.82f + 0.12f * std::sin(3 * d.x + ph[0]) * std::cos(2 * d.z + ph[1]) +
                           0.1f * std::sin(5 * d.y + ph[2]) + 0.06f * std::cos(7 * d.x + 4 * d.z + ph[3]);
        p = d * 0.5f * bump;
        p.y = std::max(p.y * 0.75f, -0.22f);
    }
    // Faceted: each triangle its own vertices with the face's normal, as broken stone looks.
    Mesh flat;
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
        const Vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]], c = m->positions[m->indices[t + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) continue;
        n = glm::normalize(n);
        if (glm::dot(n, a + b + c) < 0) n = -n;
        for (const Vec3& p : {a, b, c}) {
            flat.indices.push_back(uint32_t(flat.positions.size()));
            flat.positions.push_back(p);
            flat.normals.push_back(n);
            flat.uvs.push_back(Vec2(p.x + 0.5f, p.z + 0.5f));
        }
    }
    m->positions = std::move(flat.positions);
    m->normals = std::move(flat.normals);
    m->uvs = std::move(flat.uvs);
    m->indices = std::move(flat.indices);
    faceOutwards(*m);
    return m;
}

const char* knownNames() { return "box, wedge, cylinder, sphere, plane, rbox/W,H,L,R[,T], tyre/R,W, rim/R,W, trunk, canopy, pine, rock/N"; }

std::shared_ptr<Mesh> byName(std::string_view name, std::string& err) {
    if (name == "box") return Mesh::box(Vec3(1));
    if (name == "wedge") return Mesh::wedge(Vec3(1));
    if (name == "cylinder") return Mesh::cylinder(0.5f, 1.0f, 16);
    if (name == "sphere") return Mesh::sphere(0.5f, 16, 10);
    if (name == "plane") return Mesh::plane(1.0f, 1.0f, 1);
    if (name == "trunk")
        return lathe({{0, 0}, {0.5f, 0}, {0.3f, 0.08f}, {0.22f, 0.3f}, {0.16f, 1.0f}, {0, 1.0f}}, 9);
    if (name == "canopy")
        return lathe({{0, -0.05f}, {0.3f, -0.1f}, {0.5f, 0.05f}, {0.42f, 0.2f}, {0.46f, 0.26f}, {0.34f, 0.42f},
                      {0.3f, 0.46f}, {0.16f, 0.58f}, {0, 0.6f}},
                     10);
    if (name == "pine")
        return lathe({{0, 0}, {0.5f, 0.05f}, {0.5f, 0.1f}, {0.22f, 0.38f}, {0.38f, 0.36f}, {0.38f, 0.42f},
                      {0.14f, 0.68f}, {0.25f, 0.66f}, {0.25f, 0.71f}, {0, 1.0f}},
                     9);
    const size_t slash = name.find('/');
    const std::string_view kind = name.substr(0, slash);
    std::vector<float> n;
    if (slash == std::string_view::npos || !readNumbers(name.substr(slash + 1), n)) {
        err = "no shape \"" + std::string(name) + "\" (" + knownNames() + ")";
        return nullptr;
    }
    auto sizeOk = [&](float v) { return v > 0 && v <= 1000; };
    if (kind == "rock" && n.size() == 1 && n[0] >= 0 && n[0] < 1e6f && n[0] == std::floor(n[0]))
        return rock(uint32_t(n[0]));
    if (kind == "rbox" && (n.size() == 4 || n.size() == 5) && sizeOk(n[0]) && sizeOk(n[1]) && sizeOk(n[2]) && n[3] >= 0 &&
        n[3] <= 0.5f * std::min({n[0], n[1], n[2]}) && (n.size() == 4 || (n[4] > 0 && n[4] <= 1)))
        return roundedBox(Vec3(n[0], n[1], n[2]), n[3], n.size() == 5 ? n[4] : 1.0f);
    if ((kind == "tyre" || kind == "rim") && n.size() == 2 && sizeOk(n[0]) && sizeOk(n[1])) {
        const float r = n[0], w = n[1] * 0.5f;
        if (kind == "tyre") {
            // Rounded shoulders, a tread face, the sidewall down to the rim.
            const float s = std::min(r * 0.18f, w * 0.6f);
            return lathe({{r * 0.62f, -w}, {r - s, -w}, {r - s * 0.25f, -w + s * 0.4f}, {r, -w + s}, {r, w - s},
                          {r - s * 0.25f, w - s * 0.4f}, {r - s, w}, {r * 0.62f, w}},
                         18);
        }
        // Dished on both faces with a raised hub, so it reads the same on either side of the vehicle.
        return lathe({{0, -w * 1.1f}, {r * 0.16f, -w * 1.1f}, {r * 0.22f, -w * 0.5f}, {r * 0.5f, -w * 0.35f},
                      {r * 0.64f, -w * 0.7f}, {r * 0.64f, w * 0.7f}, {r * 0.5f, w * 0.35f}, {r * 0.22f, w * 0.5f},
                      {r * 0.16f, w * 1.1f}, {0, w * 1.1f}},
                     14);
    }
    err = "shape \"" + std::string(name) + "\": wrong numbers (" + knownNames() + ")";
    return nullptr;
}

} // namespace engine::shapes
