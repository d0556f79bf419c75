// Recorder status texts from language files: cut to what a status bar shows, never built longer.
#include "AVIExport.h"
#include "LangSupport.h"
#include "Main.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Concatenates piece the given number of times; a count of zero or less leaves the text empty, as
// the PlainText cases rely on.
AnsiString Repeat(const AnsiString& piece, int times) {
    AnsiString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The longest text the format makes for 32-bit (or 64-bit) integers.
std::size_t Longest(const AnsiString& format, const std::vector<bool>& wide) {
    std::size_t longest = 0;
    // The extremes, -1 and 0 cover the widest outputs. A field that is not wide gets the value
    // clamped to int, so INT64_MIN is passed as INT_MIN, whose minus sign and ten digits are the
    // longest 32-bit text.
    for (const std::int64_t v :
         {std::int64_t{INT64_MIN}, std::int64_t{-1}, std::int64_t{0}, std::int64_t{INT64_MAX}}) {
        // One argument per Wide entry, all with the same value, so every field of the format shows
        // the same extreme at once.
        std::vector<TVarRec> args;
        for (const bool w : wide)
            args.emplace_back(w ? TVarRec(static_cast<long long>(v))
                                : TVarRec(static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX))));
        longest = std::max(longest, Format(format, args).size());
    }
    return longest;
}

// Wide gives, per argument, whether it is 64-bit. An empty Wide means the format takes no
// arguments.
struct TStatusCase {
    const char* Name;
    AnsiString Format;
    std::vector<bool> Wide;
    AnsiString Expected; // the fitted format
};

class FitStatus : public testing::TestWithParam<TStatusCase> {};

TEST_P(FitStatus, CutsBetweenPiecesToWhatFits) {
    const TStatusCase& c = GetParam();
    const AnsiString fitted = FitStatusFormat(c.Format, c.Wide);
    EXPECT_EQ(fitted, c.Expected);
    // Without arguments Format cannot be run, so only the fitted text is compared.
    if (!c.Wide.empty()) {
        EXPECT_LE(Longest(fitted, c.Wide), MaxStatusTextLength);
    }
}

// The PlainText case implies a 256-character limit. ManySmallFields keeps 21 pieces because
// "-2147483648;" is 12 characters: 21 × 12 = 252 fits, and 22 × 12 = 264 does not. The two-byte
// characters keep 127 pairs because 1 + 127 × 2 = 255, while one more pair makes 257.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitStatus,
    testing::Values(
        TStatusCase{"Usual", "Frames left: %d", {false}, "Frames left: %d"},
        TStatusCase{
            "UsualTwo", "Seconds left: %d  Frames: %d", {true, false}, "Seconds left: %d  Frames: %d"},
        TStatusCase{"OneHugeField", "Frames left: %0:1048575d and more", {false}, "Frames left: "},
        TStatusCase{"RepeatedHugeFields", Repeat("%0:1048575d", 100), {false}, ""},
        TStatusCase{"StarWidthTakesTheCount", "n=%*d", {false, false}, "n="},
        TStatusCase{"ManySmallFields", Repeat("%0:d;", 40), {false}, Repeat("%0:d;", 21)},
        TStatusCase{"WideFieldsFit", "%.200d", {true}, "%.200d"},
        TStatusCase{"WideFieldsDoNot", "ab%.300d", {true}, "ab"},
        TStatusCase{"PercentSignsStayWhole", Repeat("%%", 300), {false}, Repeat("%%", 256)},
        TStatusCase{"PlainText", Repeat("x", 300), {}, Repeat("x", 256)},
        TStatusCase{"PlainTextKeepsCharactersWhole",
                    "x" + Repeat("\xC3\xA9", 200),
                    {},
                    "x" + Repeat("\xC3\xA9", 127)}),
    [](const testing::TestParamInfo<TStatusCase>& info) { return AnsiString(info.param.Name); });

// A language file's wide FRAMES_LEFT reaches the recorder cut.
TEST(LanguageStatusTexts, ReachTheRecorderFitted) {
    // The process id keeps parallel runs from sharing one folder.
    const fs::path folder = fs::temp_directory_path() / ("skarvel-status-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "WIDE.LNG";
    std::ofstream(file) << "FRAMES_LEFT = left " << Repeat("%0:1048575d", 60) << "\n"
                        << "SECONDSLEFT = %d s, %*d frames\n"
                        << "MEMORYLEFT = " << Repeat("%.4000d", 3) << "\n"
                        << "CAPTURING = " << Repeat("c", 900) << "\nEND\n";
    // The folder is removed right after loading, so the texts must already be held in memory.
    ASSERT_TRUE(LoadLanguageFile(file.string()));
    fs::remove_all(folder);

    // ApplyInterfaceTexts writes the formats into whatever ExportThread points at. The global is
    // swapped for a local recorder and restored before that recorder goes out of scope.
    TAVIExport recorder;
    TAVIExport* const saved = ExportThread;
    ExportThread = &recorder;
    // The hook answers OK to the dialogs raised for keys the file leaves out, so the test never
    // waits on a window.
    const UserTesting::TDialogHook previous =
        UserTesting::SetDialogHook([](TDialogRequest&) { return IDOK; }); // missing keys
    ApplyInterfaceTexts(nullptr);
    UserTesting::SetDialogHook(previous);
    ExportThread = saved;

    EXPECT_EQ(recorder.FramesLeftFormat, "left ");
    EXPECT_EQ(recorder.SecondsLeftFormat, "%d s, %*d frames");
    // Each %.4000d alone is wider than the limit, so nothing of MEMORYLEFT survives.
    EXPECT_EQ(recorder.MemoryLeftFormat, "");
    // The 900 plain characters are cut to exactly the limit.
    EXPECT_EQ(recorder.CapturingText.size(), MaxStatusTextLength);
    EXPECT_LE(Format(recorder.SecondsLeftFormat, {static_cast<long long>(INT64_MIN), INT_MIN}).size(),
              MaxStatusTextLength);
}
} // namespace
