// The process's resident memory, for benchmarks that report what a control keeps.
#pragma once

#include <fstream>
#include <string>

// Resident memory of the process, KiB; -1 when it cannot be read.
inline long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long value = -1;
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return -1;
}

// The process's peak resident memory, KiB, since the start or the last ResetPeakResident; -1
// when it cannot be read.
inline long PeakResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            long value = -1;
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return -1;
}

// Makes the peak the current resident size (where the system allows it).
inline void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
