#pragma once
// Memory figures from the kernel: the machine's (/proc/meminfo) and this process's (/proc/self/status).
#include <string>

namespace engine::desktop {

struct MemInfo {
    int totalMB = 0;
    int availableMB = 0;   // MemAvailable: what can be had without swapping
};

// Reads a meminfo file; false when it has no MemTotal line.
bool readMemInfo(const std::string& path, MemInfo& out);
// The process's peak resident set in kB (VmHWM), 0 when unknown.
long peakResidentKB();

// The process's resident set now, split (kB, from /proc/self/smaps_rollup): `anonymous` is its own
// memory (heaps, stacks, the driver's buffers), the rest is mapped files, mostly shared libraries whose
// pages other processes share; `proportional` counts each shared page divided by its sharers.
struct ResidentSplit {
    long resident = 0, proportional = 0, anonymous = 0;
    long files() const { return resident - anonymous; }
};
// False, leaving `out` as it was, unless the file has Rss, Pss and Anonymous lines.
bool readResidentSplit(const std::string& path, ResidentSplit& out);

} // namespace engine::desktop
