// Instrument controls: repaint cost of a counter and a seven-segment display at their default sizes,
// and of controls and key sizes far beyond any window, with the memory they keep.
#include "ResidentMemory.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "instruments/VrJoypad.h"
#include "instruments/VrKeyPad.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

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

// A counter, a seven-segment display or a direction indicator of 8000 x 8000 (argument 1: 0) or
// 16,777,215 x 5 (1) in an 800 x 600 form: a new value and the form's picture. retained_MB is
// what the process holds more than before the control was made.
void BM_HugeInstrumentPaint(benchmark::State& state) {
    const long before = ResidentKiB();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(800);
    form->SetClientHeight(600);
    TVrGraphicImageControl* control = nullptr;
    switch (state.range(0)) {
    case 0:
        control = new TVrCounter(form.get());
        break;
    case 1:
        control = new TVrDigitGroup(form.get());
        break;
    default:
        control = new TVrJoypad(form.get());
        break;
    }
    control->SetParent(form.get());
    if (state.range(1) == 0)
        control->SetBounds(0, 0, 8000, 8000);
    else
        control->SetBounds(-CoordinateLimit / 2, 0, CoordinateLimit, 5);
    int v = 0;
    for (auto _ : state) {
        ++v;
        if (auto* counter = dynamic_cast<TVrCounter*>(control)) counter->SetValue(v);
        if (auto* group = dynamic_cast<TVrDigitGroup*>(control)) group->SetValue(v * 0.125);
        if (auto* pad = dynamic_cast<TVrJoypad*>(control)) pad->SetDirections(static_cast<unsigned>(v) & 0xF);
        std::unique_ptr<TBitmap> shot(form->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
    state.counters["retained_MB"] = static_cast<double>(ResidentKiB() - before) / 1024.0;
}
BENCHMARK(BM_HugeInstrumentPaint)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"control", "size"})
    ->Unit(benchmark::kMillisecond);

// A key pad of 120 x 90 whose Look.ButtonWidth (argument 1: 0), Look.ButtonHeight (1) or
// ExtraKey1.Width (2) is 16,777,215 (argument 2: 0) or INT_MAX (1): one repaint and its picture.
void BM_KeyPadHugeKeys(benchmark::State& state) {
    const long before = ResidentKiB();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(320);
    form->SetClientHeight(240);
    auto* pad = new TVrKeyPad(form.get());
    pad->SetParent(form.get());
    pad->SetBounds(4, 4, 120, 90);
    const int value = state.range(1) == 0 ? CoordinateLimit : INT_MAX;
    switch (state.range(0)) {
    case 0:
        pad->GetLook()->SetButtonWidth(value);
        break;
    case 1:
        pad->GetLook()->SetButtonHeight(value);
        break;
    default:
        pad->GetExtraKey1()->SetWidth(value);
        break;
    }
    for (auto _ : state) {
        pad->Invalidate();
        std::unique_ptr<TBitmap> shot(form->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
    state.counters["retained_MB"] = static_cast<double>(ResidentKiB() - before) / 1024.0;
}
BENCHMARK(BM_KeyPadHugeKeys)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"property", "value"})
    ->Unit(benchmark::kMillisecond);

} // namespace
