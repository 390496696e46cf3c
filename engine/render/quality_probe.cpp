/*
 * Turns a run of gameplay frame times into one quality level. add() drops unusable times, lets
 * kSkipSeconds pass uncounted, then stores frames until kWatchSeconds have added up or the buffer
 * is full; decide() then compares the median and the 90th percentile with the header's limits.
 * From then on the verdict stands and add() ignores its input.
 */
#include "engine/render/quality_probe.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

bool QualityProbe::add(double seconds) {
    if (decided_) return true;
    // A refused frame counts towards neither the skipped nor the watched time, so a stall only
    // delays the verdict.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds >= kStallSeconds) return false;
    if (skipped_ < kSkipSeconds) {
        skipped_ += seconds;
        return false;
    }
    frames_[count_++] = float(seconds);
    watched_ += seconds;
    if (watched_ >= kWatchSeconds || count_ == kMaxFrames) decide();
    return decided_;
}

double QualityProbe::percentile(double q) const {
    if (count_ == 0) return 0;
    std::array<float, kMaxFrames> sorted = frames_;
    const auto end = sorted.begin() + std::ptrdiff_t(count_);
    // Nearest rank: with 5 frames, q 0.9 gives 0.9 × 4 + 0.5 = 4.1, so index 4, the slowest frame.
    const size_t at = std::min(count_ - 1, size_t(std::clamp(q, 0.0, 1.0) * double(count_ - 1) + 0.5));
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(at), end);
    return double(sorted[at]);
}

void QualityProbe::decide() {
    decided_ = true;
    const double median = percentile(0.5), p90 = percentile(0.9);
    int l = current_;
    // Either limit alone is enough to step down: a median of 0.020 s with a p90 of 0.040 s turns
    // High into Medium.
    if (median > kSmoothMedianSeconds || p90 > kSmoothP90Seconds) l = std::max(int(Low), l - 1);
    else if (p90 <= kRoomP90Seconds) l = std::min(int(High), l + 1);
    // Whatever was measured, a software rasteriser draws no more than medium.
    if (software_) l = std::min(l, int(Medium));
    level_ = l;
}

const char* qualityName(QualityProbe::Level l) {
    switch (l) {
    case QualityProbe::Low: return "low";
    case QualityProbe::Medium: return "medium";
    case QualityProbe::High: return "high";
    }
    return nullptr;
}

bool qualityLevel(const char* name, QualityProbe::Level& out) {
    for (QualityProbe::Level l : {QualityProbe::Low, QualityProbe::Medium, QualityProbe::High})
        if (name && std::strcmp(name, qualityName(l)) == 0) {
            out = l;
            return true;
        }
    return false;
}

} // namespace engine
