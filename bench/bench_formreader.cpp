// Form descriptions of many siblings: 5,000 and 20,000 labels, panels or timers side by side in one
// form, read and then freed. Both grow in proportion to the count; the target for 20,000 is
// under 1 s each.
#include "vcl/FormReader.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const char* const kKinds[] = {"TLabel", "TPanel", "TTimer"};

AnsiString Siblings(const AnsiString& kind, int count) {
    AnsiString text = "object Form1: TForm\n  Width = 800\n  Height = 600\n";
    for (int i = 0; i < count; ++i) {
        const AnsiString n = std::to_string(i);
        text += "  object C" + n + ": " + kind + "\n";
        if (kind != "TTimer")
            text += "    Left = " + std::to_string(i % 700) + "\n    Top = " + std::to_string(i % 500) + "\n";
        text += "  end\n";
    }
    return text + "end\n";
}

// Arguments: the kind (0 labels, 1 panels, 2 timers) and the count.
void BM_ReadSiblings(benchmark::State& state) {
    const AnsiString kind = kKinds[state.range(0)];
    const AnsiString text = Siblings(kind, static_cast<int>(state.range(1)));
    state.SetLabel(kind);
    for (auto _ : state) {
        auto form = std::make_unique<TForm>(nullptr);
        ReadFormDescription(form.get(), text, "Siblings.form");
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_FreeSiblings(benchmark::State& state) {
    const AnsiString kind = kKinds[state.range(0)];
    const AnsiString text = Siblings(kind, static_cast<int>(state.range(1)));
    state.SetLabel(kind);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm>(nullptr);
        ReadFormDescription(form.get(), text, "Siblings.form");
        // What the reading left for the event loop is served first, as the program's loop does.
        Application->ProcessMessages();
        state.ResumeTiming();
        form.reset();
    }
}

void Counts(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        for (int count : {5000, 20000})
            b->Args({kind, count});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_ReadSiblings)->Apply(Counts);
BENCHMARK(BM_FreeSiblings)->Apply(Counts);

} // namespace
