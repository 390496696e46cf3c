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

} // namespace engine::desktop
