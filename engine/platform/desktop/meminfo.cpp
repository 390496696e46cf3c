/*
 * Turns the kernel's "name value" text lines into kilobyte figures, through one shared line
 * matcher that leaves its output alone when a line does not fit. The two readers that fill a
 * struct start each figure at -1, so a missing line can be told from a real 0. They write to the
 * caller's struct only after the lines they need were found.
 */
#include "engine/platform/desktop/meminfo.hpp"

#include <fstream>
#include <sstream>

namespace engine::desktop {

namespace {

// "Name:   12345 kB" lines, as both files write them.
bool field(const std::string& line, const char* name, long& kb) {
    std::istringstream ss(line);
    std::string key;
    long v = 0;
    // The key keeps its colon and must match whole, so a "SwapCached:" line is not taken for
    // "Cached:".
    if (!(ss >> key >> v) || key != name || v < 0) return false;
    kb = v;
    return true;
}

} // namespace

bool readMemInfo(const std::string& path, MemInfo& out) {
    std::ifstream in(path);
    std::string line;
    long total = -1, available = -1, freeKb = -1, cached = -1;
    while (std::getline(in, line)) {
        long kb = 0;
        if (field(line, "MemTotal:", kb)) total = kb;
        else if (field(line, "MemAvailable:", kb)) available = kb;
        else if (field(line, "MemFree:", kb)) freeKb = kb;
        else if (field(line, "Cached:", kb)) cached = kb;
    }
    if (total <= 0) return false;
    // Kernels before 3.14 have no MemAvailable; free plus page cache is the old estimate.
    if (available < 0) available = (freeKb < 0 ? 0 : freeKb) + (cached < 0 ? 0 : cached);
    // Whole megabytes, rounded down: 2047 kB gives 1.
    out.totalMB = int(total / 1024);
    out.availableMB = int(available / 1024);
    return true;
}

long peakResidentKB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        long kb = 0;
        if (field(line, "VmHWM:", kb)) return kb;
    }
    return 0;
}

bool readResidentSplit(const std::string& path, ResidentSplit& out) {
    std::ifstream in(path);
    std::string line;
    long rss = -1, pss = -1, anon = -1;
    while (std::getline(in, line)) {
        long kb = 0;
        if (field(line, "Rss:", kb)) rss = kb;
        else if (field(line, "Pss:", kb)) pss = kb;
        else if (field(line, "Anonymous:", kb)) anon = kb;
    }
    // Anonymous memory above the resident total would make files() negative, so such a reading is
    // rejected.
    if (rss < 0 || pss < 0 || anon < 0 || anon > rss) return false;
    out = {rss, pss, anon};
    return true;
}

} // namespace engine::desktop
