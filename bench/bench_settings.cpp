// Settings reads: one setting read (open key, value exists, read) from a file of 2,000 keys, and of a
// 4 MiB value; a start's reads and an end's write with a 4 MiB file; a TIniFile of 2,000 keys read once; a
// typed edit's lookup history of 2,000 entries loaded and saved through its store, as an INI file and in the
// registry file.
#include "Settings.h"
#include "editing/AdvEdit.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A settings folder of its own, holding one HKEY_LOCAL_MACHINE file.
class TSettingsFolder {
public:
    explicit TSettingsFolder(const std::string& text)
        : folder_(fs::temp_directory_path() / ("skarvel-bench-settings-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "HKEY_LOCAL_MACHINE.reg", std::ios::binary) << text;
        ::setenv("SKARVEL_REGISTRY_DIR", folder_.c_str(), 1);
    }
    ~TSettingsFolder() {
        ::unsetenv("SKARVEL_REGISTRY_DIR");
        fs::remove_all(folder_);
    }
    fs::path Path(const char* name) const { return folder_ / name; }

private:
    fs::path folder_;
};

std::string ManyKeys(int keys) {
    std::string text = "Skarvel registry 1\n";
    for (int k = 0; k < keys; ++k)
        text += "[\\Software\\Other" + std::to_string(k) + "]\n\"VALUE\"=\"" + std::to_string(k) + "\"\n";
    return text + "[\\Software\\Skarvo]\n\"GAIN\"=\"42\"\nend\n";
}

void BM_ReadSettingAmong2000Keys(benchmark::State& state) {
    TSettingsFolder folder(ManyKeys(2000));
    for (auto _ : state) {
        TRegistry registry;
        benchmark::DoNotOptimize(ReadRegString(&registry, "GAIN", "10"));
    }
}
BENCHMARK(BM_ReadSettingAmong2000Keys)->Unit(benchmark::kMillisecond);

// A settings file at the most the reader takes (4 MiB): one value that fills it.
std::string FullFile() {
    const std::string head = "Skarvel registry 1\n[\\Software\\Skarvo]\n\"CAPDIR\"=\"";
    const std::string tail = "\"\nend\n";
    return head + std::string((4 << 20) - head.size() - tail.size() - 4096, 'x') + tail;
}

void BM_ReadA4MiBSetting(benchmark::State& state) {
    TSettingsFolder folder(FullFile());
    for (auto _ : state) {
        TRegistry registry;
        benchmark::DoNotOptimize(ReadRegString(&registry, "CAPDIR", ""));
    }
}
BENCHMARK(BM_ReadA4MiBSetting)->Unit(benchmark::kMillisecond);

// What a start and an end do with the settings file: the ten reads, then the one write of the
// ten values; from a file of 4 MiB of many values (the end's share must stay well under 1 s).
void BM_StartAndEndWithA4MiBFile(benchmark::State& state) {
    std::string text = "Skarvel registry 1\n[\\Software\\Filler]\n";
    for (int i = 0; text.size() < (4u << 20) - 4096; ++i)
        text += "\"FILLER" + std::to_string(i) + "\"=\"" + std::string(40, '0') + "\"\n";
    TSettingsFolder folder(text + "end\n");
    for (auto _ : state) {
        TSettingStrings s;
        for (const char* name : {"EXPOLENGTH", "EXPODELAY", "EXPOCOUNT", "CAPFILE", "CAPDIR", "COLORMODE",
                                 "REDBALANCE", "GREENBALANCE", "BLUEBALANCE", "GAIN"}) {
            TRegistry registry;
            s.Gain = ReadRegString(&registry, name, "1");
        }
        if (!WriteSettingStrings(s)) state.SkipWithError("settings not written");
    }
}
BENCHMARK(BM_StartAndEndWithA4MiBFile)->Unit(benchmark::kMillisecond);

void BM_IniFileOf2000KeysReadOnce(benchmark::State& state) {
    TSettingsFolder folder("");
    std::string text = "[Main]\n";
    for (int k = 0; k < 2000; ++k)
        text += "Key" + std::to_string(k) + "=\"value\\n" + std::to_string(k) + "\"\n";
    const fs::path file = folder.Path("bench.ini");
    std::ofstream(file, std::ios::binary) << text;
    for (auto _ : state) {
        TIniFile ini(file.string());
        benchmark::DoNotOptimize(ini.ReadString("Main", "Key1999", ""));
    }
}
BENCHMARK(BM_IniFileOf2000KeysReadOnce)->Unit(benchmark::kMillisecond);

// The calls the typed edit's history load and save make on its store.
constexpr int kHistory = 2000;

int LoadHistory(const TEditStore& store) {
    const int n = store.ReadInteger("Hist", "LOOKUPCOUNT", 0);
    int loaded = 0;
    for (int i = 1; i <= n; ++i) {
        const AnsiString display = "LOOKUPDISPL" + std::to_string(i);
        if (!store.ValueExists("Hist", display)) break;
        loaded += !store.ReadString("Hist", display, "").empty();
        const AnsiString value = "LOOKUPVAL" + std::to_string(i);
        if (store.ValueExists("Hist", value)) benchmark::DoNotOptimize(store.ReadString("Hist", value, ""));
    }
    return loaded;
}

void SaveHistory(TEditStore& store) {
    store.WriteString("Hist", "Edit1", "typed");
    store.WriteInteger("Hist", "LOOKUPCOUNT", kHistory);
    for (int i = 1; i <= kHistory; ++i) {
        store.WriteString("Hist", "LOOKUPDISPL" + std::to_string(i), "entry number " + std::to_string(i));
        store.WriteString("Hist", "LOOKUPVAL" + std::to_string(i), std::to_string(i));
    }
    store.UpdateFile();
}

// Argument 0: the INI file, 1: the registry file (beside the program's own settings).
void BM_LookupHistoryOf2000Load(benchmark::State& state) {
    TSettingsFolder folder(ManyKeys(20));
    const bool registry = state.range(0) == 1;
    const AnsiString key = registry ? AnsiString("Software\\Bench") : folder.Path("history.ini").string();
    {
        TEditStore store(registry, key);
        SaveHistory(store);
    }
    for (auto _ : state) {
        TEditStore store(registry, key);
        if (LoadHistory(store) != kHistory) state.SkipWithError("history not read back");
    }
}
BENCHMARK(BM_LookupHistoryOf2000Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LookupHistoryOf2000Save(benchmark::State& state) {
    TSettingsFolder folder(ManyKeys(20));
    const bool registry = state.range(0) == 1;
    const AnsiString key = registry ? AnsiString("Software\\Bench") : folder.Path("history.ini").string();
    for (auto _ : state) {
        TEditStore store(registry, key);
        SaveHistory(store);
    }
}
BENCHMARK(BM_LookupHistoryOf2000Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
