// Tests of the registry files and INI files.
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads the whole file as bytes; a file that does not open gives an empty string, since the
// unopened stream yields no characters.
AnsiString ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the text byte for byte and truncates what was there, so tests can plant exact file
// contents, including CR LF endings, a byte order mark or a cut-off last line.
void WriteFile(const std::filesystem::path& p, const AnsiString& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Points the registry at a fresh folder for each test and restores the environment after.
class RegistryTest : public testing::Test {
protected:
    // Each test gets its own folder named from the process id and the test name, such as
    // skarvel_reg_4242_Intact, so parallel test processes and consecutive tests never share
    // registry files. The folder is only emptied here, not created; tests that plant a file call
    // create_directories first.
    void SetUp() override {
        const char* old = std::getenv("SKARVEL_REGISTRY_DIR");
        if (old) saved_ = old;
        hadOld_ = old != nullptr;
        AnsiString test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // Without this, the parameterised name would turn dir_ into a nested path.
        std::replace(test.begin(), test.end(), '/', '_'); // parameterised names hold a slash
        dir_ = std::filesystem::temp_directory_path() /
               ("skarvel_reg_" + std::to_string(::getpid()) + "_" + test);
        // Clears whatever a crashed earlier run with the same process id and test name may have
        // left.
        std::filesystem::remove_all(dir_);
        ::setenv("SKARVEL_REGISTRY_DIR", dir_.c_str(), 1);
    }
    // Restores the variable exactly as it was: an earlier value is set back, and an absent one is
    // unset again.
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        if (hadOld_)
            ::setenv("SKARVEL_REGISTRY_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("SKARVEL_REGISTRY_DIR");
    }
    std::filesystem::path dir_;
    AnsiString saved_;
    // Tells an unset variable apart from one set to an empty string, which saved_ alone cannot do.
    bool hadOld_ = false;
};

// The file name is the root key's name plus .reg, inside the folder named by SKARVEL_REGISTRY_DIR.
TEST_F(RegistryTest, FileLivesInTheConfiguredFolder) {
    EXPECT_EQ(TRegistry::FileNameOf(HKEY_LOCAL_MACHINE), (dir_ / "HKEY_LOCAL_MACHINE.reg").string());
    EXPECT_EQ(TRegistry::FileNameOf(HKEY_CURRENT_USER), (dir_ / "HKEY_CURRENT_USER.reg").string());
}

TEST_F(RegistryTest, StringsIntegersAndBoolsRoundTrip) {
    {
        TRegistry r;
        r.SetRootKey(HKEY_LOCAL_MACHINE);
        // Without create, the open fails on a fresh folder; the trailing backslash is accepted in
        // both calls.
        EXPECT_FALSE(r.OpenKey("\\Software\\Skarvo\\", false));
        ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo\\", true));
        r.WriteString("LANGUAGE", "E");
        // Quotes, a line break and a backslash must come back unchanged, so the file format has to
        // escape them.
        r.WriteString("CAPDIR", "/home/u/caps \"night\"\n\\x");
        r.WriteInteger("COUNT", -3);
        r.WriteBool("FLAG", true);
        r.CloseKey();
    }
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    // Key paths match without regard to case, and without the trailing backslash the key was
    // created with.
    ASSERT_TRUE(r.OpenKey("\\software\\SKARVO", false));
    EXPECT_TRUE(r.ValueExists("language"));
    EXPECT_EQ(r.ReadString("LANGUAGE"), "E");
    EXPECT_EQ(r.ReadString("CAPDIR"), "/home/u/caps \"night\"\n\\x");
    EXPECT_EQ(r.ReadInteger("COUNT"), -3);
    EXPECT_TRUE(r.ReadBool("FLAG"));
    // A missing string reads as empty, but ReadInteger throws both for a missing value and for
    // text that is not a number.
    EXPECT_EQ(r.ReadString("MISSING"), "");
    EXPECT_THROW(r.ReadInteger("LANGUAGE"), ERegistryException);
    EXPECT_THROW(r.ReadInteger("MISSING"), ERegistryException);
    TStringList names;
    r.GetValueNames(&names);
    // Value names come back in the order they were first written, not sorted.
    EXPECT_EQ(names.GetCommaText(), "LANGUAGE,CAPDIR,COUNT,FLAG");
    EXPECT_TRUE(r.DeleteValue("count"));
    EXPECT_FALSE(r.ValueExists("COUNT"));
    EXPECT_FALSE(r.DeleteValue("COUNT"));
    // The key line keeps the case the key was created with and drops the trailing backslash.
    const AnsiString text = ReadFile(dir_ / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_NE(text.find("[\\Software\\Skarvo]"), AnsiString::npos);
    EXPECT_NE(text.find("\"LANGUAGE\"=\"E\""), AnsiString::npos);
}

// Switching the root key switches files, and a failed open without create leaves no file behind
// for the other root.
TEST_F(RegistryTest, RootsAreSeparateFiles) {
    TRegistry r;
    r.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("KEYBOARD", "QWERTY");
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "HKEY_CURRENT_USER.reg"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "HKEY_LOCAL_MACHINE.reg"));
}

