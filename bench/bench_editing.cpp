// Typed edit: a keystroke in a money edit, a lookup update over 10,000 entries, a repaint.
#include "editing/AdvEdit.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A digit typed into "1,234,567.89" and taken out again: the filter, the separators put back and
// the change notices, for both keys.
void BM_MoneyKeystroke(benchmark::State& state) {
    TAdvEdit edit(nullptr);
    edit.SetPrecision(2);
    edit.SetEditType(etMoney);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    edit.SetFloatValue(1234567.89);
    for (auto _ : state) {
        edit.SetSelStart(3);
        edit.Perform(WM_CHAR, '5', 1);
        edit.Perform(WM_CHAR, 8, 1);
    }
    benchmark::DoNotOptimize(changes);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoneyKeystroke);

// The popup list filled from 10,000 display entries, half of which match.
void BM_LookupUpdate10k(benchmark::State& state) {
    TAdvEdit edit(nullptr);
    edit.SetBounds(0, 0, 150, 21);
    TLookupSettings* l = edit.GetLookup();
    l->SetEnabled(true);
    for (int i = 0; i < 10000; ++i)
        l->GetDisplayList()->Add((i % 2 ? "ab" : "cd") + IntToStr(i));
    edit.SetText("a");
    edit.SetSelStart(1);
    for (auto _ : state) {
        edit.Perform(WM_CHAR, 'b', 1);
        benchmark::DoNotOptimize(edit.LookupVisible());
        edit.SetText("a");
        edit.SetSelStart(1);
    }
}
BENCHMARK(BM_LookupUpdate10k)->Unit(benchmark::kMillisecond);

// A shown flat edit with an error marker painted again, into a picture (the window system's
// own repaint of an offscreen window is not measurable).
void BM_EditRepaint(benchmark::State& state) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 100);
    auto* edit = new TAdvEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    edit->SetFlat(true);
    edit->SetText("measured value");
    edit->SetErrorMarkerPos(2);
    edit->SetErrorMarkerLen(4);
    form->Show();
    for (auto _ : state) {
        std::unique_ptr<TBitmap> picture(edit->GrabImage());
        benchmark::DoNotOptimize(picture->ScanLine(0));
    }
}
BENCHMARK(BM_EditRepaint);

} // namespace
