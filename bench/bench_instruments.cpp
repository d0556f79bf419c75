// Instrument controls: repaint cost of a counter and a seven-segment display at their default sizes.
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TForm> MakeForm() {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    return form;
}

// Rebuilding the off-screen image after a new value (what every value change costs).
void BM_CounterImage(benchmark::State& state) {
    TVrCounter counter(nullptr);
    int v = 0;
    for (auto _ : state) {
        counter.SetValue(++v);
        benchmark::DoNotOptimize(counter.GetImage());
    }
}
BENCHMARK(BM_CounterImage);

void BM_DigitGroupImage(benchmark::State& state) {
    TVrDigitGroup group(nullptr);
    double v = 0;
    for (auto _ : state) {
        group.SetValue(v += 0.125);
        benchmark::DoNotOptimize(group.GetImage());
    }
}
BENCHMARK(BM_DigitGroupImage);

// A display whose colours change with every value (as the focus window's peak read-out does):
// every digit picture is drawn again.
void BM_DigitGroupImageNewColours(benchmark::State& state) {
    TVrDigitGroup group(nullptr);
    double v = 0;
    int red = 0;
    for (auto _ : state) {
        group.GetPalette()->SetHigh(static_cast<TColor>(++red & 0xFF));
        group.SetValue(v += 0.125);
        benchmark::DoNotOptimize(group.GetImage());
    }
}
BENCHMARK(BM_DigitGroupImageNewColours);

// A new value and the shown control's picture taken through the window system (paint event,
// copy of the image, and the grab's own conversion).
void BM_CounterPaintAndGrab(benchmark::State& state) {
    auto form = MakeForm();
    auto* counter = new TVrCounter(form.get());
    counter->SetParent(form.get());
    form->Show();
    int v = 0;
    for (auto _ : state) {
        counter->SetValue(++v);
        std::unique_ptr<TBitmap> shot(counter->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
}
BENCHMARK(BM_CounterPaintAndGrab);

void BM_DigitGroupPaintAndGrab(benchmark::State& state) {
    auto form = MakeForm();
    auto* group = new TVrDigitGroup(form.get());
    group->SetParent(form.get());
    form->Show();
    double v = 0;
    for (auto _ : state) {
        group->SetValue(v += 0.125);
        std::unique_ptr<TBitmap> shot(group->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
}
BENCHMARK(BM_DigitGroupPaintAndGrab);

} // namespace
