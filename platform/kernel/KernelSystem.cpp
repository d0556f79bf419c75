// Kernel clocks, sleeps and memory status (from /proc/meminfo).
#include "kernel/Kernel.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <time.h>

// ---------------------------------------------------------------------------------------------
// Clocks and sleeps

std::uint64_t GetTickCount64() {
    // The monotonic clock counts from boot, as the tick count does, and never steps back.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD SleepEx(DWORD milliseconds, BOOL /*alertable*/) {
    // No asynchronous procedure calls exist here, so the sleep always runs to its end.
    Sleep(milliseconds);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Memory status

namespace {

struct TMemInfo {
    std::uint64_t Total = 0;
    std::uint64_t Available = 0;
    std::uint64_t SwapTotal = 0;
    std::uint64_t SwapFree = 0;
};

// Values of /proc/meminfo in bytes. Kernels without MemAvailable get free + buffers + cache.
TMemInfo ReadMemInfo() {
    TMemInfo info;
    std::uint64_t available = 0, free = 0, buffers = 0, cached = 0;
    bool hasAvailable = false;
    std::ifstream file("/proc/meminfo");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (!(fields >> key >> kib)) continue;
        const std::uint64_t bytes = kib * 1024;
        if (key == "MemTotal:")
            info.Total = bytes;
        else if (key == "MemAvailable:")
            available = bytes, hasAvailable = true;
        else if (key == "MemFree:")
            free = bytes;
        else if (key == "Buffers:")
            buffers = bytes;
        else if (key == "Cached:")
            cached = bytes;
        else if (key == "SwapTotal:")
            info.SwapTotal = bytes;
        else if (key == "SwapFree:")
            info.SwapFree = bytes;
    }
    info.Available = hasAvailable ? available : free + buffers + cached;
    info.Available = std::min(info.Available, info.Total);
    return info;
}

// Bytes of address space this process uses (VmSize of /proc/self/status).
std::uint64_t UsedVirtual() {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (fields >> key >> kib && key == "VmSize:") return kib * 1024;
    }
    return 0;
}

std::size_t Saturated(std::uint64_t bytes) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
}

} // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (!status) return;
    const TMemInfo info = ReadMemInfo();
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad =
        info.Total ? static_cast<DWORD>((info.Total - info.Available) * 100 / info.Total) : 0;
    status->dwTotalPhys = Saturated(info.Total);
    status->dwAvailPhys = Saturated(info.Available);
    status->dwTotalPageFile = Saturated(info.Total + info.SwapTotal);
    status->dwAvailPageFile = Saturated(info.Available + info.SwapFree);
    // Without an address-space limit a 64-bit process has more than the record can show.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t used = UsedVirtual();
        status->dwTotalVirtual = Saturated(limit.rlim_cur);
        status->dwAvailVirtual = Saturated(limit.rlim_cur > used ? limit.rlim_cur - used : 0);
    } else {
        status->dwTotalVirtual = Saturated(~std::uint64_t{0});
        status->dwAvailVirtual = Saturated(~std::uint64_t{0});
    }
}

std::uint64_t AvailablePhysicalMemory() {
    return ReadMemInfo().Available;
}
