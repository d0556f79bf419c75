// Recording benchmarks: SER against plain writes, FITS against cfitsio, the recorder against the camera.
#include "AVIExport.h"
#include "CMOSDLL.h"
#include "Globals.h"
#include "MemoryCapture.h"
#include "SER.h"
#include "VideoCapture.h"
#include "kernel/Kernel.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Width = 2048;
constexpr int Height = 1536;
constexpr std::size_t FrameBytes = std::size_t{Width} * Height;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Output folder: $SKARVEL_BENCH_DIR, else the temporary folder.
std::string OutputPath(const char* name) {
    const char* folder = std::getenv("SKARVEL_BENCH_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<unsigned char> Pattern(std::size_t bytes) {
    std::vector<unsigned char> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<unsigned char>(i * 7 + (i >> 13));
    return v;
}

// ---------------------------------------------------------------------------------------------
// SER: 500 full frames through the writer, against fwrite of the same bytes to the same folder.

constexpr int SerFrames = 500;

double WriteSer(const unsigned char* frame, const std::string& path, bool toDisk) {
    const auto start = Clock::now();
    if (CreateSer(path, Width, Height, 8) != -3) return -1;
    for (int i = 0; i < SerFrames; ++i)
        AddSerFrame(frame, static_cast<int>(FrameBytes));
    CloseSer();
    if (toDisk) sync();
    const double seconds = Since(start);
    std::remove(path.c_str());
    return seconds;
}

double WritePlain(const unsigned char* frame, const std::string& path, bool toDisk) {
    const auto start = Clock::now();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return -1;
    for (int i = 0; i < SerFrames; ++i)
        std::fwrite(frame, 1, FrameBytes, file);
    std::fclose(file);
    if (toDisk) sync();
    const double seconds = Since(start);
    std::remove(path.c_str());
    return seconds;
}

// Iterations alternate which writer goes first, so both meet the same page-cache state on average;
// the ratio is the median of the iterations' throughput ratios. Argument 1 adds sync() to both.
void BM_SerWrite500Frames(benchmark::State& state) {
    const std::vector<unsigned char> frame = Pattern(FrameBytes);
    const bool toDisk = state.range(0) != 0;
    const std::string serPath = OutputPath("bench_rec.ser");
    const std::string plainPath = OutputPath("bench_rec.raw");
    std::vector<double> ratios;
    double serTotal = 0, plainTotal = 0;
    for (auto _ : state) {
        const bool plainFirst = ratios.size() % 2 == 0;
        double plain = plainFirst ? WritePlain(frame.data(), plainPath, toDisk) : 0;
        const double ser = WriteSer(frame.data(), serPath, toDisk);
        if (!plainFirst) plain = WritePlain(frame.data(), plainPath, toDisk);
        if (ser <= 0 || plain <= 0) {
            state.SkipWithError("cannot write the output files");
            return;
        }
        state.SetIterationTime(ser);
        serTotal += ser;
        plainTotal += plain;
        ratios.push_back(plain / ser);
    }
    const double bytes =
        static_cast<double>(FrameBytes) * SerFrames * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["ser_MBps"] = bytes / serTotal / 1e6;
    state.counters["plain_MBps"] = bytes / plainTotal / 1e6;
    state.counters["ser_to_plain_median"] = Median(ratios);
}
BENCHMARK(BM_SerWrite500Frames)
    ->ArgName("sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

// ---------------------------------------------------------------------------------------------
// FITS: one full frame, mono and colour, from the 24-bit frame bitmap; cfitsio writes the same image
// from planes it is handed ready-made (its own input form), to the same folder.

double WriteOurs(const std::vector<unsigned char>& bgr, const std::string& path, bool colour) {
    const auto start = Clock::now();
    if (!WriteFitsImage(path, bgr.data(), std::ptrdiff_t{Width} * 3, Width, Height, colour)) return -1;
    const double seconds = Since(start);
    std::remove(path.c_str());
    return seconds;
}

double WriteCfitsio(std::vector<unsigned char>& planes, const std::string& path, bool colour) {
    const auto start = Clock::now();
    fitsfile* f = nullptr;
    int status = 0;
    const std::string name = "!" + path; // replace an old file
    fits_create_file(&f, name.c_str(), &status);
    long axes[3] = {Width, Height, 3};
    fits_create_img(f, BYTE_IMG, colour ? 3 : 2, axes, &status);
    const long long pixels = static_cast<long long>(FrameBytes) * (colour ? 3 : 1);
    fits_write_img(f, TBYTE, 1, pixels, planes.data(), &status);
    fits_close_file(f, &status);
    const double seconds = Since(start);
    std::remove(path.c_str());
    return status == 0 ? seconds : -1;
}

// Splits the 24-bit rows into the planes cfitsio takes: red, green, blue, or the blue bytes for mono.
void SplitPlanes(const std::vector<unsigned char>& bgr, std::vector<unsigned char>& planes, bool colour) {
    const int order[3] = {2, 1, 0};
    for (int p = 0; p < (colour ? 3 : 1); ++p) {
        unsigned char* out = planes.data() + p * FrameBytes;
        const int c = colour ? order[p] : 0;
        for (std::size_t i = 0; i < FrameBytes; ++i)
            out[i] = bgr[i * 3 + c];
    }
}

// Three figures per iteration, in rotating order: ours from the frame bitmap's rows; cfitsio from
// ready planes (its own input form); cfitsio with the split into planes counted, the same whole task
// as ours. The ratios are the medians of the iterations' time ratios (below 1: ours is faster).
void BM_FitsFullFrame(benchmark::State& state) {
    const bool colour = state.range(0) != 0;
    const std::vector<unsigned char> bgr = Pattern(FrameBytes * 3);
    std::vector<unsigned char> planes(FrameBytes * (colour ? 3 : 1));
    SplitPlanes(bgr, planes, colour);
    const std::string ours = OutputPath("bench_rec_ours.fit");
    const std::string theirs = OutputPath("bench_rec_cfitsio.fit");
    std::vector<double> ratios, splitRatios;
    double oursTotal = 0, theirsTotal = 0, splitTotal = 0;
    for (auto _ : state) {
        double o = 0, t = 0, s = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((k + static_cast<int>(ratios.size())) % 3) {
            case 0:
                o = WriteOurs(bgr, ours, colour);
                break;
            case 1:
                t = WriteCfitsio(planes, theirs, colour);
                break;
            default: {
                const auto start = Clock::now();
                SplitPlanes(bgr, planes, colour);
                const double split = Since(start);
                s = WriteCfitsio(planes, theirs, colour);
                if (s > 0) s += split;
                break;
            }
            }
        }
        if (o <= 0 || t <= 0 || s <= 0) {
            state.SkipWithError("cannot write the FITS files");
            return;
        }
        state.SetIterationTime(o);
        oursTotal += o;
        theirsTotal += t;
        splitTotal += s;
        ratios.push_back(o / t);
        splitRatios.push_back(o / s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursTotal / n * 1e3;
    state.counters["cfitsio_ms"] = theirsTotal / n * 1e3;
    state.counters["cfitsio_with_split_ms"] = splitTotal / n * 1e3;
    state.counters["time_to_cfitsio_median"] = Median(ratios);
    state.counters["time_to_cfitsio_with_split_median"] = Median(splitRatios);
}
BENCHMARK(BM_FitsFullFrame)
    ->ArgName("colour")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// ---------------------------------------------------------------------------------------------
// The recorder against the simulated camera in fast mode, 640 × 480 mono, SER: the capture thread
// queues frames as fast as it can while this thread writes the oldest whenever one is queued, as
// the main window's WM_RECORDFRAME handler does. Reports both rates and the deepest queue seen.

constexpr int RecordFrames = 1000;

void BM_RecorderKeepsUpWithFastCamera(benchmark::State& state) {
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    setenv("SKARVEL_SIM_SENSOR", "mono", 1);
    if (!CameraLibrary && !LoadCameraDll("qhy5tdll.DLL")) {
        state.SkipWithError("camera library not found");
        return;
    }
    StaticCallChecked();
    TVideoCapture capture;
    if (!capture.ConnectCamera()) {
        state.SkipWithError("no simulated camera");
        return;
    }
    capture.SetSubframe(640, 480, 704, 528);
    capture.ExposureTime = 1;
    TAVIExport recorder;
    recorder.Initialize();
    recorder.CaptureThread = &capture;
    recorder.FileFormat = ffSer;
    recorder.BasePath = OutputPath("bench_rec_capture");
    capture.Start();

    std::size_t deepest = 0;
    double writeRate = 0, captureRate = 0;
    for (auto _ : state) {
        FlushFrames();
        if (recorder.StartCapture(640, 480)) {
            state.SkipWithError("cannot open the SER file");
            break;
        }
        recorder.FramesToGo = RecordFrames;
        recorder.FramesWritten = 0;
        capture.Recording = 1;
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::seconds(60);
        while (recorder.OutputState != osIdle && Clock::now() < deadline) {
            deepest = std::max(deepest, QueuedFrameCount());
            if (OldestFrame())
                recorder.ProcessFrame();
            else
                std::this_thread::yield();
        }
        const double seconds = Since(start);
        const std::size_t left = QueuedFrameCount();
        state.SetIterationTime(seconds);
        writeRate = recorder.FramesWritten / seconds;
        // Frames captured meanwhile: those written, plus those still waiting, plus the one that stopped it.
        captureRate = (static_cast<double>(recorder.FramesWritten) + static_cast<double>(left)) / seconds;
        char number[16];
        std::snprintf(number, sizeof number, "%05d", static_cast<int>(LastFileNumber));
        std::remove((recorder.BasePath + "_" + number + ".SER").c_str());
    }
    capture.StopAndWait(3000);
    FlushFrames();
    state.counters["written_fps"] = writeRate;
    state.counters["captured_fps"] = captureRate;
    state.counters["deepest_queue"] = static_cast<double>(deepest);
}
BENCHMARK(BM_RecorderKeepsUpWithFastCamera)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
