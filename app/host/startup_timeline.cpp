/*
 * Keeps a fixed table of named times, filled by mark and read by report, both under one mutex.
 */
#include "app/host/startup_timeline.hpp"

#include <ctime>

#include <cstdio>
#include <mutex>

namespace app::startup {
namespace {

struct Mark {
    // Only the pointer is stored, so the text must outlive the last report; string literals do.
    const char* phase;
    long long ns;
};
constexpr int kMarks = 24;
Mark marks[kMarks];
int count = 0;
std::mutex guard;   // workers mark too (the GL driver's loading)

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

} // namespace

void mark(const char* phase) {
    std::lock_guard lock(guard);
    // The clock is read under the lock, so table order is time order.
    if (count < kMarks) marks[count++] = {phase, nowNs()};
}

std::string report() {
    std::lock_guard lock(guard);
    std::string out = "startup-ms";
    for (int i = 0; i < count; ++i) {
        char part[96];
        std::snprintf(part, sizeof part, " %s=%.1f", marks[i].phase, double(marks[i].ns - marks[0].ns) / 1e6);
        out += part;
    }
    return out;
}

} // namespace app::startup
