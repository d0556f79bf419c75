// Glow button and colour selector: painting a 100 x 41 glow button in its states, and building
// and painting the 42-tool drop-down of the colour selector.
#include "office/AdvOfficeSelectors.h"

#include "vcl/ExtCtrls.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A full face paint: halves, border, caption; state 0 normal, 1 hot fade half-way, 2 pressed.
void BM_GlowButtonPaint(benchmark::State& state) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    auto* b = new TAdvGlowButton(&panel);
    b->SetParent(&panel);
    b->SetCaption("Glow");
    if (state.range(0) == 1) {
        b->Perform(CM_MOUSEENTER);
        b->FadeTick();
        b->FadeTick();
    } else if (state.range(0) == 2) {
        b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    }
    for (auto _ : state)
        b->Repaint();
}
BENCHMARK(BM_GlowButtonPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Opening the drop-down: the window, the grid of 42 tools laid out and painted, then closing.
void BM_ColorSelectorDropDown(benchmark::State& state) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    auto* sel = new TAdvOfficeColorSelector(&form);
    sel->SetParent(&form);
    sel->SetBounds(20, 20, 40, 24);
    form.Show();
    for (auto _ : state) {
        sel->ShowDropDown();
        sel->GetItemPanel()->Repaint();
        sel->HideDropDown();
        while (sel->GetDropDownWindow())
            ProcessPendingMessages();
    }
}
BENCHMARK(BM_ColorSelectorDropDown)->Unit(benchmark::kMillisecond);

} // namespace
