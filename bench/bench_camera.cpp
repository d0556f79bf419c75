// Benchmarks of the simulated camera: fast-mode full-frame rate and mosaic interpolation against OpenCV.
#include "kernel/Kernel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifdef SKARVEL_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Times the simulated camera library: full exposures through its worker thread and completion
// semaphore, and its mosaic interpolation against OpenCV's bilinear Bayer conversion when OpenCV
// is built in. The library is loaded once and its entry points are bound once. The scene, sensor
// and speed are chosen through environment variables set before each openUSB. Mosaic() captures
// one colour sun frame that every interpolation benchmark shares. A custom reporter keeps each
// run's real time and ends by printing our interpolation time divided by OpenCV's.
constexpr int Width = 2048;
constexpr int Height = 1536;

// The library's entry points; each stays null when the library does not load or the name is not
// exported, and Ready checks all six.
struct TCamera {
    HMODULE Module = nullptr;
    int (*openUSB)(int) = nullptr;
    int (*ProgramCamera)(int, int, int, int, int, int, int, int, int) = nullptr;
    void (*ThreadedExposure)(unsigned char*) = nullptr;
    void (*ExposureSemaphore)(HANDLE) = nullptr;
    void (*debayerImage)(const unsigned char*, unsigned char*, int, int) = nullptr;
    void (*SetBinning)(int) = nullptr;
};

// Casts the looked-up address to the field's own pointer type, so a name that is not found leaves
// the field null.
template <typename F> void Bind(HMODULE module, const char* name, F& entry) {
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
}

// Loaded on the first call and kept for the process; if LoadLibraryA fails, every pointer stays
// null and every benchmark skips.
const TCamera& Cam() {
    static TCamera cam = [] {
        TCamera c;
        c.Module = LoadLibraryA("qhy5tdll.DLL");
        if (!c.Module) return c;
        Bind(c.Module, "openUSB", c.openUSB);
        Bind(c.Module, "ProgramCamera", c.ProgramCamera);
        Bind(c.Module, "ThreadedExposure", c.ThreadedExposure);
        Bind(c.Module, "ExposureSemaphore", c.ExposureSemaphore);
        Bind(c.Module, "debayerImage", c.debayerImage);
        Bind(c.Module, "SetBinning", c.SetBinning);
        return c;
    }();
    return cam;
}

bool Ready(benchmark::State& state) {
    const TCamera& c = Cam();
    if (c.openUSB && c.ProgramCamera && c.ThreadedExposure && c.ExposureSemaphore && c.debayerImage &&
        c.SetBinning)
        return true;
    // Skipping reports the error and returns before any call through a null pointer.
    state.SkipWithError("libqhy5tdll.so not found beside the benchmark");
    return false;
}

