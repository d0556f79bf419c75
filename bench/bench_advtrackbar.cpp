// Owner-drawn track bar: full repaints of the default bar, of the exposure slider and of bars with
// ranges far beyond their pixels (the cost follows the width, not the range), and one drag step
// that repaints only the areas it invalidated.
#include "editing/AdvTrackBar.h"

#include "vcl/ExtCtrls.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Opens the backing paint of the control to the benchmark.
struct TBenchBar : TAdvTrackBar {
    explicit TBenchBar(TComponent* owner) : TAdvTrackBar(owner) {}
    void PaintNow() { PaintBacking(); }
};

struct TSetup {
    std::unique_ptr<TPanel> panel = std::make_unique<TPanel>(nullptr);
    TBenchBar* bar;
    TSetup(int width, int max, int steps) {
        panel->SetBounds(0, 0, width + 20, 60);
        panel->SetColor(clBtnFace);
        panel->Repaint();
        bar = new TBenchBar(panel.get());
        bar->SetParent(panel.get());
        bar->SetBounds(10, 10, width, 26);
        bar->SetMax(max);
        bar->GetTickMark()->SetShowImageAtSteps(steps);
        bar->SetPosition(max / 3);
        bar->Repaint();
    }
};

void BM_DefaultBarRepaint(benchmark::State& state) {
    TSetup s(150, 10, 1);
    for (auto _ : state) {
        s.bar->Invalidate();
        s.bar->PaintNow();
    }
}
BENCHMARK(BM_DefaultBarRepaint)->Unit(benchmark::kMicrosecond);

void BM_ExposureSliderRepaint(benchmark::State& state) {
    TSetup s(300, 5000, 500);
    for (auto _ : state) {
        s.bar->Invalidate();
        s.bar->PaintNow();
    }
}
BENCHMARK(BM_ExposureSliderRepaint)->Unit(benchmark::kMicrosecond);

// Ticks at every value of 0 .. Max on a 300-pixel bar.
void BM_LargeRangeRepaint(benchmark::State& state) {
    TSetup s(300, static_cast<int>(state.range(0)), 1);
    for (auto _ : state) {
        s.bar->Invalidate();
        s.bar->PaintNow();
    }
}
BENCHMARK(BM_LargeRangeRepaint)->Arg(10)->Arg(1000000)->Arg(2147483647)->Unit(benchmark::kMicrosecond);

// One step of a drag: the new position and the repaint of what it invalidated.
void BM_DragStep(benchmark::State& state) {
    TSetup s(300, 5000, 500);
    int position = 0;
    for (auto _ : state) {
        position = (position + 37) % 5000;
        s.bar->SetPosition(position);
        s.bar->PaintNow();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace
