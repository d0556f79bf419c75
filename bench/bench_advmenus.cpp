// Styled popup menu: measuring and painting the five items of the exposure-range menu onto a
// bitmap, a whole open-paint-close cycle of its menu window, and one of an 8,000-character caption
// with a shortcut (the target: under 200 ms).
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

// Open and close a menu of one item whose caption is 8,000 characters with a shortcut beside it,
// so the caption ends in an ellipsis. Argument: the styler's text rendering (0 plain, 2 smoothed).
void BM_OpenLongCaptionWithShortcut(benchmark::State& state) {
    TAdvPopupMenu menu(nullptr);
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(AnsiString(8000, 'W'));
    item->SetShortCut(ShortCut('E', TShiftState() << ssCtrl));
    menu.GetItems()->Add(item);
    menu.GetCurrentMenuStyler()->SetTextRendering(static_cast<int>(state.range(0)));
    SetMenuWindowHook([](HWND w) { SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    for (auto _ : state)
        menu.Popup(100, 100);
    SetMenuWindowHook(nullptr);
}
BENCHMARK(BM_OpenLongCaptionWithShortcut)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
