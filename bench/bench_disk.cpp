// The machine's own bound for recording: plain sequential writes of frame-sized blocks, alone and
// while another thread takes fresh memory as the frame queue does when the camera outruns the disk
// (camera-sized buffers, filled and held, the oldest given back past the frames' default budget).
// No program code runs, so where a rate moves widely between repetitions, or the two rates differ
// widely, the machine (its page cache, or memory handed back to a host) sets the recording figures.
#include "DiskWriteSupport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t LoadLimitBytes = std::size_t{1024} << 20; // the frames' default budget
constexpr auto RunTime = std::chrono::milliseconds(1500); // about as long as a full-frame recording runs

std::string OutputPath() {
    const char* folder = std::getenv("SKARVEL_BENCH_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/bench_disk-" + std::to_string(getpid()) +
           ".bin";
}

// Maps and fills buffers of bufferBytes until stopped, holding the newest LoadLimitBytes of them.
class TMemoryLoad {
public:
    explicit TMemoryLoad(std::size_t bufferBytes) : BufferBytes(bufferBytes), Worker([this] { Run(); }) {}
    TMemoryLoad(const TMemoryLoad&) = delete;
    TMemoryLoad& operator=(const TMemoryLoad&) = delete;
    ~TMemoryLoad() {
        Finish();
        for (void* buffer : Held)
            munmap(buffer, BufferBytes);
    }

    // Stops the worker and waits for it; the rate it reached, in bytes per second.
    double Finish() {
        Stop = true;
        if (Worker.joinable()) Worker.join();
        return Rate.load();
    }

private:
    void Run() {
        const auto start = Clock::now();
        std::size_t taken = 0;
        while (!Stop) {
            void* buffer =
                mmap(nullptr, BufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (buffer == MAP_FAILED) break;
            std::memset(buffer, 0x33, BufferBytes);
            Held.push_back(buffer);
            taken += BufferBytes;
            // Past the limit the oldest buffer goes back, as written frames leave the queue.
            if (Held.size() * BufferBytes > LoadLimitBytes) {
                munmap(Held.front(), BufferBytes);
                Held.pop_front();
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Rate = seconds > 0 ? static_cast<double>(taken) / seconds : 0;
    }

    const std::size_t BufferBytes;
    std::atomic<bool> Stop{false};
    std::atomic<double> Rate{0};
    std::deque<void*> Held; // the worker's until it has finished
    std::thread Worker;
};

// Blocks of blockBytes written one after another for RunTime, with or without the memory load.
void DiskWrites(benchmark::State& state) {
    const auto frameBytes =
        static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1));
    const auto blockBytes = frameBytes * static_cast<std::size_t>(state.range(2));
    const bool loaded = state.range(3) != 0;
    const std::string path = OutputPath();
    double blocksPerSecond = 0, loadRate = 0;
    for (auto _ : state) {
        std::unique_ptr<TMemoryLoad> load;
        if (loaded) load = std::make_unique<TMemoryLoad>(frameBytes);
        blocksPerSecond = disk_bench::WriteBlocks(path, blockBytes, RunTime);
        if (load) loadRate = load->Finish() / 1e6;
        if (blocksPerSecond == 0) {
            state.SkipWithError("nothing could be written");
            break;
        }
    }
    state.counters["blocks_per_s"] = blocksPerSecond;
    state.counters["MB_per_s"] = blocksPerSecond * static_cast<double>(blockBytes) / 1e6;
    if (loaded) state.counters["load_MB_per_s"] = loadRate;
}

// Arguments: the camera's frame width and height, bytes per pixel written (1 SER, 3 AVI), the memory
// load (camera frames) or not.
void FrameSizes(benchmark::internal::Benchmark* bench) {
    for (int loaded : {0, 1})
        for (int bytesPerPixel : {1, 3}) {
            bench->Args({2048, 1536, bytesPerPixel, loaded});
            bench->Args({640, 480, bytesPerPixel, loaded});
        }
}
BENCHMARK(DiskWrites)->Apply(FrameSizes)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
