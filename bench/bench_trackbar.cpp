// Instrument track bar: repaint cost at the default size (175 x 45), as during a drag.
#include "instruments/VrTrackBar.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A new position and the off-screen picture drawn again (background, ticks, gutter, thumb).
void BM_TrackBarRepaint(benchmark::State& state) {
    TVrTrackBar bar(nullptr);
    int v = 0;
    for (auto _ : state) {
        bar.SetPosition(v = (v + 7) % 101);
        bar.Repaint();
        benchmark::DoNotOptimize(bar.BitmapImage());
    }
}
BENCHMARK(BM_TrackBarRepaint);

// The same with a fine scale: range 0..1000 in steps of 1 (the tick step search runs each time).
void BM_TrackBarRepaintFineScale(benchmark::State& state) {
    TVrTrackBar bar(nullptr);
    bar.SetMaxValue(1000);
    bar.SetFrequency(1);
    int v = 0;
    for (auto _ : state) {
        bar.SetPosition(v = (v + 7) % 1001);
        bar.Repaint();
        benchmark::DoNotOptimize(bar.BitmapImage());
    }
}
BENCHMARK(BM_TrackBarRepaintFineScale);

// A drag step on a shown bar: the mouse message, the repaint and the picture taken through the
// window system.
void BM_TrackBarDragAndGrab(benchmark::State& state) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(200);
    form->SetClientHeight(60);
    auto* bar = new TVrTrackBar(form.get());
    bar->SetParent(form.get());
    form->Show();
    const TRect t = bar->ThumbRect();
    const int y = (t.Top + t.Bottom) / 2;
    bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(t.Left + 1, y));
    int x = 0;
    for (auto _ : state) {
        x = (x + 13) % 170;
        bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        std::unique_ptr<TBitmap> shot(bar->GrabImage());
        benchmark::DoNotOptimize(shot.get());
    }
    bar->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}
BENCHMARK(BM_TrackBarDragAndGrab);

} // namespace
