// Plain sequential writes of frame-sized blocks: the disk's own rate that the recording benchmarks
// compare with, and the warm-up that gives the recording and the plain writes the same page cache.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace disk_bench {

// Writes blocks of blockBytes into a new file at path until the time has passed or limitBytes are
// written, then closes the file, syncs and removes it. Blocks per second; 0 when the file cannot be made.
inline double WriteBlocks(const std::string& path, std::size_t blockBytes, std::chrono::milliseconds time,
                          std::uint64_t limitBytes = std::numeric_limits<std::uint64_t>::max()) {
    std::vector<unsigned char> block(blockBytes, 0x5A);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t blocks = 0;
    while (std::chrono::steady_clock::now() - start < time && (blocks + 1) * blockBytes <= limitBytes) {
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
        ++blocks;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fd);
    sync();
    std::remove(path.c_str());
    return seconds > 0 ? static_cast<double>(blocks) / seconds : 0;
}

// Writes and removes a 2 GiB file in the folder. On a virtual machine, writes into page-cache memory
// that a removed file has just left can run ten times faster than writes into memory idle for seconds
// (which the host may have taken back); after this, what follows starts with the same amount of such
// memory.
inline void WarmPageCache(const std::string& folder, std::size_t blockBytes) {
    WriteBlocks(folder + "/warm.bin", blockBytes, std::chrono::minutes(1), std::uint64_t{2} << 30);
}

} // namespace disk_bench
