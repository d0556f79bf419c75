// Benchmark of the AVI writer: 200 full 2048 x 1536 24-bit frames, against a plain sequential
// fwrite of the same bytes to the same folder.
#include "AviUtils.h"
#include "gdi/Gdi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Width = 2048;
constexpr int Height = 1536;
constexpr int Frames = 200;
constexpr std::size_t FrameBytes = std::size_t{Width} * 3 * Height;

// Output folder: $SKARVEL_BENCH_DIR, else the temporary folder.
std::string OutputPath(const char* name) {
    const char* folder = std::getenv("SKARVEL_BENCH_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

// Seconds to write the frames through the AVI library (create to close, then to disk when asked).
double WriteAvi(HBITMAP bitmap, const std::string& path, bool toDisk) {
    const auto start = std::chrono::steady_clock::now();
    const std::intptr_t avi = CreateAvi(path.c_str(), bitmap);
    if (avi < 0) return -1;
    for (int i = 0; i < Frames; ++i)
        AddAviFrame(avi, bitmap);
    CloseAvi(avi);
    if (toDisk) sync();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(path.c_str());
    return seconds;
}

// Seconds to fwrite the same frame bytes to a plain file (open to close, then to disk when asked).
double WritePlain(const unsigned char* bits, const std::string& path, bool toDisk) {
    const auto start = std::chrono::steady_clock::now();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    for (int i = 0; i < Frames; ++i)
        std::fwrite(bits, 1, FrameBytes, file);
    std::fclose(file);
    if (toDisk) sync();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::remove(path.c_str());
    return seconds;
}

struct TFrame {
    TFrame() {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = Height;
        info.bmiHeader.biBitCount = 24;
        void* memory = nullptr;
        Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        Bits = static_cast<unsigned char*>(memory);
        if (Bits)
            for (std::size_t i = 0; i < FrameBytes; ++i)
                Bits[i] = static_cast<unsigned char>(i * 7 + (i >> 13));
    }
    ~TFrame() {
        if (Bitmap) DeleteObject(Bitmap);
    }
    HBITMAP Bitmap = nullptr;
    unsigned char* Bits = nullptr;
};

// Each iteration writes the AVI file (the timed part) and the plain file, to the same disk and in
// alternating order, so both meet the same page-cache state on average. The ratio is the median of
// the iterations' ratios, as the page cache makes single runs noisy. Argument 1 adds sync() to both.
void BM_AviWrite200Frames(benchmark::State& state) {
    TFrame frame;
    if (!frame.Bits) {
        state.SkipWithError("no bitmap");
        return;
    }
    const bool toDisk = state.range(0) != 0;
    const std::string aviPath = OutputPath("bench_avi.avi");
    const std::string plainPath = OutputPath("bench_avi.raw");
    double aviTotal = 0, plainTotal = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const bool plainFirst = ratios.size() % 2 == 0;
        double plain = plainFirst ? WritePlain(frame.Bits, plainPath, toDisk) : 0;
        const double avi = WriteAvi(frame.Bitmap, aviPath, toDisk);
        if (!plainFirst) plain = WritePlain(frame.Bits, plainPath, toDisk);
        if (avi <= 0 || plain <= 0) {
            state.SkipWithError("cannot write the output files");
            return;
        }
        state.SetIterationTime(avi);
        aviTotal += avi;
        plainTotal += plain;
        ratios.push_back(plain / avi); // throughput of the AVI writer relative to the plain write
    }
    std::sort(ratios.begin(), ratios.end());
    const double bytes = static_cast<double>(FrameBytes) * Frames * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["avi_MBps"] = bytes / aviTotal / 1e6;
    state.counters["plain_MBps"] = bytes / plainTotal / 1e6;
    state.counters["avi_to_plain_median"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_AviWrite200Frames)
    ->ArgName("sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace

BENCHMARK_MAIN();
