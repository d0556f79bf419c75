// Chart controls: the 3-D plot's paint and grid fill at the focus aid's size, and a colour bar's
// gradient at the main window's size.
#include "charts/SDL_gradfl.h"
#include "charts/SDL_plot3d.h"

#include <benchmark/benchmark.h>

#include <cmath>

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
