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
