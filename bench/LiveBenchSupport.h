// Shared set-up of the benchmarks that run the main window with the fast simulated camera: the
// camera's own rate, opening and closing the window with its threads, and a main() with a private
// runtime folder.
#pragma once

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
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace live_bench {

inline constexpr std::uint64_t MeasureMs = 3000;

// Frames per second of the camera alone: one exposure after another into one buffer.
inline double CameraRate(int width, int height) {
    std::vector<unsigned char> buffer(static_cast<std::size_t>(width) * height);
    SetBinning(1);
    ProgramCameraChecked(0, 0, 1536 - height, width, height, 10, 10, 10, 10);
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

// Creates the capture, preview and export threads and a shown main window with a full-frame display;
// wire connects the window to the threads.
inline TForm1* OpenLiveWindow(void (*wire)(TForm1*)) {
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
    wire(form);
    CreateFrameSemaphores(2048, 1536);
    // Messages posted to the window of the previous run went with it: no paint, no record step and
    // no new-frame notice is pending for this one.
    PreviewPending = -1;
    RecordStepPending = false;
    TakeNewFrames();
    MainWindowHandle = form->GetHandle();
    form->Show();
    return form;
}

// Starts the capture thread on the bottom-left width × height of the sensor, without exposure time.
inline void StartLiveCapture(int width, int height) {
    CaptureThread->SetSubframe(width, height, 0, 1536 - height);
    CaptureThread->ExposureTime = 0;
    CaptureThread->Start();
}

// Stops the capture thread and deletes the window and the threads.
inline void CloseLiveWindow(TForm1* form) {
    CaptureThread->StopAndWait(3000);
    FlushFrames();
    delete form;
    delete CaptureThread;
    delete PreviewThread;
    delete ExportThread;
    CaptureThread = nullptr;
    PreviewThread = nullptr;
    ExportThread = nullptr;
}

// The body of main(): a runtime folder of its own (so a program running beside it is no second
// instance), the fast simulated camera with the given scene, then the benchmarks.
inline int RunLiveBenchmarks(int argc, char** argv, const std::string& runtimePrefix, const char* scene,
                             bool autoAnswer = false) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = "/tmp/" + runtimePrefix + "-XXXXXX";
    std::vector<char> runtime(pattern.begin(), pattern.end());
    runtime.push_back('\0');
    if (!mkdtemp(runtime.data())) return 1;
    setenv("XDG_RUNTIME_DIR", runtime.data(), 1);
    setenv("SKARVEL_SIM_SPEED", "fast", 1);
    setenv("SKARVEL_SIM_SCENE", scene, 1);
    if (autoAnswer) setenv("SKARVEL_AUTO_ANSWER", "1", 1);
    Application->Initialize();
    if (!LoadCameraDll("qhy5tdll.DLL")) return 1;
    StaticCallChecked();
    if (OpenUSBChecked() != 1) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(runtime.data());
    return 0;
}

} // namespace live_bench
