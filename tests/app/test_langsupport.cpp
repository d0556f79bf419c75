// Language files: the line parser, file loading, lookup, the shipped files and language switching.
#include "AVIExport.h"
#include "DarkFrame.h"
#include "LangSupport.h"
#include "Main.h"
#include "Recording.h"
#include "Settings.h"
#include "common/TempFolder.h"
#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Registry.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>;

// Copies the table in storage order up to LanguageCount, so comparisons check order as well as
// content.
TEntries Entries() {
    TEntries out;
    for (int i = 0; i < LanguageCount; ++i)
        out.emplace_back(LanguageKeys[i], LanguageValues[i]);
    return out;
}

// Collects the message boxes shown while it lives and answers them with OK.
class TMessageRecorder {
public:
    // The hook records each dialog's text and answers IDOK. The previous hook is kept and
    // reinstated by the destructor, so recorders can nest.
    TMessageRecorder() {
        previous_ = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            Messages.push_back(r.Text);
            return IDOK;
        });
    }
    ~TMessageRecorder() { UserTesting::SetDialogHook(previous_); }
    std::vector<std::string> Messages;

private:
    UserTesting::TDialogHook previous_;
};

// Each test writes its language files into a fresh folder under the test run path. TearDown
// removes the folder.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestRunPath("skarvel-lang");
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The file is written in binary mode, so the bytes (CR, BOM, high bytes) reach the loader
    // exactly as given.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
};

// ---------------------------------------------------------------------------------------------
// Parser

struct TParseCase {
    const char* Name;
    std::vector<std::string> Lines;
    TEntries Expected;
};

class ParseLineTest : public ::testing::TestWithParam<TParseCase> {};

// LanguageCount is reset so each case starts from an empty table. Each ParseLanguageLine call
// appends at most one entry.
TEST_P(ParseLineTest, StoresTheExpectedEntries) {
    LanguageCount = 0;
    for (const std::string& line : GetParam().Lines)
        ParseLanguageLine(line);
    EXPECT_EQ(Entries(), GetParam().Expected);
}

