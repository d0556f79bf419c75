// The main window: a full repaint of the form at 800 x 570, and one slider step through its handler
// (exposure, gain, sub-frame width) with the camera library unbound, so no camera call is timed.
#include "app/main_window_support.h"
#include "editing/AdvTrackBar.h"
#include "vcl/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The form read from its description with the start-up steps that need no camera, shown offscreen.
struct TMainSetup {
    TMainSetup() {
        const std::string folder = "/tmp/skarvel-bench-main-" + std::to_string(::getpid());
        setenv("SKARVEL_REGISTRY_DIR", folder.c_str(), 1);
        window.Wire();
        form = window.Form;
        form->ReadSettings();
        form->SetResolution();
        form->SetBounds(0, 0, 800, 570);
        form->Show();
        Application->ProcessMessages();
    }
    TMainWindowObjects window;
    TForm1* form = nullptr;
};

void BM_FullRepaint(benchmark::State& state) {
    TMainSetup s;
    auto canvas = std::make_unique<TBitmap>();
    canvas->SetPixelFormat(pf24bit);
    canvas->SetSize(s.form->GetClientWidth(), s.form->GetClientHeight());
    for (auto _ : state) {
        s.form->Invalidate();
        s.form->PaintTo(canvas->GetCanvas(), 0, 0);
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// One step of a slider: its position, the handler it fires and the read-outs it updates.
void SliderStep(benchmark::State& state, TAdvTrackBar* TForm1::*slider, int low, int high) {
    TMainSetup s;
    TAdvTrackBar* bar = s.form->*slider;
    int position = low;
    for (auto _ : state) {
        position = position >= high ? low : position + 1;
        bar->SetPosition(position);
    }
}
void BM_ExposureStep(benchmark::State& state) {
    SliderStep(state, &TForm1::_expot, 1, 5000);
}
void BM_GainStep(benchmark::State& state) {
    SliderStep(state, &TForm1::Gain, 0, 100);
}
void BM_WidthStep(benchmark::State& state) {
    SliderStep(state, &TForm1::__width, 1, 512);
}
BENCHMARK(BM_ExposureStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GainStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidthStep)->Unit(benchmark::kMicrosecond);

} // namespace
