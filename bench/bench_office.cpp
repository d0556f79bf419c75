// Office controls: painting a 100 x 32 glass button (body, glow, shine, caption, picture).
#include "office/AdvGlassButton.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void SetPicture(TGDIPPicture* p) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(16, 16);
    bmp.GetCanvas()->GetBrush()->SetColor(clRed);
    bmp.GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    bmp.GetCanvas()->SetPixel(0, 15, clFuchsia);
    p->Assign(&bmp);
}

struct TBench {
    std::unique_ptr<TPanel> panel = std::make_unique<TPanel>(nullptr);
    TAdvGlassButton* button;
    explicit TBench(bool down, bool picture, TAntiAlias aa) {
        panel->SetBounds(0, 0, 200, 100);
        panel->SetColor(0x705030);
        panel->Repaint();
        button = new TAdvGlassButton(panel.get());
        button->SetParent(panel.get());
        button->SetBounds(10, 10, 100, 32);
        button->SetCaption("Capture");
        button->SetAntiAlias(aa);
        if (picture) SetPicture(button->GetPicture());
        if (down) {
            button->SetGroupIndex(1);
            button->SetDown(true);
        }
    }
};

// A full paint: parent background, glass body, caption and picture into the button's bitmap.
void BM_GlassButtonPaint(benchmark::State& state) {
    TBench b(state.range(0) != 0, state.range(1) != 0, aaClearType);
    for (auto _ : state)
        b.button->Repaint();
}
BENCHMARK(BM_GlassButtonPaint)
    ->ArgNames({"down", "picture"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The same with the caption through GDI instead of GDI+.
void BM_GlassButtonPaintGdiText(benchmark::State& state) {
    TBench b(false, true, aaNone);
    for (auto _ : state)
        b.button->Repaint();
}
BENCHMARK(BM_GlassButtonPaintGdiText)->Unit(benchmark::kMicrosecond);

} // namespace
