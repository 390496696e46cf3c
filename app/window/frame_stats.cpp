/*
 * Keeps the newest frame times in a ring and works out the frame rate and percentiles from them on
 * request.
 */
#include "app/window/frame_stats.hpp"

#include <algorithm>
#include <cstdio>

namespace app {

void FrameStats::add(double seconds) {
    // Written this way round, the test drops NaN as well as negative times.
    if (!(seconds >= 0)) return;
    if (times_.size() < capacity_) {
        times_.push_back(seconds);
    } else {
        times_[next_] = seconds;
        next_ = (next_ + 1) % capacity_;
    }
}

void FrameStats::clear() {
    times_.clear();
    next_ = 0;
}

double FrameStats::fps() const {
    // Frames over the newest second of frame times (or all of them, when fewer).
    double total = 0;
    size_t frames = 0;
    const size_t n = times_.size();
    for (size_t k = 0; k < n && total < 1.0; ++k) {
        // next_ stays 0 until the ring is full and then marks the oldest entry, so this starts at
        // the newest in both cases.
        const size_t i = (next_ + n - 1 - k) % n;
        total += times_[i];
        ++frames;
    }
    return total > 0 ? double(frames) / total : 0.0;
}

double FrameStats::percentileMs(double p) const {
    if (times_.empty()) return 0;
    std::vector<double> sorted = times_;
    // Nearest rank: for 600 times, p = 0.99 gives 593.51, cut to index 593.
    const size_t k = std::min(sorted.size() - 1, size_t(std::clamp(p, 0.0, 1.0) * double(sorted.size() - 1) + 0.5));
    std::nth_element(sorted.begin(), sorted.begin() + long(k), sorted.end());
    return sorted[k] * 1000.0;
}

std::string FrameStats::summary() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "fps %.1f  frame %.2f ms (p99 %.2f ms)", fps(), p50Ms(), p99Ms());
    return buf;
}

} // namespace app
