// The tool windows' per-paint work: the focus aid's update (samples, surface, enlarged patch) at
// its 620-wide layout, the histogram of a full frame and a long line profile.
#include "FocusWindow.h"
#include "Globals.h"
#include "Histogram.h"
#include "Measure.h"
#include "charts/SDL_rchart.h"
#include "instruments/VrCounter.h"
#include "preview.h"
#include "user/User.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int FrameWidth = 2048, FrameHeight = 1536;

// A star on a dark sky in the middle of a full frame.
std::vector<BYTE> StarFrame() {
    std::vector<BYTE> f(static_cast<std::size_t>(FrameWidth) * FrameHeight, 20);
    for (int r = FrameHeight / 2 - 30; r < FrameHeight / 2 + 30; ++r)
        for (int c = FrameWidth / 2 - 30; c < FrameWidth / 2 + 30; ++c) {
            const double dx = c - FrameWidth / 2, dy = r - FrameHeight / 2;
            f[static_cast<std::size_t>(r) * FrameWidth + c] =
                static_cast<BYTE>(20 + 200 * std::exp(-(dx * dx + dy * dy) / 40.0));
        }
    return f;
}

void BM_FocusAidUpdate(benchmark::State& state) {
    std::unique_ptr<TFocusForm> form(CreateForm<TFocusForm>(nullptr));
    form->ApplyScreenLayout(1920, 1080);
    const std::vector<BYTE> frame = StarFrame();
    TBitmap display;
    display.SetPixelFormat(pf24bit);
    display.SetSize(FrameWidth, FrameHeight);
    TPREVIEW preview;
    preview.FocusX = FrameWidth / 2;
    preview.FocusY = FrameHeight / 2;
    int peak = 0;
    for (auto _ : state) {
        form->UpdateFocusAid(preview, frame.data(), FrameWidth, FrameHeight, FrameWidth, FrameHeight,
                             &display, false);
        peak += form->MAX->GetValue();
    }
    benchmark::DoNotOptimize(peak);
}
BENCHMARK(BM_FocusAidUpdate)->Unit(benchmark::kMillisecond);

// The histogram of a full frame: counting alone, and counting with its charts drawn.
void BM_HistogramCount(benchmark::State& state) {
    const std::vector<BYTE> frame = StarFrame();
    THistogramTable table;
    for (auto _ : state) {
        CountMonoHistogram(frame.data(), FrameWidth, FrameHeight, table);
        benchmark::DoNotOptimize(table[20]);
    }
}
BENCHMARK(BM_HistogramCount)->Unit(benchmark::kMillisecond);

void BM_HistogramWithCharts(benchmark::State& state) {
    std::unique_ptr<THistogramForm> form(CreateForm<THistogramForm>(nullptr));
    form->Show();
    const std::vector<BYTE> frame = StarFrame();
    for (auto _ : state) {
        form->UpdateHistogram(frame.data(), FrameWidth, true, FrameHeight);
        benchmark::DoNotOptimize(form->Label1->GetCaption());
    }
}
BENCHMARK(BM_HistogramWithCharts)->Unit(benchmark::kMillisecond);

// A 2000-pixel profile with its chart.
void BM_LineProfile(benchmark::State& state) {
    TRChart chart(nullptr);
    chart.SetBounds(0, 0, 300, 184);
    TBitmap display;
    display.SetPixelFormat(pf24bit);
    display.SetSize(FrameWidth, FrameHeight);
    for (auto _ : state) {
        ProfileRange.Reset();
        LineProfile(&chart, &display, 10, 100, 2010, 1200);
        benchmark::DoNotOptimize(chart.ItemCount());
    }
}
BENCHMARK(BM_LineProfile)->Unit(benchmark::kMillisecond);

// The same profile into the measurement window's chart as it is shown on screen.
void BM_LineProfileShown(benchmark::State& state) {
    std::unique_ptr<TForm8> form(CreateForm<TForm8>(nullptr));
    form->Show();
    for (int i = 0; i < 2000 && form->RChart1->IsBusy(); ++i) {
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TBitmap display;
    display.SetPixelFormat(pf24bit);
    display.SetSize(FrameWidth, FrameHeight);
    for (auto _ : state) {
        ProfileRange.Reset();
        LineProfile(form->RChart1, &display, 10, 100, 2010, 1200);
        benchmark::DoNotOptimize(form->RChart1->ItemCount());
    }
}
BENCHMARK(BM_LineProfileShown)->Unit(benchmark::kMillisecond);

} // namespace
