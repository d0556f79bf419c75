// The process's resident memory, for benchmarks that report what a control keeps or what a step
// takes at its peak.
#pragma once

#include <fstream>
#include <string>

// A memory figure of the process's status, KiB; -1 when it cannot be read.
inline long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long value = -1;
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return -1;
}

// Resident memory of the process, KiB.
inline long ResidentKiB() {
    return StatusKiB("VmRSS:");
}

// The process's peak resident memory, KiB, since the start or the last ResetPeakResident.
inline long PeakResidentKiB() {
    return StatusKiB("VmHWM:");
}

// Makes the peak the current resident size (where the system allows it).
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