// No root key is set, so this works in HKEY_CURRENT_USER, the file later tests read as
// HKEY_CURRENT_USER.reg. Relative paths resolve against the open key, and CreateKey also makes the
// missing parent A.
TEST_F(RegistryTest, KeysRelativeCreatedAndDeleted) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software", true));
    EXPECT_TRUE(r.CreateKey("A\\B"));
    EXPECT_TRUE(r.KeyExists("a\\b"));
    EXPECT_TRUE(r.KeyExists("\\Software\\A"));
    ASSERT_TRUE(r.OpenKey("A", false));
    // CurrentPath gives the absolute path with the case used when the key was created.
    EXPECT_EQ(r.CurrentPath(), "\\Software\\A");
    EXPECT_TRUE(r.HasSubKeys());
    r.CloseKey();
    TStringList keys;
    ASSERT_TRUE(r.OpenKey("\\Software", false));
    r.GetKeyNames(&keys);
    EXPECT_EQ(keys.GetCommaText(), "A");
    // Deleting A takes its subkey B with it; a second delete reports false.
    EXPECT_TRUE(r.DeleteKey("A"));
    EXPECT_FALSE(r.KeyExists("A\\B"));
    EXPECT_FALSE(r.DeleteKey("A"));
}

// A key opened read-only throws on any write, even though the key exists.
TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\X", true));
    r.CloseKey();
    ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\X"));
    EXPECT_THROW(r.WriteString("A", "b"), ERegistryException);
}

// The hard link holds on to the old inode, so unchanged contents under the link and new contents
// under the name show that the file was replaced, not rewritten in place.
TEST_F(RegistryTest, WriteReplacesFileAndLeavesNoTemporaries) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("A", "1");
    const auto file = dir_ / "HKEY_CURRENT_USER.reg";
    // Keep a link to the old file: an atomic replace gives the name a new file and leaves the
    // old contents intact under the link.
    const auto link = dir_ / "old.link";
    std::filesystem::create_hard_link(file, link);
    const AnsiString before = ReadFile(file);
    r.WriteString("B", "2");
    EXPECT_EQ(ReadFile(link), before);
    EXPECT_NE(ReadFile(file), before);
    std::filesystem::remove(link);
    // Once the link is removed only the registry file remains, so no temporary file from the
    // replace is left.
    std::vector<AnsiString> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, (std::vector<AnsiString>{"HKEY_CURRENT_USER.reg"}));
}

// Two threads, each with its own TRegistry, write 20 distinct values into the same key; 40 names
// at the end show that neither thread's file replacement dropped values the other had written.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    auto writer = [](const char* prefix) {
        TRegistry r;
        // Returning quietly lets a failed open show up as a short count below instead of an
        // exception inside the thread.
        if (!r.OpenKey("\\Software\\Skarvo", true)) return;
        for (int i = 0; i < 20; ++i)
            r.WriteInteger(prefix + std::to_string(i), i);
    };
    std::thread a(writer, "A");
    std::thread b(writer, "B");
    a.join();
    b.join();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
    TStringList names;
    r.GetValueNames(&names);
    EXPECT_EQ(names.Count(), 40);
    EXPECT_EQ(r.ReadInteger("B19"), 19);
}

// One planted file text, the three values expected to read after it, and whether the file counts
// as damaged.
struct TDamageCase {
    const char* Name;
    AnsiString Text;
    bool Damaged;        // the next write keeps a copy of the file as it was
    AnsiString Language; // what each value reads afterwards ("" when lost)
    AnsiString ExpoDelay;
    AnsiString CapDir;
};

class DamagedFile : public RegistryTest, public testing::WithParamInterface<TDamageCase> {};

