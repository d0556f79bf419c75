// Layered chart: the histogram window's 256-bar chart (ShowItems and a full paint with two axes)
// and the measurement window's brightness profile.
#include "charts/SDL_rchart.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// A shown form with one chart of the given size, its window existing (no longer busy).
struct ShownChart {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TRChart* chart = new TRChart(form.get());
    ShownChart(int w, int h) {
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(w + 10);
        form->SetClientHeight(h + 10);
        chart->SetParent(form.get());
        chart->SetBounds(5, 5, w, h);
        form->Show();
        for (int i = 0; i < 2000 && chart->IsBusy(); ++i) {
            ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

void FillHistogram(TRChart* c, int shift) {
    c->ClearItems();
    c->SetDataColor(clRed);
    for (int level = 0; level < 256; ++level) {
        c->MoveTo(level, 0);
        c->LineTo(level, 1000 * std::exp(-(level - 100 - shift) * (level - 100 - shift) / 800.0));
    }
}

void BM_HistogramShowItems(benchmark::State& state) {
    ShownChart s(285, 200);
    s.chart->SetRange(1, -1, 0, 258, 1100);
    int shift = 0;
    for (auto _ : state) {
        FillHistogram(s.chart, shift = (shift + 1) % 50);
        s.chart->ShowItems();
    }
}
BENCHMARK(BM_HistogramShowItems)->Unit(benchmark::kMillisecond);

void BM_HistogramFullPaint(benchmark::State& state) {
    ShownChart s(285, 200);
    FillHistogram(s.chart, 0);
    double top = 1100;
    for (auto _ : state) {
        top = top > 1500 ? 1100 : top + 1;
        s.chart->SetRange(1, -1, 0, 258, top); // repaints frame, both axes and the bars
    }
}
BENCHMARK(BM_HistogramFullPaint)->Unit(benchmark::kMillisecond);

void BM_Profile3000ShowItems(benchmark::State& state) {
    ShownChart s(400, 200);
    s.chart->SetRange(1, 0, 0, 3000, 255);
    int phase = 0;
    for (auto _ : state) {
        s.chart->ClearItems();
        s.chart->SetDataColor(clBlue);
        s.chart->MoveTo(0, 128);
        ++phase;
        for (int i = 1; i < 3000; ++i)
            s.chart->LineTo(i, 128 + 100 * std::sin((i + phase) / 40.0));
        s.chart->ShowItems();
    }
}
BENCHMARK(BM_Profile3000ShowItems)->Unit(benchmark::kMillisecond);

} // namespace
