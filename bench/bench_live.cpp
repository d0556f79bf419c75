// The whole live path of the program with the fast simulated camera: frames per second that the
// capture thread delivers while the main window converts and paints them, against the rate at
// which the camera alone delivers frames of the same size.
#include "AVIExport.h"
#include "CMOSDLL.h"
#include "Globals.h"
#include "Main.h"
#include "MemoryCapture.h"
#include "VideoCapture.h"
#include "kernel/Kernel.h"
#include "preview.h"
#include "vcl/FormReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::uint64_t MeasureMs = 3000;

// The frame number the test scene writes into the first four bytes of every frame.
std::uint32_t FrameNumber(const ImageLst* frame) {
    std::uint32_t n = 0;
    std::memcpy(&n, frame->Data, sizeof n);
    return n;
}

// Frames per second of the camera alone: one exposure after another into one buffer.
double CameraRate(int width, int height) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(width) * height);
    ProgramCameraChecked(0, 0, 1536 - height, width, height, 10, 10, 10, 10);
    SetBinning(1);
    const std::uint64_t start = GetTickCount64();
    int frames = 0;
    while (GetTickCount64() - start < MeasureMs) {
        HANDLE done = CreateSemaphoreA(nullptr, 0, 1, nullptr);
        ExposureSemaphoreChecked(done);
        ThreadedExposureChecked(buffer.data());
        WaitForSingleObject(done, 5000);
        CloseHandle(done);
        ++frames;
    }
    return frames * 1000.0 / static_cast<double>(GetTickCount64() - start);
}

// Frames per second the capture thread delivers into the running main window.
double ProgramRate(int width, int height) {
    CaptureThread = new TVideoCapture();
    PreviewThread = new TPREVIEW();
    PreviewThread->Initialize();
    ExportThread = new TAVIExport();
    ExportThread->Initialize();
    auto* form = new TForm1(Application);
    form->OnCreate = nullptr;
    ReadFormResourceOf(form);
    auto* display = new TBitmap();
    display->SetPixelFormat(pf24bit);
    display->SetSize(2048, 1536);
    form->Image1->GetPicture()->SetGraphic(display);
    delete display;
    PreviewThread->Image = form->Image1;
    PreviewThread->ScrollBox = form->ScrollBox1;
    PreviewThread->StatusBar = form->StatusBar;
    CreateFrameSemaphores(2048, 1536);
    // Messages posted to the window of the previous run went with it: no paint and no new-frame
    // notice is pending for this one.
    PreviewPending = -1;
    TakeNewFrames();
    MainWindowHandle = form->GetHandle();
    form->Show();
    CaptureThread->SetSubframe(width, height, 0, 1536 - height);
    CaptureThread->ExposureTime = 0;
    CaptureThread->Start();

    // Skip the first second (start-up), then count the camera's frame numbers over MeasureMs. The
    // queue is read before each turn of the message loop, whose new-frame step empties it.
    std::uint32_t first = 0, last = 0;
    std::uint64_t firstTick = 0, lastTick = 0;
    const std::uint64_t begin = GetTickCount64();
    while (GetTickCount64() - begin < MeasureMs + 1000) {
        if (const ImageLst* newest = NewestFrame(); newest && newest->Width == width) {
            const std::uint64_t now = GetTickCount64();
            if (!firstTick && now - begin >= 1000) {
                firstTick = now;
                first = FrameNumber(newest);
            }
            if (firstTick) {
                lastTick = now;
                last = FrameNumber(newest);
            }
        }
        Application->ProcessMessages();
    }
    const double rate =
        lastTick > firstTick ? (last - first) * 1000.0 / static_cast<double>(lastTick - firstTick) : 0;
    CaptureThread->StopAndWait(3000);
    FlushFrames();
    delete form;
    delete CaptureThread;
    delete PreviewThread;
    delete ExportThread;
    CaptureThread = nullptr;
    PreviewThread = nullptr;
    ExportThread = nullptr;
    return rate;
}

void LivePath(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    double camera = 0, program = 0;
    for (auto _ : state) {
        camera = CameraRate(width, height);
        program = ProgramRate(width, height);
    }
    state.counters["camera_fps"] = camera;
    state.counters["program_fps"] = program;
    state.counters["ratio"] = camera > 0 ? program / camera : 0;
}

BENCHMARK(LivePath)->Args({2048, 1536})->Args({640, 480})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A runtime folder of its own, so a program running beside it is no second instance.
    char runtime[] = "/tmp/bench_live-XXXXXX";
    if (!mkdtemp(runtime)) return 1;
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    setenv("SKARVEL_SIM_SCENE", "test", 1);
    Application->Initialize();
    if (!LoadCameraDll("qhy5tdll.DLL")) return 1;
    StaticCallChecked();
    if (OpenUSBChecked() != 1) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(runtime);
    return 0;
}