// A bad line costs that line only; the values around it still read.
TEST_P(DamagedFile, BadLinesAreSkippedAndTheRestReads) {
    // SetUp leaves the folder absent, so it is made before the file is planted.
    std::filesystem::create_directories(dir_);
    WriteFile(dir_ / "HKEY_LOCAL_MACHINE.reg", GetParam().Text);
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    // Create is true so the key opens even when the file yields nothing, as in the Garbage case.
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    EXPECT_EQ(r.ReadString("LANGUAGE"), GetParam().Language);
    EXPECT_EQ(r.ValueExists("LANGUAGE"), !GetParam().Language.empty());
    EXPECT_EQ(r.ReadString("EXPODELAY"), GetParam().ExpoDelay);
    EXPECT_EQ(r.ReadString("CAPDIR"), GetParam().CapDir);
    // The first write replaces the file; for damaged input, the old text is expected to be kept
    // first as .damaged.
    r.WriteString("GAIN", "10");
    // A fresh reader shows that the new file holds the write plus every value that survived the
    // first read.
    TRegistry again;
    again.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(again.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(again.ReadString("GAIN"), "10");
    EXPECT_EQ(again.ReadString("LANGUAGE"), GetParam().Language);
    EXPECT_EQ(again.ReadString("CAPDIR"), GetParam().CapDir);
    const auto copy = dir_ / "HKEY_LOCAL_MACHINE.reg.damaged";
    EXPECT_EQ(std::filesystem::exists(copy), GetParam().Damaged);
    if (GetParam().Damaged) {
        EXPECT_EQ(ReadFile(copy), GetParam().Text);
    }
}

// kHead holds the header and key lines, kValues holds three values, and an "end" line closes an
// intact file. A byte order mark or CR LF endings still count as intact. A missing end line, a
// missing header, lines after end or a value before any key line count as damaged. A value with a
// bad escape loses EXPODELAY alone, and a file cut inside CAPDIR loses only CAPDIR.
const AnsiString kHead = "Skarvel registry 1\n[\\Software\\Skarvo]\n";
const AnsiString kValues = "\"LANGUAGE\"=\"E\"\n\"EXPODELAY\"=\"5\"\n\"CAPDIR\"=\"/data\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        TDamageCase{"Intact", kHead + kValues + "end\n", false, "E", "5", "/data"},
        TDamageCase{"ByteOrderMark", "\xEF\xBB\xBF" + kHead + kValues + "end\n", false, "E", "5", "/data"},
        TDamageCase{"CrLf",
                    "Skarvel registry 1\r\n[\\Software\\Skarvo]\r\n\"LANGUAGE\"=\"E\"\r\n"
                    "\"EXPODELAY\"=\"5\"\r\n\"CAPDIR\"=\"/data\"\r\nend\r\n",
                    false, "E", "5", "/data"},
        TDamageCase{"HandTypedBackslash",
                    kHead + "\"LANGUAGE\"=\"E\"\n\"EXPODELAY\"=\"5\"\n\"CAPDIR\"=\"D:\\captures\"\nend\n",
                    false, "E", "5", "D:\\captures"},
        TDamageCase{"OneBadLine",
                    kHead + "\"LANGUAGE\"=\"E\"\n\"EXPODELAY\"=\"\\xZZ\"\n\"CAPDIR\"=\"/data\"\nend\n", true,
                    "E", "", "/data"},
        TDamageCase{"CutInsideValue", kHead + "\"LANGUAGE\"=\"E\"\n\"EXPODELAY\"=\"5\"\n\"CAPDIR\"=\"/da",
                    true, "E", "5", ""},
        TDamageCase{"CutBeforeEnd", kHead + kValues, true, "E", "5", "/data"},
        TDamageCase{"NoHeader", "[\\Software\\Skarvo]\n" + kValues + "end\n", true, "E", "5", "/data"},
        TDamageCase{"Garbage", "\x01\x02\xff garbage", true, "", "", ""},
        TDamageCase{
            "ValueOutsideKey",
            "Skarvel registry 1\n\"LANGUAGE\"=\"E\"\n[\\Software\\Skarvo]\n\"CAPDIR\"=\"/data\"\nend\n", true,
            "", "", "/data"},
        TDamageCase{"LinesAfterEnd", kHead + kValues + "end\n\"GAIN\"=\"3\"\n", true, "E", "5", "/data"}),
    [](const testing::TestParamInfo<TDamageCase>& info) { return AnsiString(info.param.Name); });

// Each round plants a fresh damaged file and writes once; the second copy is expected as
// .damaged.2, so the first copy is not overwritten.
TEST_F(RegistryTest, EarlierDamagedCopiesAreKept) {
    std::filesystem::create_directories(dir_);
    const auto file = dir_ / "HKEY_CURRENT_USER.reg";
    for (const char* bad : {"first bad line", "second bad line"}) {
        WriteFile(file, kHead + bad + "\n\"LANGUAGE\"=\"E\"\nend\n");
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
        EXPECT_EQ(r.ReadString("LANGUAGE"), "E");
        r.WriteString("GAIN", "10");
    }
    EXPECT_NE(ReadFile(dir_ / "HKEY_CURRENT_USER.reg.damaged").find("first bad line"), AnsiString::npos);
    EXPECT_NE(ReadFile(dir_ / "HKEY_CURRENT_USER.reg.damaged.2").find("second bad line"), AnsiString::npos);
}

