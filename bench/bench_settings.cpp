// Settings reads: one setting read (open key, value exists, read) from a file of 2,000 keys, and of a
// 20 MiB value; a TIniFile of 2,000 keys read once.
#include "Settings.h"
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

void BM_ReadA20MiBSetting(benchmark::State& state) {
    TSettingsFolder folder("Skarvel registry 1\n[\\Software\\Skarvo]\n\"CAPDIR\"=\"" +
                           std::string(20 << 20, 'x') + "\"\nend\n");
    for (auto _ : state) {
        TRegistry registry;
        benchmark::DoNotOptimize(ReadRegString(&registry, "CAPDIR", ""));
    }
    state.SetBytesProcessed(state.iterations() * (20 << 20));
}
BENCHMARK(BM_ReadA20MiBSetting)->Unit(benchmark::kMillisecond);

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
} // namespace

BENCHMARK_MAIN();
