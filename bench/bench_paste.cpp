// Large single-line pastes: 5 MB and 50 MB into every edit (the class library's edit, each typed
// edit type, the lookup edit and the numeric edit), then one key typed and one paint. Each phase
// is timed on its own; peak_MiB is how far the process's peak resident memory rose over the
// three. The target is under 1 s for the paste, linear in the text's length, with memory a small
// multiple of it.
#include "editing/AdvEdit.h"
#include "editing/Lucombo.h"
#include "instruments/VrEdit.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// What is pasted: text the edit's type takes (digits for the number types, which refuse that
// many as beyond the largest number).
enum TContent { ctLetters, ctDigits, ctHex, ctAlphaNumeric };

std::string Pasted(std::size_t bytes, TContent content) {
    std::string s(bytes, 'a');
    for (std::size_t i = 0; i < bytes; ++i) {
        switch (content) {
        case ctLetters:
            s[i] = i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
            break;
        case ctDigits:
            s[i] = static_cast<char>('1' + i % 9);
            break;
        case ctHex:
            s[i] = "0123456789ABCDEF"[i % 16];
            break;
        case ctAlphaNumeric:
            s[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
            break;
        }
    }
    return s;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One edit on a shown form: paste, a key, a paint.
template <class T, class Setup>
void PasteKeyPaint(benchmark::State& state, TContent content, char key, Setup setup) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    SetClipboardText(Pasted(bytes, content));
    double paste = 0, typed = 0, paint = 0;
    long peak = 0;
    std::size_t length = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 100);
        auto* edit = new T(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 24);
        setup(edit);
        form->Show();
        edit->SetFocus();
        Application->ProcessMessages();
        ResetPeakResident();
        const long before = ResidentKiB();
        auto t = std::chrono::steady_clock::now();
        edit->PasteFromClipboard();
        paste += Seconds(t);
        t = std::chrono::steady_clock::now();
        edit->Perform(WM_CHAR, static_cast<WPARAM>(key), 1);
        typed += Seconds(t);
        t = std::chrono::steady_clock::now();
        std::unique_ptr<TBitmap> picture(edit->GrabImage());
        benchmark::DoNotOptimize(picture->ScanLine(0));
        paint += Seconds(t);
        peak = std::max(peak, PeakResidentKiB() - before);
        length = edit->GetText().size();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["paste_s"] = paste / n;
    state.counters["key_s"] = typed / n;
    state.counters["paint_s"] = paint / n;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["text_MB"] = static_cast<double>(length) / 1e6;
}

void BM_PasteEdit(benchmark::State& state) {
    PasteKeyPaint<TEdit>(state, ctLetters, 'x', [](TEdit*) {});
}

void BM_PasteAdvEdit(benchmark::State& state) {
    const auto type = static_cast<TAdvEditType>(state.range(1));
    static const char* const names[] = {"etString",    "etNumeric",   "etFloat",        "etUppercase",
                                        "etMixedCase", "etLowerCase", "etPassword",     "etMoney",
                                        "etRange",     "etHex",       "etAlphaNumeric", "etValidChars"};
    state.SetLabel(names[type]);
    const bool number = type == etNumeric || type == etFloat || type == etMoney;
    const TContent content = number                   ? ctDigits
                             : type == etHex          ? ctHex
                             : type == etAlphaNumeric ? ctAlphaNumeric
                                                      : ctLetters;
    const char key = number ? '5' : type == etHex ? 'A' : 'x';
    PasteKeyPaint<TAdvEdit>(state, content, key, [type](TAdvEdit* e) {
        e->SetEditType(type);
        if (type == etValidChars) e->SetValidChars("abcdefghijklmnopqrstuvwxyz x");
    });
}

void BM_PasteLUEdit(benchmark::State& state) {
    PasteKeyPaint<TLUEdit>(state, ctLetters, 'x', [](TLUEdit* e) { e->GetLookupItems()->Add("abc"); });
}

void BM_PasteVrNumEdit(benchmark::State& state) {
    PasteKeyPaint<TVrNumEdit>(state, ctDigits, '5', [](TVrNumEdit*) {});
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(5)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
}

void TypesAndSizes(benchmark::internal::Benchmark* b) {
    for (int type = etString; type <= etValidChars; ++type)
        for (int mb : {5, 50})
            b->Args({mb, type});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PasteEdit)->Apply(Sizes);
BENCHMARK(BM_PasteAdvEdit)->Apply(TypesAndSizes);
BENCHMARK(BM_PasteLUEdit)->Apply(Sizes);
BENCHMARK(BM_PasteVrNumEdit)->Apply(Sizes);

} // namespace
