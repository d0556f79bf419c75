// A recording through the main window's own path with the fast simulated camera: the capture thread,
// the new-frame step, the record step and the writer, all driven by the window's messages. Frames
// written per second against the smaller of the camera's own rate and the rate at which the disk
// takes raw frames of the same size, for SER and AVI at full frame and at 640 × 480; the peak
// resident memory of the process while it records. SKARVEL_FRAME_BUDGET_MB lowers the frames' memory
// budget as it does for the program: the budget holds the capture back, it never ends the recording.
#include "DiskWriteSupport.h"
#include "MemoryCapture.h"
#include "LiveBenchSupport.h"
#include "instruments/VrCounter.h"
#include "instruments/VrEdit.h"
#include "office/AdvGlassButton.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using namespace live_bench;

// Output folder: $SKARVEL_BENCH_DIR, else the temporary folder.
std::string OutputFolder() {
    const char* folder = std::getenv("SKARVEL_BENCH_DIR");
    std::string path =
        std::string(folder && *folder ? folder : "/tmp") + "/bench_window_rec-" + std::to_string(getpid());
    std::filesystem::create_directories(path);
    return path;
}

std::uint64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

struct TRecordResult {
    double WrittenRate = 0;
    double Seconds = 0;
    std::uint64_t PeakResident = 0;
    // The recording, which runs until stopped, ended by itself.
    bool EndedEarly = false;
};

// Records until stopped for MeasureMs (or until the recording ends itself) through the window.
TRecordResult RecordThroughWindow(int width, int height, int format, const std::string& folder) {
    TForm1* form = OpenLiveWindow([](TForm1* window) {
        window->SetCaptureDefaults();
        window->WireRecorderAndPreview();
    });
    form->Sub = TSubframeRect{0, 0, width, height};
    StartLiveCapture(width, height);

    // A second of live view, then the capture button with the count 0 (until stopped).
    const std::uint64_t begin = GetTickCount64();
    while (GetTickCount64() - begin < 1000)
        Application->ProcessMessages();
    CaptureDir = folder;
    form->BaseName = "bench";
    form->ChooseOutputType(format, format == ffSer ? "SER" : "AVI");
    form->expos->SetValue(0);
    form->expo->SetText("0");
    form->butCapture->SetDown(true);
    form->butCaptureClick(nullptr);

    TRecordResult result;
    const std::uint64_t start = GetTickCount64();
    std::uint64_t end = start;
    std::uint64_t sampled = 0;
    while (GetTickCount64() - start < MeasureMs) {
        Application->ProcessMessages();
        end = GetTickCount64();
        // Every 10 ms: reading the figure costs the user-interface thread, which also writes the frames.
        if (end - sampled >= 10) {
            result.PeakResident = std::max(result.PeakResident, ResidentBytes());
            sampled = end;
        }
        if (ExportThread->OutputState == osIdle) {
            result.EndedEarly = true;
            break;
        }
    }
    const int written = ExportThread->FramesWritten;
    if (ExportThread->OutputState != osIdle) {
        form->butCapture->SetDown(false);
        form->butCaptureClick(nullptr);
        while (ExportThread->OutputState != osIdle && GetTickCount64() - end < 5000)
            Application->ProcessMessages();
    }
    result.Seconds = static_cast<double>(std::max<std::uint64_t>(end - start, 1)) / 1000.0;
    result.WrittenRate = written / result.Seconds;

    CloseLiveWindow(form);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    return result;
}

void WindowRecording(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int format = static_cast<int>(state.range(2));
    ApplyFrameBudgetOverride();
    const std::string folder = OutputFolder();
    const std::size_t frameBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (format == ffSer ? 1 : 3);
    double camera = 0, disk = 0;
    TRecordResult recorded;
    for (auto _ : state) {
        camera = CameraRate(width, height);
        // The disk for as long as the recording wrote, into the same folder. Both start from the same page cache, a 2 GiB file written, synced and
        // removed just before each.
        disk_bench::WarmPageCache(folder, frameBytes);
        recorded = RecordThroughWindow(width, height, format, folder);
        disk_bench::WarmPageCache(folder, frameBytes);
        disk =
            disk_bench::WriteBlocks(folder + "/raw.bin", frameBytes,
                                    std::chrono::milliseconds(static_cast<int>(recorded.Seconds * 1000.0)));
    }
    std::filesystem::remove_all(folder);
    const double bound = std::min(camera, disk);
    state.counters["camera_fps"] = camera;
    state.counters["disk_fps"] = disk;
    state.counters["written_fps"] = recorded.WrittenRate;
    state.counters["seconds"] = recorded.Seconds;
    state.counters["ended_early"] = recorded.EndedEarly ? 1 : 0;
    state.counters["budget_MB"] = static_cast<double>(FrameBudgetCap.load() >> 20);
    state.counters["peak_rss_MB"] = static_cast<double>(recorded.PeakResident) / 1048576.0;
    state.counters["ratio"] = bound > 0 ? recorded.WrittenRate / bound : 0;
}

// Arguments: width, height, output type (1 AVI, 3 SER).
BENCHMARK(WindowRecording)
    ->Args({2048, 1536, ffSer})
    ->Args({640, 480, ffSer})
    ->Args({2048, 1536, ffAvi})
    ->Args({640, 480, ffAvi})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return live_bench::RunLiveBenchmarks(argc, argv, "bench_window_rec-run", "stars", true);
}