// A FIFO at the settings path reads as an absent file instead of blocking in open(). Should a
// reader block after all, opening the FIFO for writing frees it, so the test ends either way.
TEST_F(RegistryTest, FifoAtTheSettingsPathGivesDefaults) {
    std::filesystem::create_directories(dir_);
    const auto reg = dir_ / "HKEY_CURRENT_USER.reg";
    const auto ini = dir_ / "settings.ini";
    // Both settings paths are FIFOs; opening one for reading with no writer would wait
    // indefinitely.
    ASSERT_EQ(::mkfifo(reg.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    // The reads run on their own thread, so a blocked open cannot stall the test thread.
    auto readBoth = std::async(std::launch::async, [&] {
        TRegistry r;
        const bool opened = r.OpenKey("\\Software\\Skarvo", false);
        TIniFile file(ini.string());
        return std::make_pair(opened, file.ReadString("Main", "Name", "default"));
    });
    const bool finished = readBoth.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished)
        for (const auto& p : {reg, ini}) {
            // On Linux, opening a FIFO read-write does not wait for a peer; this gives a blocked
            // reader its writer, and the close then gives it end of file.
            const int fd = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    EXPECT_TRUE(finished);
    const auto [opened, name] = readBoth.get();
    EXPECT_FALSE(opened);
    EXPECT_EQ(name, "default");
}

// dir_ is made a regular file, so the registry folder cannot exist: opening with create fails, a
// write throws, and a read gives the empty default.
TEST_F(RegistryTest, FolderIsAFileRaisesOnWrite) {
    std::filesystem::create_directories(dir_.parent_path());
    WriteFile(dir_, "not a folder");
    TRegistry r;
    EXPECT_FALSE(r.OpenKey("\\Software\\Skarvo", true));
    EXPECT_THROW(r.WriteString("A", "b"), ERegistryException);
    EXPECT_EQ(r.ReadString("A"), "");
    std::filesystem::remove(dir_);
}

// ------------------------------------------------------------------ INI files

class IniFileTest : public testing::Test {
protected:
    // One path per process is shared by every test in this fixture, so it is removed both before
    // and after each test.
    void SetUp() override {
        path_ =
            std::filesystem::temp_directory_path() / ("skarvel_ini_" + std::to_string(::getpid()) + ".ini");
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path path_;
};

// Section and key names match without regard to case, keys keep their write order, and ReadInteger
// returns the default for text that is not a number instead of throwing as the registry does.
TEST_F(IniFileTest, ValuesRoundTripThroughTheFile) {
    {
        TIniFile ini(path_.string());
        ini.WriteString("Main", "Name", "abc");
        ini.WriteInteger("Main", "Count", 12);
        ini.WriteBool("Other", "On", true);
    }
    TIniFile ini(path_.string());
    EXPECT_EQ(ini.ReadString("MAIN", "name", "x"), "abc");
    EXPECT_EQ(ini.ReadInteger("Main", "Count", 0), 12);
    EXPECT_TRUE(ini.ReadBool("Other", "On", false));
    EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("Main", "Name", -1), -1);
    TStringList sections, keys;
    ini.ReadSections(&sections);
    ini.ReadSection("Main", &keys);
    EXPECT_EQ(sections.GetCommaText(), "Main,Other");
    EXPECT_EQ(keys.GetCommaText(), "Name,Count");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_TRUE(ini.ValueExists("Main", "COUNT"));
}

// The comment line and the blank line before [B] survive, and the blanks around "1" are trimmed on
// read. Each edit reaches the file at once, since the text is checked while ini is still alive.
TEST_F(IniFileTest, CommentsSurviveAndEditsApply) {
    WriteFile(path_, "; settings\n[A]\nx = 1 \n\n[B]\ny=2\n");
    TIniFile ini(path_.string());
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ini.WriteString("A", "z", "3");
    ini.DeleteKey("A", "x");
    ini.EraseSection("B");
    EXPECT_EQ(ReadFile(path_), "; settings\n[A]\nz=3\n\n");
    EXPECT_FALSE(ini.SectionExists("B"));
}

// TMemIniFile keeps writes in memory until UpdateFile, which then writes the section without a
// trailing blank line.
TEST_F(IniFileTest, MemIniFileWritesOnUpdate) {
    TMemIniFile ini(path_.string());
    ini.WriteString("S", "k", "v");
    EXPECT_FALSE(std::filesystem::exists(path_));
    ini.UpdateFile();
    EXPECT_EQ(ReadFile(path_), "[S]\nk=v\n");
}

TEST_F(IniFileTest, UnwritableFileRaises) {
    TIniFile ini((path_ / "sub.ini").string()); // a folder inside a file that does not exist
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
}
} // namespace
