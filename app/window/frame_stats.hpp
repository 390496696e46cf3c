#pragma once
// Frame-time statistics of the window loop: frames per second over the last second, and the median and
// 99th percentile frame time over the last few seconds of frames.
#include <cstddef>
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    explicit FrameStats(size_t window = 600) : capacity_(window) {}

    // One presented frame that took `seconds` since the previous one.
    void add(double seconds);
    void clear();

    size_t count() const { return times_.size(); }
    double fps() const;
    // Milliseconds; 0 without frames.
    double percentileMs(double p) const;
    double p50Ms() const { return percentileMs(0.5); }
    double p99Ms() const { return percentileMs(0.99); }

    // "fps 143.2  frame 6.9 ms (p99 9.8 ms)".
    std::string summary() const;

private:
    size_t capacity_;
    std::vector<double> times_;   // ring
    size_t next_ = 0;
};

} // namespace app
