// Styled popup menu: measuring and painting the five items of the exposure-range menu onto a
// bitmap, and a whole open-paint-close cycle of its menu window.
#include "editing/AdvMenus.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct TBench {
    std::unique_ptr<TAdvPopupMenu> menu = std::make_unique<TAdvPopupMenu>(nullptr);
    TBitmap surface;
    TBench() {
        for (const char* caption : {"100ms", "500ms", "1000ms", "2500ms", "5000ms"}) {
            auto* item = new TMenuItem(nullptr);
            item->SetCaption(caption);
            menu->GetItems()->Add(item);
        }
        menu->GetItems()->GetItem(1)->SetChecked(true);
        surface.SetSize(160, 140);
    }
};

// Measure every item, then paint each (the second one selected) as the menu window does.
void BM_MeasureAndPaintFiveItems(benchmark::State& state) {
    TBench b;
    TCanvas* canvas = b.surface.GetCanvas();
    for (auto _ : state) {
        int top = 3;
        for (int i = 0; i < 5; ++i) {
            TMenuItem* item = b.menu->GetItems()->GetItem(i);
            TSize size = MenuItemMeasurePreset();
            int w = size.cx, h = size.cy;
            item->MeasureItem(canvas, w, h);
            TOwnerDrawState st = 0;
            if (i == 1) st |= (1u << odSelected) | (1u << odChecked);
            item->AdvancedDrawItem(canvas, TRect(3, top, 3 + w, top + h), st, false);
            top += h;
        }
        benchmark::DoNotOptimize(canvas->GetPixel(10, 10));
    }
}
BENCHMARK(BM_MeasureAndPaintFiveItems)->Unit(benchmark::kMicrosecond);

// Open the menu window (layout, paint, window set-up) and close it with Escape.
void BM_OpenPaintClose(benchmark::State& state) {
    TBench b;
    SetMenuWindowHook([](HWND w) { SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    for (auto _ : state)
        b.menu->Popup(100, 100);
    SetMenuWindowHook(nullptr);
}
BENCHMARK(BM_OpenPaintClose)->Unit(benchmark::kMicrosecond);

} // namespace
