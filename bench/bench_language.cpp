// Language switching: loading a language file, applying its texts, and the whole switch.
#include "AVIExport.h"
#include "LangSupport.h"
#include "Main.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A window holding the main window's language targets.
TForm* MakeWindow() {
    auto* window = new TForm(nullptr);
    auto* menu = new TMainMenu(window);
    for (const char* name :
         {"File1", "Exit1", "ColorCamera1", "CameraSetup1", "CaptureFiles1", "HorizontalFlip1", "ZOOM1",
          "AddDateTime1", "Visible1", "Configure1", "Language1", "ABOUT1", "Histogram1", "Roddier",
          "SetCaptureLocation1", "SetCaptureFilename1", "IRIS"}) {
        auto* item = new TMenuItem(window);
        item->SetName(name);
        menu->GetItems()->Add(item);
    }
    for (const TLanguageRow& row : LanguageRows) {
        auto* item = new TMenuItem(window);
        item->SetName(row.MenuItem);
        item->SetRadioItem(true);
        menu->GetItems()->Add(item);
    }
    for (const char* name : {"LblGain", "Label2", "Label3", "darks"}) {
        auto* label = new TLabel(window);
        label->SetName(name);
        label->SetParent(window);
    }
    return window;
}

void BM_LoadLanguageFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLanguage("DEUTSCH.LNG"));
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMicrosecond);

void BM_ApplyInterfaceTexts(benchmark::State& state) {
    TForm* window = MakeWindow();
    LoadLanguage("DEUTSCH.LNG");
    for (auto _ : state)
        ApplyInterfaceTexts(window);
    delete window;
}
BENCHMARK(BM_ApplyInterfaceTexts)->Unit(benchmark::kMicrosecond);

// What a click on a Language item does: load, apply, store the letter, check the item.
void BM_SwitchLanguage(benchmark::State& state) {
    TForm* window = MakeWindow();
    int i = 0;
    for (auto _ : state)
        SwitchLanguage(window, LanguageRows[i++ % LanguageRowCount]);
    delete window;
}
BENCHMARK(BM_SwitchLanguage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The switch writes LANGUAGE: keep it out of the user's settings.
    const std::string registry = (std::filesystem::temp_directory_path() / "skarvel-bench-language").string();
    setenv("SKARVEL_REGISTRY_DIR", registry.c_str(), 1);
    Application->Initialize();
    TAVIExport recorder;
    ExportThread = &recorder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ExportThread = nullptr;
    std::filesystem::remove_all(registry);
    return 0;
}