// Full frames through the whole exposure path (worker thread, semaphore), no exposure or read-out delay.
void BM_FullFrameFast(benchmark::State& state, const char* scene, const char* sensor) {
    if (!Ready(state)) return;
    setenv("SKARVEL_SIM_SCENE", scene, 1);
    setenv("SKARVEL_SIM_SENSOR", sensor, 1);
    setenv("SKARVEL_SIM_CAMERA", "present", 1);
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    Cam().openUSB(0);
    Cam().SetBinning(1);
    Cam().ProgramCamera(100, 0, 0, Width, Height, 0x0D, 0x0D, 0x0D, 0x0D);
    std::vector<unsigned char> frame(Width * Height);
    HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    Cam().ExposureSemaphore(sem);
    // The semaphore starts at 0 with a maximum of 1, so each wait returns only after the exposure
    // it follows has released it.
    Cam().ThreadedExposure(frame.data()); // builds the scene once, outside the timing
    WaitForSingleObject(sem, 60000);
    for (auto _ : state) {
        Cam().ThreadedExposure(frame.data());
        // On a timeout the loop stops, so the rate counter below counts only finished frames.
        if (WaitForSingleObject(sem, 60000) != WAIT_OBJECT_0) {
            state.SkipWithError("exposure did not finish");
            break;
        }
    }
    CloseHandle(sem);
    // kIsRate divides the iteration count by the elapsed time (wall clock under UseRealTime); for
    // example, 300 frames in 2 s gives 150 frames/s.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_FullFrameFast, stars_mono, "stars", "mono")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FullFrameFast, sun_colour, "sun", "colour")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FullFrameFast, test_mono, "test", "mono")->Unit(benchmark::kMillisecond)->UseRealTime();

// A full-frame colour mosaic of the sun scene, as the program would debayer it.
const std::vector<unsigned char>& Mosaic() {
    // Captured on first use and shared; when openUSB is missing the buffer stays all zeros, but
    // every caller checks Ready first.
    static const std::vector<unsigned char> frame = [] {
        std::vector<unsigned char> f(Width * Height);
        if (!Cam().openUSB) return f;
        setenv("SKARVEL_SIM_SCENE", "sun", 1);
        setenv("SKARVEL_SIM_SENSOR", "colour", 1);
        setenv("SKARVEL_SIM_SPEED", "fast", 1);
        Cam().openUSB(0);
        Cam().SetBinning(1);
        Cam().ProgramCamera(2, 0, 0, Width, Height, 0x0D, 0x0D, 0x0D, 0x0D);
        HANDLE sem = CreateSemaphoreA(nullptr, 0, 1, nullptr);
        Cam().ExposureSemaphore(sem);
        Cam().ThreadedExposure(f.data());
        WaitForSingleObject(sem, 60000);
        CloseHandle(sem);
        return f;
    }();
    return frame;
}

void BM_DebayerImage(benchmark::State& state) {
    if (!Ready(state)) return;
    const std::vector<unsigned char>& mosaic = Mosaic();
    // The interpolation yields one row fewer than the mosaic: 2048 × 1535 × 3 = 9,431,040 bytes.
    std::vector<unsigned char> out(static_cast<std::size_t>(Width) * (Height - 1) * 3);
    for (auto _ : state) {
        Cam().debayerImage(mosaic.data(), out.data(), Width, Height - 1);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts input bytes, 2048 × 1536 = 3,145,728 per iteration, the same figure as the OpenCV
    // runs, so the byte rates compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mosaic.size()));
}
BENCHMARK(BM_DebayerImage)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef SKARVEL_HAVE_OPENCV
// The OpenCV Bayer code whose layout matches ours (rows in memory: G R G R ..., then B G B G ...),
// found by converting a mosaic of one known colour.
int MatchingBayerCode() {
    const int codes[] = {cv::COLOR_BayerBG2BGR, cv::COLOR_BayerGB2BGR, cv::COLOR_BayerRG2BGR,
                         cv::COLOR_BayerGR2BGR};
    // Even rows alternate 100, 200 (G, R) and odd rows 50, 100 (B, G). Only the code whose layout
    // matches gives exactly B 50, G 100, R 200 at the inner pixel (4, 4).
    cv::Mat mosaic(8, 8, CV_8UC1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            mosaic.at<unsigned char>(r, c) = (r & 1) == 0 ? ((c & 1) ? 200 : 100) : ((c & 1) ? 100 : 50);
    for (int code : codes) {
        cv::Mat bgr;
        cv::cvtColor(mosaic, bgr, code);
        const cv::Vec3b p = bgr.at<cv::Vec3b>(4, 4);
        if (p[0] == 50 && p[1] == 100 && p[2] == 200) return code;
    }
    // -1 when no code matches; the caller then skips.
    return -1;
}

void BM_OpenCvBayerBilinear(benchmark::State& state) {
    if (!Ready(state)) return;
    const int code = MatchingBayerCode();
    if (code < 0) {
        state.SkipWithError("no OpenCV Bayer code matches the mosaic");
        return;
    }
    const std::vector<unsigned char>& mosaic = Mosaic();
    // Wraps the shared mosaic without copying it; cvtColor only reads src. Unlike ours, the output
    // here keeps all 1536 rows.
    const cv::Mat src(Height, Width, CV_8UC1, const_cast<unsigned char*>(mosaic.data()));
    cv::Mat bgr(Height, Width, CV_8UC3);
    for (auto _ : state) {
        cv::cvtColor(src, bgr, code);
        benchmark::DoNotOptimize(bgr.data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(mosaic.size()));
}
BENCHMARK(BM_OpenCvBayerBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same on one thread, as debayerImage runs.
void BM_OpenCvBayerBilinearOneThread(benchmark::State& state) {
    const int threads = cv::getNumThreads();
    // The previous thread count is restored afterwards, so later benchmarks keep OpenCV's default.
    cv::setNumThreads(1);
    BM_OpenCvBayerBilinear(state);
    cv::setNumThreads(threads);
}
BENCHMARK(BM_OpenCvBayerBilinearOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Console output plus the ratio of our interpolation's time to OpenCV's.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // UseRealTime adds the "/real_time" suffix to the names. A ratio above 1 means ours is
        // slower; for example, 12 ms against 4 ms prints 3.00.
        const auto ours = FTimes.find("BM_DebayerImage/real_time");
        const auto theirs = FTimes.find("BM_OpenCvBayerBilinear/real_time");
        const auto single = FTimes.find("BM_OpenCvBayerBilinearOneThread/real_time");
        if (ours == FTimes.end()) return;
        if (theirs != FTimes.end() && theirs->second > 0)
            std::printf("debayerImage time / OpenCV bilinear time: %.2f\n", ours->second / theirs->second);
        if (single != FTimes.end() && single->second > 0)
            std::printf("debayerImage time / OpenCV bilinear time on one thread: %.2f\n",
                        ours->second / single->second);
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Passing the reporter here is what makes its Finalize print the ratios after the console
    // table.
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
