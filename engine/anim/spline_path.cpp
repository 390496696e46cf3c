/*
 * Turns control points into a curve that is sampled by distance travelled. The length, position,
 * tangent and up queries first call refresh, which caches world-space points and a table of
 * running lengths; locate maps a percentage through that table to a segment and a parameter, and
 * at or derivative evaluates the cubic there. segmentCount, at and derivative read the cache as it
 * stands, so refresh has to run before them. The cache is mutable state written from const
 * methods, so one path must not be queried from two threads at once.
 */
#include "engine/anim/spline_path.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/spline_follower.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

namespace {
// Samples per segment for the length table; plenty for tracks whose points are metres apart.
constexpr int kSamples = 32;
} // namespace

SplinePath::SplinePath() = default;
SplinePath::~SplinePath() = default;

// A single entry in points is enough to make the children be ignored.
int SplinePath::pointCount() const {
    return points.empty() ? transform().childCount() : int(points.size());
}

Vec3 SplinePath::controlPoint(int index) const {
    if (index < 0 || index >= pointCount()) return transform().position();
    if (!points.empty()) return transform().transformPoint(points[size_t(index)]);
    return transform().child(index)->position();
}

// Compares every cached point with its current world position, so moving a point, a child or the
// path object itself leads to a rebuild without any notification.
void SplinePath::refresh() const {
    const int n = pointCount();
    bool same = built_ && builtLoop_ == loop && int(pts_.size()) == n;
    for (int i = 0; same && i < n; ++i) same = pts_[size_t(i)] == controlPoint(i);
    if (same) return;
    pts_.resize(size_t(n));
    for (int i = 0; i < n; ++i) pts_[size_t(i)] = controlPoint(i);
    builtLoop_ = loop;
    built_ = true;

    // segmentCount and at read pts_ and builtLoop_, so both are stored before this. An open path
    // of 3 points has 2 segments and 65 table entries; with no segments the table is a single 0.
    const int segs = segmentCount();
    table_.assign(size_t(segs * kSamples + 1), 0.0f);
    Vec3 prev = segs > 0 ? at(0, 0) : Vec3(0);
    for (int k = 1; k <= segs * kSamples; ++k) {
        // Taking one off k first makes each segment end at u = 1: k = 32 is segment 0 at 32/32, k
        // = 33 is segment 1 at 1/32. Without it the last k would name a segment past the end.
        const Vec3 p = at((k - 1) / kSamples, float((k - 1) % kSamples + 1) / kSamples);
        table_[size_t(k)] = table_[size_t(k - 1)] + glm::length(p - prev);
        prev = p;
    }
}

int SplinePath::segmentCount() const {
    const int n = int(pts_.size());
    if (n < 2) return 0;
    // A loop has one more segment, from the last point back to the first.
    return builtLoop_ ? n : n - 1;
}

// Uniform Catmull-Rom through pts_[segment] and pts_[segment + 1]. An open path's ends continue
// straight (mirrored neighbours), so the curve leaves and meets the end points without a kink.
static void neighbours(const std::vector<Vec3>& p, bool loop, int seg, Vec3& a, Vec3& b, Vec3& c, Vec3& d) {
    const int n = int(p.size());
    // The second modulo handles negative indices: with n = 4, -1 gives -1 + 4 = 3.
    auto idx = [&](int i) { return size_t(((i % n) + n) % n); };
    b = p[idx(seg)];
    c = p[idx(seg + 1)];
    if (loop) {
        a = p[idx(seg - 1)];
        d = p[idx(seg + 2)];
    } else {
        // With b at 0 and c at 2 this gives -2, so the starting slope (c - a) / 2 is 2, the same
        // as c - b.
        a = seg > 0 ? p[size_t(seg - 1)] : 2.0f * b - c;
        d = seg + 2 < n ? p[size_t(seg + 2)] : 2.0f * c - b;
    }
}

Vec3 SplinePath::at(int segment, float u) const {
    Vec3 a, b, c, d;
    neighbours(pts_, builtLoop_, segment, a, b, c, d);
    if (u <= 0) return b;   // exactly on the control points
    if (u >= 1) return c;
    const float u2 = u * u, u3 = u2 * u;
    return 0.5f * (2.0f * b + (c - a) * u + (2.0f * a - 5.0f * b + 4.0f * c - d) * u2 +
                   (-a + 3.0f * b - 3.0f * c + d) * u3);
}

// The slope is per unit of u, not of distance, so its length varies with point spacing and tangent
// normalizes it.
Vec3 SplinePath::derivative(int segment, float u) const {
    Vec3 a, b, c, d;
    neighbours(pts_, builtLoop_, segment, a, b, c, d);
    return 0.5f * ((c - a) + 2.0f * (2.0f * a - 5.0f * b + 4.0f * c - d) * u + 3.0f * (-a + 3.0f * b - 3.0f * c + d) * u * u);
}