// The key is trimmed and upper-cased, and the value is trimmed. A '#' ends the line wherever it
// is, even inside a value. The first '=' splits the line. A line with an empty key or an empty
// value stores nothing. A repeated key, compared after upper-casing, keeps its first value.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLineTest,
    ::testing::Values(TParseCase{"KeyTrimmedAndUpperCasedValueTrimmedCommentDropped",
                                 {"   m_file   =   My File   # the file menu"},
                                 {{"M_FILE", "My File"}}},
                      TParseCase{"TabsAreTrimmedToo", {"\tlbl_gain\t=\tGain\t"}, {{"LBL_GAIN", "Gain"}}},
                      TParseCase{"WholeLineComment", {"# M_FILE = File"}, {}},
                      TParseCase{"LineWithoutEquals", {"M_FILE File"}, {}},
                      TParseCase{"EqualsOnlyInsideTheComment", {"M_FILE # = File"}, {}},
                      TParseCase{"NothingAfterEquals", {"M_FILE =   "}, {}},
                      TParseCase{"NothingBeforeEquals", {"   = File"}, {}},
                      TParseCase{"ValueHoldsEquals", {"FRAMES_LEFT = a=b = c"}, {{"FRAMES_LEFT", "a=b = c"}}},
                      TParseCase{"ValueIsCutAtHash", {"WARNING = Look # out = here"}, {{"WARNING", "Look"}}},
                      TParseCase{"ValueHoldsEqualsAndHash", {"X = 1=2#3"}, {{"X", "1=2"}}},
                      TParseCase{
                          "FirstDefinitionWins", {"ABOUT = First", "about = Second"}, {{"ABOUT", "First"}}},
                      TParseCase{"EmptyLine", {""}, {}},
                      TParseCase{"SeveralKeysKeepTheirOrder", {"B = 2", "A = 1"}, {{"B", "2"}, {"A", "1"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// MaxLanguageEntries + 50 lines are offered. Only the first MaxLanguageEntries are stored, and a
// later K0 does not overwrite v0. The first key past the limit is therefore undefined.
TEST(ParseLine, StopsAtTheTableSizeAndKeepsEarlierEntries) {
    LanguageCount = 0;
    for (int i = 0; i < MaxLanguageEntries + 50; ++i)
        ParseLanguageLine("K" + std::to_string(i) + " = v" + std::to_string(i));
    ParseLanguageLine("K0 = again");
    ASSERT_EQ(LanguageCount, MaxLanguageEntries);
    EXPECT_EQ(LanguageKeys[MaxLanguageEntries - 1], "K" + std::to_string(MaxLanguageEntries - 1));
    EXPECT_EQ(LanguageValues[0], "v0");
    // The recorder starts after parsing, so it counts only the one message from the failed lookup.
    TMessageRecorder messages;
    EXPECT_EQ(Translate("K" + std::to_string(MaxLanguageEntries)),
              "UNDEF:K" + std::to_string(MaxLanguageEntries));
    EXPECT_EQ(messages.Messages.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Loading files

TEST_F(LanguageFileTest, EndLineStopsReadingAndIsParsedFirst) {
    // A line starting with END ends the read and is itself parsed, so ENDKEY is stored while B is
    // not. Finding such a line makes the load return true.
    const std::string path = Write("a.LNG", "A = 1\nENDKEY = last\nB = 2\n");
    EXPECT_TRUE(LoadLanguageFile(path));
    EXPECT_EQ(Entries(), (TEntries{{"A", "1"}, {"ENDKEY", "last"}}));
}

// A lower-case "end" ends the read. The indented " END" does not, so the whole file is read and
// the load returns false.
TEST_F(LanguageFileTest, LowerCaseEndStopsButIndentedEndDoesNot) {
    EXPECT_TRUE(LoadLanguageFile(Write("lower.LNG", "A = 1\nend\nB = 2\n")));
    EXPECT_EQ(Entries(), (TEntries{{"A", "1"}}));
    EXPECT_FALSE(LoadLanguageFile(Write("indented.LNG", "A = 1\n END\nB = 2\n")));
    EXPECT_EQ(Entries(), (TEntries{{"A", "1"}, {"B", "2"}}));
}

// Each load starts from an empty table. Nothing of the first file survives the second.
TEST_F(LanguageFileTest, LoadingReplacesThePreviousLanguage) {
    LoadLanguageFile(Write("first.LNG", "A = 1\nB = 2\nEND\n"));
    LoadLanguageFile(Write("second.LNG", "C = 3\nEND\n"));
    EXPECT_EQ(Entries(), (TEntries{{"C", "3"}}));
}

// An absent file, an empty file and a folder all return false. Each also clears the entries of the
// earlier x.LNG load.
TEST_F(LanguageFileTest, MissingEmptyOrFolderGiveNoEntries) {
    LoadLanguageFile(Write("x.LNG", "A = 1\n"));
    EXPECT_FALSE(LoadLanguageFile((folder_ / "absent.LNG").string()));
    EXPECT_EQ(LanguageCount, 0);
    EXPECT_FALSE(LoadLanguageFile(Write("empty.LNG", "")));
    EXPECT_EQ(LanguageCount, 0);
    fs::create_directory(folder_ / "dir.LNG");
    EXPECT_FALSE(LoadLanguageFile((folder_ / "dir.LNG").string()));
    EXPECT_EQ(LanguageCount, 0);
    // LoadLanguage looks a bare file name up by itself. An unknown name returns false.
    EXPECT_FALSE(LoadLanguage("NO-SUCH-LANGUAGE.LNG"));
}

TEST_F(LanguageFileTest, WithoutEndEveryLineIsRead) {
    // There is no END line, so the load returns false but still keeps the entries. The CR of the
    // CRLF does not end up in the value, and the final line without a newline is still read.
    EXPECT_FALSE(LoadLanguageFile(Write("open.LNG", "A = 1\r\nB = 2")));
    EXPECT_EQ(Entries(), (TEntries{{"A", "1"}, {"B", "2"}}));
}

// Reading stops at the size limit with whole lines only: a file that ends at the limit is read
// to its last line, final newline or not; a line the limit cuts is left out.
struct TLimitCase {
    const char* Name;
    // Over is 0 for a file that ends exactly at the limit.
    std::size_t Over;   // bytes of the file past the limit
    std::string Ending; // after the last line
    bool LastLineRead;
};

void PrintTo(const TLimitCase& c, std::ostream* os) {
    *os << c.Name;
}

class LanguageFileLimitTest : public LanguageFileTest, public ::testing::WithParamInterface<TLimitCase> {};

// Builds a file of exactly the given size. It holds a FIRST line, 502-byte comment fillers, then
// one padding comment sized to put the LAST line at the very end. The loop stops with between 503
// and 1004 bytes still to fill, so the padding line always has room for its '#' and its newline.
TEST_P(LanguageFileLimitTest, KeepsTheWholeLinesWithinIt) {
    const TLimitCase& c = GetParam();
    const std::size_t size = MaxLanguageFileSize + c.Over;
    const std::string tail = "LAST = yes" + c.Ending;
    std::string text = "FIRST = 1\n";
    const std::string filler = "#" + std::string(500, '-') + "\n";
    while (size - tail.size() - text.size() > 2 * filler.size())
        text += filler;
    text += "#" + std::string(size - tail.size() - text.size() - 2, '-') + "\n";
    text += tail;
    ASSERT_EQ(text.size(), size);
    // No file here has an END line, so every load returns false.
    EXPECT_FALSE(LoadLanguageFile(Write("limit.LNG", text)));
    TEntries expected{{"FIRST", "1"}};
    if (c.LastLineRead) expected.emplace_back("LAST", "yes");
    EXPECT_EQ(Entries(), expected);
}

// With Over = 1, the last byte of LAST lies past the limit. The cut line is dropped while FIRST is
// kept.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageFileLimitTest,
                         ::testing::Values(TLimitCase{"EndsAtTheLimitWithoutNewline", 0, "", true},
                                           TLimitCase{"EndsAtTheLimitWithNewline", 0, "\n", true},
                                           TLimitCase{"LastLineCutByTheLimit", 1, "", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The long line is skipped whole, not cut. Reading goes on to A and to END, so the load returns
// true.
TEST_F(LanguageFileTest, OverLongLinesAreSkipped) {
    const std::string longValue(MaxLanguageLineLength * 4, 'x');
    EXPECT_TRUE(LoadLanguageFile(Write("long.LNG", "LONG = " + longValue + "\nA = 1\nEND\n")));
    EXPECT_EQ(Entries(), (TEntries{{"A", "1"}}));
}

// The entries beyond the table are dropped, but reading continues. The END line is still found, so
// the load returns true.
TEST_F(LanguageFileTest, MoreKeysThanTheTableHoldsStillReachesEnd) {
    std::string text;
    for (int i = 0; i < 3 * MaxLanguageEntries; ++i)
        text += "KEY" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    text += "END\n";
    EXPECT_TRUE(LoadLanguageFile(Write("many.LNG", text)));
    EXPECT_EQ(LanguageCount, MaxLanguageEntries);
}

// A fixed-seed linear congruential sequence takes the top byte of each state. It gives the same
// 20000 pseudo-random bytes on every run.
TEST_F(LanguageFileTest, BinaryJunkLoadsWhatIsReadable) {
    std::string junk;
    std::uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        junk += static_cast<char>(state >> 24);
    }
    // The junk is not UTF-8, so the file reads as Windows-1252; lines of it may add entries.
    EXPECT_NO_THROW(LoadLanguageFile(Write("junk.LNG", junk + "\nGOOD = yes\n" + junk)));
    EXPECT_LE(LanguageCount, MaxLanguageEntries);
    TMessageRecorder messages;
    // The GOOD line between the two junk blocks must be found without any message.
    EXPECT_EQ(Translate("GOOD"), "yes");
    EXPECT_TRUE(messages.Messages.empty());
    // Whatever the junk added must still be valid UTF-8 after conversion.
    for (int i = 0; i < LanguageCount; ++i)
        EXPECT_TRUE(IsValidUtf8(LanguageValues[i]));
}

// The three-byte mark is removed, so the first key reads as "A" and not with the mark in front of
// it.
TEST_F(LanguageFileTest, ByteOrderMarkIsSkipped) {
    LoadLanguageFile(Write("bom.LNG", "\xEF\xBB\xBF"
                                      "A = \xC3\xA9t\xC3\xA9\nEND\n"));
    EXPECT_EQ(Entries(), (TEntries{{"A", "\xC3\xA9t\xC3\xA9"}}));
}

TEST_F(LanguageFileTest, OlderWindows1252FilesAreConverted) {
    // "Caf\xE9" and a euro sign in Windows-1252.
    LoadLanguageFile(Write("old.LNG", "A = Caf\xE9\nB = 5 \x80\nEND\n"));
    EXPECT_EQ(Entries(), (TEntries{{"A", "Caf\xC3\xA9"}, {"B", "5 \xE2\x82\xAC"}}));
}

struct TUtf8Case {
    const char* Name;
    std::string Bytes;
    bool Valid;
};

class Utf8Test : public ::testing::TestWithParam<TUtf8Case> {};

// Besides cut and stray continuation bytes, the cases reject overlong forms, surrogates and code
// points beyond U+10FFFF, as the UTF-8 standard requires.
TEST_P(Utf8Test, Validates) {
    EXPECT_EQ(IsValidUtf8(GetParam().Bytes), GetParam().Valid);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Test,
                         ::testing::Values(TUtf8Case{"Ascii", "plain", true},
                                           TUtf8Case{"TwoBytes", "\xC3\xA7", true},
                                           TUtf8Case{"ThreeBytes", "\xE4\xB8\xAD", true},
                                           TUtf8Case{"FourBytes", "\xF0\x9F\x94\xAD", true},
                                           TUtf8Case{"LoneContinuation", "\x80", false},
                                           TUtf8Case{"CutSequence", "a\xE4\xB8", false},
                                           TUtf8Case{"Overlong", "\xC0\xAF", false},
                                           TUtf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           TUtf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false},
                                           TUtf8Case{"Latin1Byte", "Caf\xE9", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Lookup

TEST(Translate, GivesTheValueOrUndefWithOneMessage) {
    // The table holds only M_FILE. Each lookup of an absent key returns "UNDEF:" plus the key and
    // shows one message with the key's name.
    LanguageCount = 0;
    ParseLanguageLine("M_FILE = Datei");
    TMessageRecorder messages;
    EXPECT_EQ(Translate("M_FILE"), "Datei");
    EXPECT_TRUE(messages.Messages.empty());
    EXPECT_EQ(Translate("M_EXIT"), "UNDEF:M_EXIT");
    ASSERT_EQ(messages.Messages.size(), 1u);
    EXPECT_EQ(messages.Messages[0], "Key not found M_EXIT");
    // Keys of the program are upper case and compared exactly.
    EXPECT_EQ(Translate("m_file"), "UNDEF:m_file");
}

// ---------------------------------------------------------------------------------------------
// The shipped files

// A reader of our own for the shipped files: KEY = value lines up to the END line.
std::map<std::string, std::string> ReadShipped(const std::string& name) {
    // This reader works independently of the loader. It stops at a line starting with END, skips
    // empty lines, # lines and lines without '=', and keeps the first value of a repeated key. It
    // neither upper-cases keys nor cuts values at '#'. LoadsAsOurOwnReaderSeesIt therefore agrees
    // only while the shipped files use upper-case keys and no trailing comments.
    std::map<std::string, std::string> out;
    std::ifstream in(ProgramFolder() + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("END", 0) == 0) break;
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        out.emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return out;
}

// Putting the keys into a set counts each key once, so the check is that there are 80 different
// keys.
TEST(InterfaceKeys, EightyDistinctKeys) {
    const std::vector<AnsiString> keys = InterfaceKeys();
    EXPECT_EQ(std::set<AnsiString>(keys.begin(), keys.end()).size(), 80u);
}

class ShippedLanguageTest : public ::testing::TestWithParam<TLanguageRow> {};

// LoadLanguage must succeed, which needs the file and its END line.
TEST_P(ShippedLanguageTest, DefinesEveryKeyWithWorkingFormats) {
    const TLanguageRow& row = GetParam();
    ASSERT_TRUE(LoadLanguage(row.FileName)) << row.FileName << " is missing or has no END line";
    TMessageRecorder messages;
    for (const AnsiString& key : InterfaceKeys())
        EXPECT_FALSE(Translate(key).empty());
    // The streamed note is evaluated only on failure, so front() is called only when there is a
    // message.
    EXPECT_TRUE(messages.Messages.empty()) << messages.Messages.front();

    // Each format must take its arguments and leave no '%' behind. FRAMES_LEFT takes one int.
    // MEMORYLEFT takes one 64-bit value. SECONDSLEFT takes a 64-bit seconds count and then an int
    // frame count, and must print them in that order.
    const AnsiString frames = Format(Translate("FRAMES_LEFT"), {4321});
    EXPECT_NE(frames.find("4321"), AnsiString::npos) << frames;
    EXPECT_EQ(frames.find('%'), AnsiString::npos) << frames;
    const AnsiString memory = Format(Translate("MEMORYLEFT"), {static_cast<std::int64_t>(65432)});
    EXPECT_NE(memory.find("65432"), AnsiString::npos) << memory;
    EXPECT_EQ(memory.find('%'), AnsiString::npos) << memory;
    const AnsiString seconds = Format(Translate("SECONDSLEFT"), {static_cast<std::int64_t>(987), 654});
    const auto s = seconds.find("987");
    const auto f = seconds.find("654");
    EXPECT_NE(s, AnsiString::npos) << seconds;
    EXPECT_NE(f, AnsiString::npos) << seconds;
    EXPECT_LT(s, f) << "seconds come before frames: " << seconds;
    EXPECT_EQ(seconds.find('%'), AnsiString::npos) << seconds;
}

// The whole file must be valid UTF-8. One of its first three lines must be a # comment naming
// UTF-8.
TEST_P(ShippedLanguageTest, IsUtf8AndSaysSoAtTheTop) {
    std::ifstream in(ProgramFolder() + GetParam().FileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(IsValidUtf8(bytes));
    std::istringstream lines(bytes);
    std::string line;
    bool stated = false;
    for (int i = 0; i < 3 && std::getline(lines, line); ++i)
        stated = stated || (line.rfind("#", 0) == 0 && line.find("UTF-8") != std::string::npos);
    EXPECT_TRUE(stated);
}

// The loader's entry count must equal the number of distinct keys the plain reader found, and each
// loaded value must match the one read for its key.
TEST_P(ShippedLanguageTest, LoadsAsOurOwnReaderSeesIt) {
    const auto expected = ReadShipped(GetParam().FileName);
    LoadLanguage(GetParam().FileName);
    ASSERT_EQ(static_cast<std::size_t>(LanguageCount), expected.size());
    for (int i = 0; i < LanguageCount; ++i)
        EXPECT_EQ(expected.at(LanguageKeys[i]), LanguageValues[i]);
}

// Each test is named after the file name up to its first '.'.
INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguageTest, ::testing::ValuesIn(LanguageRows), [](const auto& info) {
    std::string n = info.param.FileName;
    return n.substr(0, n.find('.'));
});

// ---------------------------------------------------------------------------------------------
// Start-up choice

struct TChoiceCase {
    const char* Name;
    const char* Stored;
    const char* File;
};

class LanguageChoiceTest : public ::testing::TestWithParam<TChoiceCase> {};

// Only the first character of the stored setting picks the row. An unknown letter, a lower-case
// letter or an empty string falls back to the English row.
TEST_P(LanguageChoiceTest, PicksTheRowOfTheFirstLetter) {
    EXPECT_STREQ(LanguageForSetting(GetParam().Stored).FileName, GetParam().File);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, LanguageChoiceTest,
    ::testing::Values(TChoiceCase{"English", "E", "ENGLISH.LNG"}, TChoiceCase{"French", "F", "FRANCAIS.LNG"},
                      TChoiceCase{"German", "G", "DEUTSCH.LNG"}, TChoiceCase{"Italian", "I", "ITALIANO.LNG"},
                      TChoiceCase{"Dutch", "N", "DUTCH.LNG"}, TChoiceCase{"Norwegian", "O", "NORWEGIAN.LNG"},
                      TChoiceCase{"Spanish", "S", "SPANISH.LNG"}, TChoiceCase{"Chinese", "U", "CHINESE.LNG"},
                      TChoiceCase{"Danish", "X", "DANISH.LNG"}, TChoiceCase{"Swedish", "Y", "SWEDISH.LNG"},
                      TChoiceCase{"OnlyTheFirstLetterCounts", "Gxyz", "DEUTSCH.LNG"},
                      TChoiceCase{"UnknownLetter", "Q", "ENGLISH.LNG"},
                      TChoiceCase{"LowerCase", "g", "ENGLISH.LNG"}, TChoiceCase{"Empty", "", "ENGLISH.LNG"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Switching

// A window with the main window's language targets that exist today, a recorder, and the settings
// in a folder of the test. The texts that switching changes are restored afterwards.
class SwitchLanguageTest : public LanguageFileTest {
protected:
    // The registry is redirected by environment variable into the test folder, so the stored
    // LANGUAGE letter stays inside the test. Every global that switching writes is saved here and
    // restored in TearDown.
    void SetUp() override {
        LanguageFileTest::SetUp();
        // The getenv result is copied into a string before setenv runs, because setenv may
        // invalidate the pointer.
        const char* old = std::getenv("SKARVEL_REGISTRY_DIR");
        hadRegistry_ = old != nullptr;
        if (old) oldRegistry_ = old;
        setenv("SKARVEL_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        savedExport_ = ExportThread;
        ExportThread = &recorder_;
        savedTexts_ = InterfaceTexts;
        savedRecording_ = RecordingTexts;
        savedCover_ = CoverCameraText;
        savedUncover_ = UncoverCameraText;
        savedSetting_ = SettingStrings.Language;

        // The menu items carry the names the switching code looks up. The language items are radio
        // items in group 3 under Language1, with English1 checked at the start, so checking
        // another one unchecks it.
        window_ = new TForm(nullptr);
        auto* menu = new TMainMenu(window_);
        for (const char* name : {"File1", "Exit1", "ColorCamera1", "Language1", "ABOUT1", "Histogram1",
                                 "IRIS", "HorizontalFlip1", "SetCaptureLocation1"}) {
            auto* item = new TMenuItem(window_);
            item->SetName(name);
            menu->GetItems()->Add(item);
            items_[name] = item;
        }
        for (const TLanguageRow& row : LanguageRows) {
            auto* item = new TMenuItem(window_);
            item->SetName(row.MenuItem);
            item->SetRadioItem(true);
            item->SetGroupIndex(3);
            items_["Language1"]->Add(item);
            items_[row.MenuItem] = item;
        }
        items_["English1"]->SetChecked(true);
        gain_ = new TLabel(window_);
        gain_->SetName("LblGain");
        gain_->SetParent(window_);
    }
    // The window and everything it owns are deleted first. Then the globals get their saved
    // values, and the environment variable is restored or removed as it was before.
    void TearDown() override {
        delete window_;
        ExportThread = savedExport_;
        InterfaceTexts = savedTexts_;
        RecordingTexts = savedRecording_;
        CoverCameraText = savedCover_;
        UncoverCameraText = savedUncover_;
        SettingStrings.Language = savedSetting_;
        if (hadRegistry_)
            setenv("SKARVEL_REGISTRY_DIR", oldRegistry_.c_str(), 1);
        else
            unsetenv("SKARVEL_REGISTRY_DIR");
        LanguageFileTest::TearDown();
    }

    // Reads the stored letter from the redirected registry. It returns "(none)" when nothing is
    // stored.
    static AnsiString StoredLanguage() {
        TRegistry registry;
        return ReadRegString(&registry, "LANGUAGE", "(none)");
    }

    TForm* window_ = nullptr;
    TLabel* gain_ = nullptr;
    std::map<std::string, TMenuItem*> items_;
    // ExportThread points at this object during each test, so the recording texts that switching
    // sets can be read back from it.
    TAVIExport recorder_;

private:
    TAVIExport* savedExport_ = nullptr;
    TInterfaceTexts savedTexts_;
    TRecordingTexts savedRecording_;
    std::string savedCover_, savedUncover_;
    AnsiString savedSetting_;
    bool hadRegistry_ = false;
    std::string oldRegistry_;
};

// Every expected text comes from the plain reader over the same shipped file, not from the loader.
TEST_F(SwitchLanguageTest, SetsTheExistingTargetsChecksTheItemAndStoresTheLetter) {
    const TLanguageRow& german = LanguageForSetting("G");
    const auto texts = ReadShipped(german.FileName);
    TMessageRecorder messages;
    SwitchLanguage(window_, german);

    EXPECT_TRUE(messages.Messages.empty());
    EXPECT_EQ(items_["File1"]->GetCaption(), texts.at("M_FILE"));
    EXPECT_EQ(items_["Exit1"]->GetCaption(), texts.at("M_EXIT"));
    EXPECT_EQ(items_["Histogram1"]->GetCaption(), texts.at("FRM_HISTO"));
    EXPECT_EQ(items_["ABOUT1"]->GetCaption(), texts.at("ABOUT"));
    // The later MNU_ keys replace the earlier captions of the same items.
    EXPECT_EQ(items_["HorizontalFlip1"]->GetCaption(), texts.at("MNU_HFLIP"));
    EXPECT_EQ(items_["SetCaptureLocation1"]->GetCaption(), texts.at("MNU_CAPLOC"));
    EXPECT_EQ(items_["IRIS"]->GetCaption(), texts.at("MNU_IRIS"));
    EXPECT_EQ(gain_->GetCaption(), texts.at("LBL_GAIN"));

    EXPECT_EQ(CoverCameraText, texts.at("MSG_COVERCAMERA"));
    EXPECT_EQ(UncoverCameraText, texts.at("MSG_UNCOVERCAMERA"));
    EXPECT_EQ(RecordingTexts.SetAviFile, texts.at("SETAVIFILE"));
    EXPECT_EQ(RecordingTexts.AviError, texts.at("AVIERROR"));
    EXPECT_EQ(InterfaceTexts.CameraConnecting, texts.at("CAMERA_CONNECTING"));
    EXPECT_EQ(InterfaceTexts.CameraConnected, texts.at("CAMERA_CONNECTED"));
    EXPECT_EQ(InterfaceTexts.NoCameraError, texts.at("NO_CAMERA_ERROR"));
    EXPECT_EQ(InterfaceTexts.LblDuration, texts.at("LBL_DURATION"));
    EXPECT_EQ(recorder_.FramesLeftFormat, texts.at("FRAMES_LEFT"));
    EXPECT_EQ(recorder_.MemoryLeftFormat, texts.at("MEMORYLEFT"));
    EXPECT_EQ(recorder_.SecondsLeftFormat, texts.at("SECONDSLEFT"));
    EXPECT_EQ(recorder_.CapturingText, texts.at("CAPTURING"));
    EXPECT_EQ(recorder_.SaveFrameText, texts.at("SAVE_FRAME"));

    EXPECT_TRUE(items_[german.MenuItem]->GetChecked());
    EXPECT_FALSE(items_["English1"]->GetChecked());
    EXPECT_EQ(SettingStrings.Language, "G");
    EXPECT_EQ(StoredLanguage(), "G");

    // And back: every switch replaces the texts and the stored letter.
    const TLanguageRow& swedish = LanguageForSetting("Y");
    // The second switch must replace the captions again, move the radio check and overwrite the
    // stored letter.
    SwitchLanguage(window_, swedish);
    EXPECT_EQ(items_["File1"]->GetCaption(), ReadShipped(swedish.FileName).at("M_FILE"));
    EXPECT_TRUE(items_["Swedish1"]->GetChecked());
    EXPECT_FALSE(items_[german.MenuItem]->GetChecked());
    EXPECT_EQ(StoredLanguage(), "Y");
}

TEST_F(SwitchLanguageTest, MissingFileGivesOneMessagePerKeyAndUndefTexts) {
    // The row reuses the Danish1 menu item and the letter 'X', but points to a file that does not
    // exist.
    const TLanguageRow missing{"Danish1", "Danish", "NO-SUCH-FILE.LNG", 'X'};
    TMessageRecorder messages;
    SwitchLanguage(window_, missing);
    // The load fails, so every key is undefined and gives its own message, starting with M_FILE.
    // The letter is stored all the same.
    EXPECT_EQ(messages.Messages.size(), 80u);
    EXPECT_EQ(messages.Messages.front(), "Key not found M_FILE");
    EXPECT_EQ(items_["File1"]->GetCaption(), "UNDEF:M_FILE");
    EXPECT_EQ(recorder_.FramesLeftFormat, "UNDEF:FRAMES_LEFT");
    EXPECT_EQ(StoredLanguage(), "X");
}

// SetInterface applies whatever table is loaded and reads no file. With only M_FILE defined, each
// of the other 79 keys shows one message.
TEST_F(SwitchLanguageTest, ThePartialFileKeepsWhatItHas) {
    LoadLanguageFile(Write("part.LNG", "M_FILE = Only this\nEND\n"));
    TMessageRecorder messages;
    SetInterface(window_, 'E');
    EXPECT_EQ(messages.Messages.size(), 79u);
    EXPECT_EQ(items_["File1"]->GetCaption(), "Only this");
    EXPECT_EQ(items_["Exit1"]->GetCaption(), "UNDEF:M_EXIT");
}

} // namespace
