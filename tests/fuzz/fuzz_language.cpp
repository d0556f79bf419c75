// Fuzzer of the language files: any bytes load without fault, and the recorder's status formats
// fitted from them never make more than a status bar shows.
#include "LangSupport.h"
#include "vcl/SysUtils.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Built once per process on first call. The pid in the folder name keeps parallel fuzzing
// processes from writing each other's file, and every input then overwrites this same path.
const fs::path& File() {
    static const fs::path file = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("skarvel-fuzz-language-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        return folder / "FUZZ.LNG";
    }();
    return file;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The fitted text must be a prefix of the original and no longer than it. With no argument types,
// the text itself must fit the status bar. Otherwise it is formatted with one argument per flag,
// 64-bit when true and int when false, at extreme values; INT64_MIN gives the longest decimal.
void CheckStatus(const AnsiString& text, const std::vector<bool>& wide) {
    const AnsiString fitted = FitStatusFormat(text, wide);
    Check(fitted.size() <= text.size() && text.compare(0, fitted.size(), fitted) == 0);
    if (wide.empty()) {
        Check(fitted.size() <= MaxStatusTextLength);
        return;
    }
    for (const std::int64_t v :
         {std::int64_t{INT64_MIN}, std::int64_t{-1}, std::int64_t{7}, std::int64_t{INT64_MAX}}) {
        std::vector<TVarRec> args;
        for (const bool w : wide)
            args.emplace_back(w ? TVarRec(static_cast<long long>(v))
                                : TVarRec(static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX))));
        Check(Format(fitted, args).size() <= MaxStatusTextLength);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The temporary stream is flushed and closed at the end of this statement, so the loader reads
    // every byte.
    std::ofstream(File(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    LoadLanguageFile(File().string());
    Check(LanguageCount >= 0 && LanguageCount <= MaxLanguageEntries);
    // Only the first LanguageCount entries are looked at. Each must be non-empty on both sides and
    // within the line limit before it is tried as a status format.
    for (int i = 0; i < LanguageCount; ++i) {
        Check(!LanguageKeys[i].empty() && !LanguageValues[i].empty());
        Check(LanguageValues[i].size() <= MaxLanguageLineLength);
        // Every value as each of the recorder's texts.
        CheckStatus(LanguageValues[i], {false});
        CheckStatus(LanguageValues[i], {true});
        CheckStatus(LanguageValues[i], {true, false});
        CheckStatus(LanguageValues[i], {});
    }
    return 0;
}