float SplinePath::normalize(float p) const {
    if (!std::isfinite(p)) return std::isnan(p) ? 0.0f : (loop ? 0.0f : (p > 0 ? 1.0f : 0.0f));
    if (!loop) return std::clamp(p, 0.0f, 1.0f);
    // 1.25 becomes 0.25 and -0.25 becomes 0.75.
    float w = p - std::floor(p);
    if (w >= 1.0f) w = 0.0f;   // -1e-9 floors to -1 and leaves 1 - 1e-9, which rounds to 1
    return w;
}

float SplinePath::length() const {
    refresh();
    return table_.empty() ? 0.0f : table_.back();
}

SplinePath::Sampled SplinePath::locate(float percentage) const {
    refresh();
    const int segs = segmentCount();
    if (segs == 0) return {};
    const float total = table_.back();
    const float p = normalize(percentage);
    if (total <= 0) return {0, 0};
    if (p >= 1.0f) return {segs - 1, 1.0f};
    const float dist = p * total;
    // First sample at or beyond the distance; the span before it holds the point.
    auto it = std::lower_bound(table_.begin() + 1, table_.end(), dist);
    // The search begins at entry 1, so k - 1 is valid even for distance 0.
    size_t k = size_t(it - table_.begin());
    if (k >= table_.size()) k = table_.size() - 1;
    const float lo = table_[k - 1], hi = table_[k];
    const float frac = hi > lo ? (dist - lo) / (hi - lo) : 0.0f;
    // If entries 40 and 41 hold 5.0 and 5.2, distance 5.1 gives frac 0.5 and g = 40.5 / 32, about
    // 1.266: segment 1 at u 0.266.
    const float g = (float(k - 1) + frac) / kSamples;   // segment parameter over the whole path
    int seg = std::min(int(std::floor(g)), segs - 1);
    return {seg, std::clamp(g - float(seg), 0.0f, 1.0f)};
}

Vec3 SplinePath::evaluate(float percentage) const {
    refresh();
    if (pts_.empty()) return transform().position();
    if (pts_.size() == 1) return pts_[0];
    const Sampled s = locate(percentage);
    return at(s.segment, s.u);
}

Vec3 SplinePath::tangent(float percentage) const {
    refresh();
    if (pts_.size() >= 2) {
        const Sampled s = locate(percentage);
        Vec3 d = derivative(s.segment, s.u);
        // The slope can vanish between distinct points: in a loop of two, both neighbours of the
        // first segment's start are the same point, so c - a is zero. The chord then gives the
        // direction.
        if (glm::length(d) < 1e-6f) {
            Vec3 a, b, c, e;
            neighbours(pts_, builtLoop_, s.segment, a, b, c, e);
            d = c - b;
        }
        if (glm::length(d) > 1e-6f) return glm::normalize(d);
    }
    return transform().forward();
}

Vec3 SplinePath::up(float percentage) const {
    refresh();
    const size_t n = pts_.size();
    if (ups.size() != n || points.size() != n || n < 2) return transform().up();
    const Sampled s = locate(percentage);
    // The modulo pairs the last point of a loop with the first.
    const size_t a = size_t(s.segment) % n, b = (a + 1) % n;
    const Vec3 u = transform().transformDirection(ups[a] * (1.0f - s.u) + ups[b] * s.u);
    // Opposite ups cancel halfway between their points, which leaves nothing to normalize.
    return glm::length(u) > 1e-6f ? glm::normalize(u) : transform().up();
}

std::vector<SplineFollower*> SplinePath::followers() const {
    std::vector<SplineFollower*> out;
    for (SplineFollower* f : gameObject().getComponentsInChildren<SplineFollower>(true))
        if (f->resolvedPath() == this) out.push_back(f);
    return out;
}

SplineFollower* SplinePath::follower(int index) const {
    const auto all = followers();
    return index >= 0 && index < int(all.size()) ? all[size_t(index)] : nullptr;
}

SplineFollower* SplinePath::addFollower() {
    auto* f = gameObject().addComponent<SplineFollower>();
    f->path = this;
    return f;
}

void SplinePath::reflect(TypeInfo<SplinePath>& t) {
    t.field("points", &SplinePath::points)
        .field("ups", &SplinePath::ups)
        .field("loop", &SplinePath::loop)
        .property("length", &SplinePath::length)
        .method("evaluate", &SplinePath::evaluate)
        .method("tangent", &SplinePath::tangent);
}

} // namespace engine
