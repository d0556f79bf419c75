// Layered chart: the histogram window's 256-bar chart (ShowItems and a full paint with two axes),
// the measurement window's brightness profile (also zoomed far in), date/time axes over any range,
// several settings in one update, and a paint of 1,000,000 points (the target: under 0.5 s).
#include "charts/SDL_rchart.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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

// The 3000-point profile with its Y range narrowed round the middle by the factor (1: unzoomed);
// a negative factor narrows it at the profile's lowest value, so that every point lies above it.
void BM_Profile3000Zoomed(benchmark::State& state) {
    ShownChart s(400, 200);
    const double zoom = static_cast<double>(state.range(0));
    if (zoom > 0)
        s.chart->SetRange(1, 0, 128 - 128 / zoom, 3000, 128 + 128 / zoom);
    else
        s.chart->SetRange(1, 0, 28 - 255 / -zoom, 3000, 28);
    s.chart->ClearItems();
    s.chart->SetDataColor(clBlue);
    s.chart->MoveTo(0, 128);
    for (int i = 1; i < 3000; ++i)
        s.chart->LineTo(i, 128 + 100 * std::sin(i / 40.0));
    for (auto _ : state)
        s.chart->ShowItems();
}
BENCHMARK(BM_Profile3000Zoomed)->Arg(1)->Arg(100)->Arg(1000)->Arg(-100)->Unit(benchmark::kMillisecond);

// A full paint of a chart whose X axis is a date/time axis, over ranges of every kind: ordinary,
// very wide and very narrow, reversed, at and beyond the calendar's limits, and ends that are not
// numbers (refused: the previous range stays).
void BM_DateTimeAxisPaint(benchmark::State& state) {
    ShownChart s(400, 200);
    s.chart->GetScaleX(1)->SetLabelType(ftDateTime);
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Range {
        double low, high;
    };
    const Range ranges[] = {
        {45000, 45000.5},   {45000, 45030},     {45000, 46000},
        {-693593, 3000000}, {0, 1e-9},          {45000, 45000 + 2.0 / 86400},
        {45000, 44000},     {-1e300, 1e300},    {nan, 45000},
        {45000, inf},       {-693593, -693592}, {2999999.5, 3000000},
        {1e-300, 2e-300},   {-5e6, 5e6},
    };
    const Range& r = ranges[static_cast<std::size_t>(state.range(0))];
    s.chart->SetRange(1, 45000, 0, 45001, 1); // what a refused range leaves in place
    for (auto _ : state)
        s.chart->SetRange(1, r.low, 0, r.high, 1); // one full paint

    char label[64];
    std::snprintf(label, sizeof label, "%.9g .. %.9g", r.low, r.high);
    state.SetLabel(label);
}
BENCHMARK(BM_DateTimeAxisPaint)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

// The measurement window's update as its chart is driven: new items, the four range ends and the
// items shown; held in one update (1) or painting at every setter (0).
void BM_MeasureUpdate(benchmark::State& state) {
    ShownChart s(300, 184);
    s.chart->SetMarginLeft(36);
    s.chart->SetMarginRight(8);
    s.chart->SetMarginTop(8);
    s.chart->SetMarginBottom(20);
    const bool held = state.range(0) != 0;
    int phase = 0;
    for (auto _ : state) {
        ++phase;
        if (held) s.chart->BeginUpdate();
        s.chart->ClearItems();
        s.chart->SetDataColor(clRed);
        s.chart->MoveTo(1, 128);
        for (int i = 1; i < 2000; ++i)
            s.chart->LineTo(i, 128 + 100 * std::sin((i + phase) / 40.0));
        s.chart->GetScaleX(1)->SetRangeLow(0);
        s.chart->GetScaleX(1)->SetRangeHigh(2000 + phase % 2);
        s.chart->GetScaleY(1)->SetRangeLow(20 + phase % 3);
        s.chart->GetScaleY(1)->SetRangeHigh(240);
        s.chart->ShowItems();
        if (held) s.chart->EndUpdate();
    }
}
BENCHMARK(BM_MeasureUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full paint of a 600 x 400 chart holding a noisy signal of that many points; with the second
// argument 1 the chart grows to 1200 x 800 or shrinks back before each paint (its pictures are
// made anew).
void BM_ManyPointsPaint(benchmark::State& state) {
    ShownChart s(1200, 800);
    s.chart->SetBounds(5, 5, 600, 400);
    const int count = static_cast<int>(state.range(0));
    const bool resize = state.range(1) != 0;
    s.chart->SetRange(1, 0, -1.5, count, 1.5);
    s.chart->BeginUpdate();
    s.chart->ClearItems();
    s.chart->SetDataColor(clBlue);
    s.chart->MoveTo(0, 0);
    unsigned noise = 12345;
    for (int i = 1; i < count; ++i) {
        noise = noise * 1103515245u + 12345u;
        s.chart->LineTo(i, std::sin(i * 6e-5) * 0.5 + ((noise >> 16) % 1000) / 1000.0 - 0.5);
    }
    s.chart->EndUpdate();
    int step = 0;
    for (auto _ : state) {
        if (resize) {
            ++step;
            s.chart->SetBounds(5, 5, 600 << step % 2, 400 << step % 2); // repaints
        } else {
            s.chart->Repaint();
        }
    }
}
BENCHMARK(BM_ManyPointsPaint)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

} // namespace
