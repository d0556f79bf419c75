// Chart controls: the 3-D plot's paint and grid fill at the focus aid's size and far beyond any
// window, and a colour bar's gradient at the main window's size.
#include "ResidentMemory.h"
#include "charts/SDL_gradfl.h"
#include "charts/SDL_plot3d.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A star-like 41 x 41 patch on a 0..255 scale, as the focus aid fills it.
void FillStar(TMatrix* grid, double peak) {
    for (int c = 1; c <= 41; ++c)
        for (int r = 1; r <= 41; ++r) {
            const double dx = c - 21, dy = r - 21;
            grid->SetElem(c, r, 20 + peak * std::exp(-(dx * dx + dy * dy) / 18.0));
        }
}

// One whole paint of a 650 x 500 plot over 41 x 41 cells (each setter of the plot costs this).
void BM_Plot3DPaint(benchmark::State& state) {
    TPlot3D plot(nullptr);
    plot.GetGridMatrix()->Resize(41, 41);
    FillStar(plot.GetGridMatrix(), 200);
    plot.SetRangeZLow(0);
    plot.SetRangeZHigh(255);
    plot.SetColorScaleHigh(255);
    double angle = 15;
    for (auto _ : state) {
        angle = angle >= 359 ? 0 : angle + 1;
        plot.SetViewAngleZ(angle);
        benchmark::DoNotOptimize(plot.GetImage());
    }
}
BENCHMARK(BM_Plot3DPaint)->Unit(benchmark::kMillisecond);

// Storing a new frame's 1681 values, each running the grid update.
void BM_Plot3DFillGrid(benchmark::State& state) {
    TPlot3D plot(nullptr);
    plot.GetGridMatrix()->Resize(41, 41);
    double peak = 100;
    for (auto _ : state) {
        peak = peak > 250 ? 100 : peak + 1;
        FillStar(plot.GetGridMatrix(), peak);
    }
}
BENCHMARK(BM_Plot3DFillGrid)->Unit(benchmark::kMicrosecond);

// A plot of 8000 x 8000 (argument 0) or 16,777,215 x 5 (1) in an 800 x 600 form: a turn and the
// form's picture. retained_MB is what the process holds more than before the plot was made.
void BM_Plot3DHuge(benchmark::State& state) {
    const long before = ResidentKiB();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    auto* plot = new TPlot3D(form.get());
    plot->SetParent(form.get());
    plot->GetGridMatrix()->Resize(41, 41);
    FillStar(plot->GetGridMatrix(), 200);
    if (state.range(0) == 0)
        plot->SetBounds(0, 0, 8000, 8000);
    else
        plot->SetBounds(-CoordinateLimit / 2, 0, CoordinateLimit, 5);
    plot->SetCentX(400);
    plot->SetCentY(300);
    double angle = 15;
    for (auto _ : state) {
        angle = angle >= 359 ? 0 : angle + 1;
        plot->SetViewAngleZ(angle);
        std::unique_ptr<TBitmap> shot(form->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
    state.counters["retained_MB"] = static_cast<double>(ResidentKiB() - before) / 1024.0;
}
BENCHMARK(BM_Plot3DHuge)->Arg(0)->Arg(1)->ArgName("size")->Unit(benchmark::kMillisecond);

// The picture of one 20 x 442 colour bar of 255 bands.
void BM_GradFillBar(benchmark::State& state) {
    TGradFill fill(nullptr);
    fill.SetBounds(0, 0, 20, 442);
    fill.SetColorFirst(clRed);
    fill.SetColorLast(0x000020);
    fill.SetNrColors(255);
    TBitmap bmp;
    bmp.SetSize(20, 442);
    for (auto _ : state) {
        fill.DrawGradient(bmp.GetCanvas(), 20, 442);
        benchmark::DoNotOptimize(bmp.ScanLine(0));
    }
}
BENCHMARK(BM_GradFillBar)->Unit(benchmark::kMicrosecond);

} // namespace
