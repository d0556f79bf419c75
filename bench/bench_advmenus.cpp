// Styled popup menu: measuring and painting the five items of the exposure-range menu onto a
// bitmap, a whole open-paint-close cycle of its menu window, one of an 8,000-character caption
// with a shortcut (the target: under 200 ms), and filling and freeing a menu of many items (the
// target: 10,000 items in under 1 s).
#include "editing/AdvMenus.h"
#include "testing/MenuTesting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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
    MenuTesting::SetMenuWindowHook([](HWND w) { SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    for (auto _ : state)
        b.menu->Popup(100, 100);
    MenuTesting::SetMenuWindowHook(nullptr);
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
    MenuTesting::SetMenuWindowHook([](HWND w) { SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    for (auto _ : state)
        menu.Popup(100, 100);
    MenuTesting::SetMenuWindowHook(nullptr);
}
BENCHMARK(BM_OpenLongCaptionWithShortcut)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Fill a styled popup menu with that many items, then free the menu with them. Second argument:
// 1 when the items go in at the front instead of the end; third: 1 when the menu owns the items
// (as a form's items are owned), 0 when they have no owner.
void BM_FillAndFreeItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool front = state.range(1) != 0, owned = state.range(2) != 0;
    using Clock = std::chrono::steady_clock;
    double fill = 0, free = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto menu = std::make_unique<TAdvPopupMenu>(nullptr);
        for (int i = 0; i < count; ++i) {
            auto* item = new TMenuItem(owned ? menu.get() : nullptr);
            item->SetCaption("Item " + std::to_string(i));
            menu->GetItems()->Insert(front ? 0 : i, item);
        }
        benchmark::DoNotOptimize(menu->GetItems()->Count());
        const auto t1 = Clock::now();
        menu.reset();
        fill += std::chrono::duration<double, std::milli>(t1 - t0).count();
        free += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    }
    state.counters["fill_ms"] = benchmark::Counter(fill, benchmark::Counter::kAvgIterations);
    state.counters["free_ms"] = benchmark::Counter(free, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FillAndFreeItems)
    ->Args({2000, 0, 1})
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 1})
    ->Args({10000, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
