// Settings files that cannot be read are kept, hand-edited key lines read, INI values read back whole.
#include "common/TempFolder.h"
#include "testing/ReaderTesting.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

AnsiString ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const AnsiString& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

const AnsiString kSettings = "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"42\"\nend\n";

// A fresh settings folder per test; notices left by earlier tests are dropped.
class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SKARVEL_REGISTRY_DIR");
        hadOld_ = old != nullptr;
        if (old) saved_ = old;
        dir_ = TestRunPath("skarvel_settings");
        RemoveAll();
        fs::create_directories(dir_);
        ::setenv("SKARVEL_REGISTRY_DIR", dir_.c_str(), 1);
        TakeFileNotices();
    }
    void TearDown() override {
        RemoveAll();
        if (hadOld_)
            ::setenv("SKARVEL_REGISTRY_DIR", saved_.c_str(), 1);
        else
            ::unsetenv("SKARVEL_REGISTRY_DIR");
    }
    void RemoveAll() {
        std::error_code ec;
        if (fs::exists(dir_, ec))
            for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
                ::chmod(e.path().c_str(), e.is_directory() ? 0700 : 0600);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    AnsiString saved_;
    bool hadOld_ = false;
};

// ------------------------------------------------------------------ unreadable settings files

struct TUnreadableCase {
    const char* Name;
    // Puts something unreadable at the path; false when this run cannot make it so.
    std::function<bool(const fs::path&)> Make;
    // The kept copy is what was there.
    std::function<bool(const fs::path&)> IsKept;
};

bool KeptFile(const fs::path& p) {
    return fs::is_regular_file(fs::symlink_status(p)) && ReadFile(p).rfind(kSettings, 0) == 0;
}

const TUnreadableCase kUnreadable[] = {
    {"Oversized",
     [](const fs::path& p) {
         WriteFile(p, kSettings);
         fs::resize_file(p, (64u << 20) + 1); // sparse: no 64 MiB written
         return true;
     },
     [](const fs::path& p) { return fs::file_size(p) == (64u << 20) + 1 && KeptFile(p); }},
    {"NoReadPermission",
     [](const fs::path& p) {
         WriteFile(p, kSettings);
         ::chmod(p.c_str(), 0);
         return ::geteuid() != 0; // root reads it anyway
     },
     [](const fs::path& p) {
         ::chmod(p.c_str(), 0600);
         return KeptFile(p);
     }},
    {"SymlinkLoop", // an entry the reader cannot open, whoever runs the test
     [](const fs::path& p) {
         fs::create_symlink(p.filename(), p);
         return true;
     },
     [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }},
    {"Folder",
     [](const fs::path& p) {
         fs::create_directory(p);
         WriteFile(p / "inside", "kept");
         return true;
     },
     [](const fs::path& p) { return fs::is_directory(p) && ReadFile(p / "inside") == "kept"; }},
    {"Fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
     [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
};

class UnreadableSettingsFile : public SettingsFileTest,
                               public testing::WithParamInterface<TUnreadableCase> {};

// The registry reads defaults, tells the user once, and the first write moves the old entry aside
// as <name>.damaged before writing the new file.
TEST_P(UnreadableSettingsFile, RegistryKeepsItReadsDefaultsAndTellsOnce) {
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    if (!GetParam().Make(file)) GTEST_SKIP() << "cannot make the file unreadable when running as root";
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_FALSE(r.ValueExists("GAIN"));
    std::vector<AnsiString> notices = TakeFileNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(file.string()), AnsiString::npos) << notices[0];
    EXPECT_NE(notices[0].find("default"), AnsiString::npos) << notices[0];
    EXPECT_FALSE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_TRUE(TakeFileNotices().empty()); // once

    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("LANGUAGE", "G");
    EXPECT_TRUE(GetParam().IsKept(dir_ / "HKEY_LOCAL_MACHINE.reg.damaged"));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    TRegistry again;
    again.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(again.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(again.ReadString("LANGUAGE"), "G");
    EXPECT_TRUE(TakeFileNotices().empty());
}

TEST_P(UnreadableSettingsFile, IniFileKeepsItReadsDefaultsAndTellsOnce) {
    const fs::path file = dir_ / "settings.ini";
    if (!GetParam().Make(file)) GTEST_SKIP() << "cannot make the file unreadable when running as root";
    {
        TIniFile ini(file.string());
        EXPECT_EQ(ini.ReadString("Main", "GAIN", "10"), "10");
        TIniFile second(file.string());
        std::vector<AnsiString> notices = TakeFileNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(file.string()), AnsiString::npos) << notices[0];
        ini.WriteString("Main", "LANGUAGE", "G");
    }
    EXPECT_TRUE(GetParam().IsKept(dir_ / "settings.ini.damaged"));
    TIniFile ini(file.string());
    EXPECT_EQ(ini.ReadString("Main", "LANGUAGE", ""), "G");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableSettingsFile, testing::ValuesIn(kUnreadable),
                         [](const testing::TestParamInfo<TUnreadableCase>& info) {
                             return AnsiString(info.param.Name);
                         });

// With every copy name taken the oldest copy goes: the unreadable file is kept as the newest and
// the settings are written.
TEST_F(SettingsFileTest, AnUnreadableFileIsKeptAsTheNewestCopyWhenAllNamesAreTaken) {
    const fs::path file = dir_ / "HKEY_CURRENT_USER.reg";
    fs::create_directory(file);
    WriteFile(file / "inside", "kept");
    for (int n = 1; n <= 9; ++n)
        WriteFile(dir_ /
                      ("HKEY_CURRENT_USER.reg.damaged" + (n == 1 ? std::string() : "." + std::to_string(n))),
                  "copy " + std::to_string(n));
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("GAIN", "7");
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(ReadFile(dir_ / "HKEY_CURRENT_USER.reg.damaged"), "copy 2");
    EXPECT_EQ(ReadFile(dir_ / "HKEY_CURRENT_USER.reg.damaged.8"), "copy 9");
    EXPECT_EQ(ReadFile(dir_ / "HKEY_CURRENT_USER.reg.damaged.9" / "inside"), "kept");
    TRegistry back;
    ASSERT_TRUE(back.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(back.ReadString("GAIN"), "7");
}

// A file whose copy cannot be made at all (its name leaves no room for the suffix) is not
// replaced: the write fails and says so.
TEST_F(SettingsFileTest, AnUnreadableFileThatCannotBeKeptIsNotReplaced) {
    const fs::path file = dir_ / (std::string(250, 'n') + ".ini");
    fs::create_directory(file);
    TIniFile ini(file.string());
    EXPECT_THROW(ini.WriteString("S", "k", "v"), EIniFileException);
    EXPECT_TRUE(fs::is_directory(file));
}

// ------------------------------------------------------------------ hand-edited key lines

struct TKeyLineCase {
    const char* Name;
    AnsiString KeyLine;
};

class HandEditedKeyLine : public SettingsFileTest, public testing::WithParamInterface<TKeyLineCase> {};

TEST_P(HandEditedKeyLine, NamesTheSameKeyWithoutDamage) {
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    WriteFile(file,
              "Skarvel registry 1\n" + GetParam().KeyLine + "\n  \"GAIN\"=\"42\" \n\"CAPDIR\"=\"/d\"\nend\n");
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo\\", false));
    EXPECT_EQ(r.ReadString("GAIN"), "42");
    EXPECT_EQ(r.ReadString("CAPDIR"), "/d");
    r.WriteString("LANGUAGE", "E");
    EXPECT_FALSE(fs::exists(dir_ / "HKEY_LOCAL_MACHINE.reg.damaged"));
    EXPECT_TRUE(TakeFileNotices().empty());
    const AnsiString text = ReadFile(file);
    EXPECT_NE(text.find("[\\Software\\Skarvo]\n"), AnsiString::npos) << text;
    EXPECT_EQ(r.ReadString("GAIN"), "42");
}

INSTANTIATE_TEST_SUITE_P(Cases, HandEditedKeyLine,
                         testing::Values(TKeyLineCase{"Canonical", "[\\Software\\Skarvo]"},
                                         TKeyLineCase{"TrailingBackslash", "[\\Software\\Skarvo\\]"},
                                         TKeyLineCase{"NoLeadingBackslash", "[Software\\Skarvo]"},
                                         TKeyLineCase{"LeadingBlank", " [\\Software\\Skarvo]"},
                                         TKeyLineCase{"TabsAndBlanksInside", "\t[ Software\\\\Skarvo\\ ]  "},
                                         TKeyLineCase{"CrLf", "[\\Software\\Skarvo]\r"}),
                         [](const testing::TestParamInfo<TKeyLineCase>& info) {
                             return AnsiString(info.param.Name);
                         });

// A damaged file is still told once, and kept.
TEST_F(SettingsFileTest, BadLinesAreToldOnce) {
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    WriteFile(file, kSettings + "stray line\n");
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(r.ReadString("GAIN"), "42");
    r.CloseKey();
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(TakeFileNotices().size(), 1u);
    r.WriteString("LANGUAGE", "E");
    EXPECT_EQ(ReadFile(dir_ / "HKEY_LOCAL_MACHINE.reg.damaged"), kSettings + "stray line\n");
}

// A change made behind an open key's back is seen by its next read.
TEST_F(SettingsFileTest, ReadsSeeChangesByOthers) {
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("GAIN", "1");
    EXPECT_EQ(r.ReadString("GAIN"), "1");
    {
        TRegistry other;
        ASSERT_TRUE(other.OpenKey("\\Software\\Skarvo", false));
        other.WriteString("GAIN", "2");
    }
    EXPECT_EQ(r.ReadString("GAIN"), "2");
    WriteFile(dir_ / "HKEY_CURRENT_USER.reg",
              "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"3 by hand\"\nend\n");
    EXPECT_EQ(r.ReadString("GAIN"), "3 by hand");
}

// Many keys and one large value read whole (the speed is measured in bench/).
TEST_F(SettingsFileTest, ManyKeysAndALargeValueRead) {
    AnsiString text = "Skarvel registry 1\n";
    for (int k = 0; k < 2000; ++k)
        text += "[\\Software\\K" + std::to_string(k) + "]\n\"V\"=\"" + std::to_string(k) + "\"\n";
    const AnsiString big(3 << 20, 'x');
    text += "[\\Software\\Skarvo]\n\"BIG\"=\"" + big + "\\n\"\nend\n";
    WriteFile(dir_ / "HKEY_CURRENT_USER.reg", text);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\k1999", false));
    EXPECT_EQ(r.ReadString("v"), "1999");
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(r.ReadString("BIG"), big + "\n");
    TStringList names;
    r.OpenKey("\\Software", false);
    r.GetKeyNames(&names);
    EXPECT_EQ(names.Count(), 2001);
}

// A settings file is parsed once while it stays as it is, however many readers open, read and close
// its keys; a change by hand or a write is read again.
TEST_F(SettingsFileTest, ParsedOnceWhileUnchanged) {
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    fs::create_directories(dir_);
    WriteFile(file, kSettings);
    auto readGain = [] {
        TRegistry r;
        r.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!r.OpenKey("\\Software\\Skarvo", false)) return AnsiString("no key");
        const AnsiString gain = r.ValueExists("GAIN") ? r.ReadString("GAIN") : AnsiString("missing");
        r.CloseKey();
        return gain;
    };
    const unsigned long before = ReaderTesting::SettingsParses();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(readGain(), "42");
    EXPECT_EQ(ReaderTesting::SettingsParses() - before, 1u);

    WriteFile(file, "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"7\"\nend\n");
    EXPECT_EQ(readGain(), "7");
    EXPECT_EQ(readGain(), "7");
    EXPECT_EQ(ReaderTesting::SettingsParses() - before, 2u);

    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(w.OpenKey("\\Software\\Skarvo", false));
        w.WriteString("GAIN", "8");
    }
    EXPECT_EQ(readGain(), "8");
    EXPECT_EQ(readGain(), "8");
    EXPECT_EQ(ReaderTesting::SettingsParses() - before, 3u); // the write changes the parse it had
}

// A settings file of up to 4 MiB is read, and one the program accepts can be saved: in place when
// the saved file stays within 4 MiB, else it is kept aside whole as a larger one is and a new file
// holds the write. One byte more is not a settings file: the defaults are used, the user is told,
// and the first write keeps it aside. No write makes a file the next start would not read.
struct TLimitCase {
    const char* Name;
    AnsiString Head;  // the file up to its padding value
    std::size_t Size; // of the whole file
    AnsiString Value; // written to GAIN
    bool Read;        // the file's settings are read
    bool KeptAside;   // the write keeps the file aside and starts a new one
};

const AnsiString kProgramHead = "Skarvel registry 1\n\n[\\Software\\Skarvo]\n\"GAIN\"=\"42\"\n\"PAD\"=\"";
const AnsiString kHandHead = "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"42\"\n\"PAD\"=\"";
constexpr std::size_t kLimit = std::size_t(4) << 20;

void PrintTo(const TLimitCase& c, std::ostream* os) {
    *os << c.Name;
}

class SettingsFileAtTheLimit : public SettingsFileTest, public testing::WithParamInterface<TLimitCase> {};

TEST_P(SettingsFileAtTheLimit, IsSavedOrKeptAside) {
    const TLimitCase& c = GetParam();
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    const AnsiString tail = "\"\nend\n";
    const AnsiString text = c.Head + AnsiString(c.Size - c.Head.size() - tail.size(), 'x') + tail;
    WriteFile(file, text);
    ASSERT_EQ(fs::file_size(file), c.Size);
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.OpenKey("\\Software\\Skarvo", false), c.Read);
    EXPECT_EQ(r.ReadString("GAIN"), c.Read ? "42" : "");
    std::vector<AnsiString> notices = TakeFileNotices();
    ASSERT_EQ(notices.size(), c.Read ? 0u : 1u);
    if (!c.Read) {
        EXPECT_NE(notices[0].find("too large"), AnsiString::npos) << notices[0];
    }

    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
    r.WriteString("GAIN", c.Value);
    EXPECT_EQ(r.ReadString("GAIN"), c.Value);
    const fs::path damaged = dir_ / "HKEY_LOCAL_MACHINE.reg.damaged";
    ASSERT_EQ(fs::exists(damaged), c.KeptAside);
    if (c.KeptAside) {
        EXPECT_EQ(ReadFile(damaged), text) << "kept whole";
        EXPECT_FALSE(r.ValueExists("PAD")) << "a new file holds the write";
        notices = TakeFileNotices();
        if (c.Read) { // the user is told where the file went
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].find(damaged.string()), AnsiString::npos) << notices[0];
        }
    } else {
        EXPECT_EQ(fs::file_size(file), c.Size) << "saved in place";
        EXPECT_EQ(r.ReadString("PAD").size(), c.Size - c.Head.size() - tail.size());
        EXPECT_TRUE(TakeFileNotices().empty());
    }
    EXPECT_LE(fs::file_size(file), kLimit);
    TRegistry back;
    back.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(back.OpenKey("\\Software\\Skarvo", false)) << "the next start reads it";
    EXPECT_EQ(back.ReadString("GAIN"), c.Value);
    // A value too large for any settings file is refused, and the file stays.
    const AnsiString before = ReadFile(file);
    EXPECT_THROW(back.WriteString("BIG", AnsiString(kLimit, 'y')), ERegistryException);
    EXPECT_EQ(ReadFile(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileAtTheLimit,
    testing::Values(TLimitCase{"SavedAsItIs", kProgramHead, kLimit, "43", true, false},
                    TLimitCase{"GrowsPastTheLimit", kProgramHead, kLimit, "4242", true, true},
                    TLimitCase{"SavedLarger", kHandHead, kLimit, "43", true, true},
                    TLimitCase{"OneByteOver", kProgramHead, kLimit + 1, "43", false, true}),
    [](const testing::TestParamInfo<TLimitCase>& info) { return AnsiString(info.param.Name); });

// ------------------------------------------------------------------ settings files behind links

// A settings file that is a symbolic link stays one: the file it leads to is replaced, atomically,
// in that file's own folder, which keeps no temporary file.
struct TLinkCase {
    const char* Name;
    // Makes the link at path, leading (perhaps through others) to target.
    std::function<void(const fs::path& path, const fs::path& target)> Make;
    bool TargetExists; // else the link dangles and the write creates the file
};

const TLinkCase kLinks[] = {
    {"Absolute", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, true},
    {"Relative",
     [](const fs::path& p, const fs::path& t) {
         fs::create_symlink(fs::path("..") / t.parent_path().filename() / t.filename(), p);
     },
     true},
    {"Chain",
     [](const fs::path& p, const fs::path& t) {
         // Each relative link is taken from its own folder.
         fs::create_symlink(t.filename(), t.parent_path() / "middle.reg");
         fs::create_symlink(t.parent_path() / "middle.reg", p.parent_path() / "first.reg");
         fs::create_symlink("first.reg", p);
     },
     true},
    {"Dangling", [](const fs::path& p, const fs::path& t) { fs::create_symlink(t, p); }, false},
};

void PrintTo(const TLinkCase& c, std::ostream* os) {
    *os << c.Name;
}

class LinkedSettingsFile : public SettingsFileTest, public testing::WithParamInterface<TLinkCase> {
protected:
    // Makes the link named name in the settings folder, leading to the shared folder's file, which
    // holds initial unless the link dangles.
    fs::path Link(const AnsiString& name, const AnsiString& initial) {
        settings_ = dir_ / "settings";
        shared_ = dir_ / "shared";
        target_ = shared_ / "skarvel.settings";
        fs::create_directories(settings_);
        fs::create_directories(shared_);
        if (GetParam().TargetExists) WriteFile(target_, initial);
        GetParam().Make(settings_ / name, target_);
        ::setenv("SKARVEL_REGISTRY_DIR", settings_.c_str(), 1);
        before_ = Inode();
        return settings_ / name;
    }
    // The link stays, the file it leads to was replaced by one that holds written, and neither
    // folder keeps a temporary file.
    void ExpectWrittenThrough(const fs::path& link, const AnsiString& written) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link was replaced";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target_)));
        EXPECT_NE(Inode(), before_) << "replaced, not rewritten in place";
        const AnsiString text = ReadFile(target_);
        EXPECT_NE(text.find(written), AnsiString::npos) << text;
        for (const fs::path& folder : {settings_, shared_})
            for (const auto& e : fs::directory_iterator(folder))
                EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
        EXPECT_TRUE(TakeFileNotices().empty());
    }
    ino_t Inode() const {
        struct stat info {};
        return ::stat(target_.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    }
    fs::path settings_, shared_, target_;
    ino_t before_ = 0;
};

TEST_P(LinkedSettingsFile, RegistryWritesThrough) {
    const fs::path file = Link("HKEY_LOCAL_MACHINE.reg", kSettings);
    {
        TRegistry r;
        r.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", true));
        r.WriteString("LANGUAGE", "G");
    }
    ExpectWrittenThrough(file, "\"LANGUAGE\"=\"G\"");
    TRegistry back;
    back.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(back.OpenKey("\\Software\\Skarvo", false));
    EXPECT_EQ(back.ReadString("LANGUAGE"), "G");
    EXPECT_EQ(back.ReadString("GAIN"), GetParam().TargetExists ? "42" : "");
}

TEST_P(LinkedSettingsFile, IniFileWritesThrough) {
    const fs::path file = Link("skarvel.ini", "[Main]\nGAIN=42\n");
    TIniFile(file.string()).WriteString("Main", "LANGUAGE", "G");
    ExpectWrittenThrough(file, "LANGUAGE=G");
    TIniFile back(file.string());
    EXPECT_EQ(back.ReadString("Main", "GAIN", ""), GetParam().TargetExists ? "42" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedSettingsFile, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<TLinkCase>& info) {
                             return AnsiString(info.param.Name);
                         });

// ------------------------------------------------------------------ a copy that cannot be made

// Files may grow no further than a limit for the time of a test; the signal that a write past it
// raises is ignored, so the write fails with EFBIG.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*signal_)(int) = SIG_DFL;
};

// A damaged file whose .damaged copy cannot be made is not replaced, and the failure names the
// copy's own error and says the file was not kept, wherever the copy stops.
struct TCopyCutCase {
    const char* Name;
    std::size_t Stray; // bytes of the line that does not parse
    rlim_t Limit;      // where the copy stops
};

void PrintTo(const TCopyCutCase& c, std::ostream* os) {
    *os << c.Name;
}

class DamagedCopyCut : public SettingsFileTest, public testing::WithParamInterface<TCopyCutCase> {};

TEST_P(DamagedCopyCut, IsReportedWithItsOwnError) {
    const fs::path file = dir_ / "HKEY_LOCAL_MACHINE.reg";
    const AnsiString damaged = kSettings + AnsiString(GetParam().Stray, 's') + "\n";
    WriteFile(file, damaged);
    TRegistry r;
    r.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
    const std::vector<AnsiString> notices = TakeFileNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].find("is kept as"), AnsiString::npos) << "nothing is kept yet: " << notices[0];
    AnsiString message;
    {
        const TFileSizeLimit limit(GetParam().Limit);
        try {
            r.WriteString("LANGUAGE", "G");
        } catch (const ERegistryException& e) {
            message = e.Message();
        }
    }
    EXPECT_NE(message.find(std::strerror(EFBIG)), AnsiString::npos) << message;
    EXPECT_EQ(message.find(std::strerror(EIO)), AnsiString::npos) << message;
    EXPECT_NE(message.find("could not be kept"), AnsiString::npos) << message;
    EXPECT_EQ(ReadFile(file), damaged) << "not replaced";
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "HKEY_LOCAL_MACHINE.reg") << "no copy left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedCopyCut,
                         testing::Values(TCopyCutCase{"InItsFirstBlock", 40, 40},
                                         TCopyCutCase{"AfterAKilobyte", 2200, 1024},
                                         TCopyCutCase{"AfterManyBlocks", 300000, 200000}),
                         [](const testing::TestParamInfo<TCopyCutCase>& info) {
                             return AnsiString(info.param.Name);
                         });

// ------------------------------------------------------------------ INI values

struct TIniValueCase {
    const char* Name;
    AnsiString Value;
};

class IniValue : public SettingsFileTest, public testing::WithParamInterface<TIniValueCase> {};

TEST_P(IniValue, ReadsBackWholeAndAddsNoLines) {
    const fs::path file = dir_ / "values.ini";
    {
        TIniFile ini(file.string());
        ini.WriteString("Main", "Text", GetParam().Value);
        ini.WriteString("Main", "After", "1");
    }
    TIniFile ini(file.string());
    EXPECT_EQ(ini.ReadString("Main", "Text", "?"), GetParam().Value);
    EXPECT_EQ(ini.ReadString("Main", "After", "?"), "1");
    TStringList sections, keys;
    ini.ReadSections(&sections);
    ini.ReadSection("Main", &keys);
    EXPECT_EQ(sections.GetCommaText(), "Main");
    EXPECT_EQ(keys.GetCommaText(), "Text,After");
    const AnsiString text = ReadFile(file);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniValue,
    testing::Values(
        TIniValueCase{"Plain", "abc"}, TIniValueCase{"Empty", ""}, TIniValueCase{"LineBreak", "one\ntwo"},
        TIniValueCase{"PastedSection", "x\r\n[Other]\r\nkey=value\n"}, TIniValueCase{"Blanks", "  padded  "},
        TIniValueCase{"Quoted", "\"q\""}, TIniValueCase{"QuotedWithEscapes", "\"a\\nb\""},
        TIniValueCase{"Tab", "a\tb"}, TIniValueCase{"Control", AnsiString("a\x01z\x7F", 4)},
        TIniValueCase{"BackslashPath", "C:\\new\\table"}, TIniValueCase{"QuoteInside", "say \"hi\" now"}),
    [](const testing::TestParamInfo<TIniValueCase>& info) { return AnsiString(info.param.Name); });

// Values written by hand: quotes enclosing one escaped text are taken off, others stay.
TEST_F(SettingsFileTest, HandWrittenIniValues) {
    const fs::path file = dir_ / "hand.ini";
    WriteFile(file, "[S]\na=\"x\\ty\"\nb=\"one\" and \"two\"\nc=C:\\new\nd=  \"  s  \"  \ne=\"\\q\"\n");
    TIniFile ini(file.string());
    EXPECT_EQ(ini.ReadString("S", "a", ""), "x\ty");
    EXPECT_EQ(ini.ReadString("S", "b", ""), "\"one\" and \"two\"");
    EXPECT_EQ(ini.ReadString("S", "c", ""), "C:\\new");
    EXPECT_EQ(ini.ReadString("S", "d", ""), "  s  ");
    EXPECT_EQ(ini.ReadString("S", "e", ""), "\\q");
}

// ------------------------------------------------------------------ names that read back

// One name through every store. Registry value names hold anything (quoted and escaped); a key
// part, an INI section or an INI key that the file cannot give back whole is refused.
struct TNameCase {
    const char* Label;
    AnsiString Name;
    bool KeyRefused;     // as a registry key part (and a registry-as-INI section)
    bool SectionRefused; // as an INI section
    bool IniKeyRefused;  // as an INI key
};

const TNameCase kNames[] = {
    {"TrailingBlank", "A ", true, true, true}, {"LeadingBlank", " A", true, true, true},
    {"TrailingTab", "A\t", true, true, true},  {"BlankOnly", " ", true, true, true},
    {"Equals", "a=b", false, false, true},     {"Semicolon", ";a", false, false, true},
    {"Brackets", "[a]", false, false, true},   {"LineBreak", "a\nb", true, true, true},
    {"Plain", "Name", false, false, false},    {"InnerBlank", "a b", false, false, false},
};

void PrintTo(const TNameCase& c, std::ostream* os) {
    *os << c.Label;
}

class SettingsName : public SettingsFileTest, public testing::WithParamInterface<TNameCase> {
protected:
    // The program's own key with its value, and a neighbour that no write may touch.
    void SeedRegistry() {
        WriteFile(dir_ / "HKEY_CURRENT_USER.reg",
                  "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"10\"\n"
                  "[\\Software\\Rv\\Hist]\n\"OTHER\"=\"o\"\nend\n");
    }
    void ExpectOthersUnchanged() {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
        EXPECT_EQ(r.ReadString("GAIN"), "10");
        ASSERT_TRUE(r.OpenKey("\\Software\\Rv\\Hist", false));
        EXPECT_EQ(r.ReadString("OTHER"), "o");
        EXPECT_FALSE(fs::exists(dir_ / "HKEY_CURRENT_USER.reg.damaged"));
        EXPECT_TRUE(TakeFileNotices().empty());
    }
};

TEST_P(SettingsName, AsRegistryKeyPart) {
    SeedRegistry();
    const fs::path file = dir_ / "HKEY_CURRENT_USER.reg";
    const AnsiString key = "\\Software\\Skarvo\\" + GetParam().Name;
    const AnsiString before = ReadFile(file);
    auto write = [&] {
        TRegistry w;
        if (!w.OpenKey(key, true)) return false;
        w.WriteString("GAIN", "99");
        w.WriteInteger("COUNT", 2147483647);
        return true;
    };
    EXPECT_EQ(write(), !GetParam().KeyRefused);
    TRegistry r;
    EXPECT_EQ(r.OpenKey(key, false), !GetParam().KeyRefused);
    if (GetParam().KeyRefused) {
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_FALSE(r.KeyExists(key));
        EXPECT_FALSE(r.CreateKey(key));
    } else {
        EXPECT_EQ(r.ReadString("GAIN"), "99");
        EXPECT_EQ(r.ReadInteger("COUNT"), 2147483647);
        TStringList names;
        ASSERT_TRUE(r.OpenKey("\\Software\\Skarvo", false));
        r.GetKeyNames(&names);
        ASSERT_EQ(names.Count(), 1);
        EXPECT_EQ(names[0], GetParam().Name);
        const auto size = fs::file_size(file);
        EXPECT_TRUE(write());
        EXPECT_EQ(fs::file_size(file), size);
    }
    ExpectOthersUnchanged();
}

TEST_P(SettingsName, AsRegistryValueName) {
    SeedRegistry();
    const fs::path file = dir_ / "HKEY_CURRENT_USER.reg";
    auto write = [&] {
        TRegistry w;
        ASSERT_TRUE(w.OpenKey("\\Software\\Rv\\Hist", false));
        w.WriteString(GetParam().Name, "value");
    };
    write();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Rv\\Hist", false));
    EXPECT_TRUE(r.ValueExists(GetParam().Name));
    EXPECT_EQ(r.ReadString(GetParam().Name), "value");
    TStringList names;
    r.GetValueNames(&names);
    EXPECT_EQ(names.IndexOf(GetParam().Name), 1);
    const auto size = fs::file_size(file);
    write();
    EXPECT_EQ(fs::file_size(file), size);
    ExpectOthersUnchanged();
}

TEST_P(SettingsName, AsRegistryIniSectionAndIdent) {
    SeedRegistry();
    const fs::path file = dir_ / "HKEY_CURRENT_USER.reg";
    const bool refused = GetParam().KeyRefused;
    auto write = [&] {
        TRegistryIniFile ini("Software\\Rv", false);
        ini.WriteString("Hist", GetParam().Name, "by ident");
        if (refused)
            EXPECT_THROW(ini.WriteString(GetParam().Name, "k", "in section"), ERegistryException);
        else
            ini.WriteString(GetParam().Name, "k", "in section");
        EXPECT_EQ(ini.ReadString("Hist", GetParam().Name, "?"), "by ident"); // a kept change reads back
        ini.UpdateFile();
    };
    write();
    TRegistryIniFile back("Software\\Rv");
    EXPECT_EQ(back.ReadString("Hist", GetParam().Name, "?"), "by ident");
    EXPECT_EQ(back.ReadString(GetParam().Name, "k", "?"), refused ? "?" : "in section");
    EXPECT_EQ(back.ReadString("Hist", "OTHER", "?"), "o");
    const auto size = fs::file_size(file);
    write();
    EXPECT_EQ(fs::file_size(file), size);
    ExpectOthersUnchanged();
}

TEST_P(SettingsName, AsIniSectionAndKey) {
    const fs::path file = dir_ / "names.ini";
    WriteFile(file, "[Main]\nGAIN=10\n");
    struct {
        const char* Section;
        AnsiString SectionName;
        AnsiString Key;
        bool Refused;
    } const uses[] = {{"section", GetParam().Name, "k", GetParam().SectionRefused},
                      {"key", "S", GetParam().Name, GetParam().IniKeyRefused}};
    for (const auto& use : uses) {
        SCOPED_TRACE(use.Section);
        const AnsiString before = ReadFile(file);
        auto write = [&] {
            TIniFile ini(file.string());
            ini.WriteString(use.SectionName, use.Key, "v");
        };
        if (use.Refused) {
            EXPECT_THROW(write(), EIniFileException);
            EXPECT_EQ(ReadFile(file), before);
            TIniFile back(file.string());
            EXPECT_FALSE(back.ValueExists(use.SectionName, use.Key));
        } else {
            write();
            TIniFile back(file.string());
            EXPECT_EQ(back.ReadString(use.SectionName, use.Key, "?"), "v");
            TStringList names;
            back.ReadSection(use.SectionName, &names);
            EXPECT_NE(names.IndexOf(use.Key), -1) << names.GetCommaText();
            back.ReadSections(&names);
            EXPECT_NE(names.IndexOf(use.SectionName), -1) << names.GetCommaText();
            const auto size = fs::file_size(file);
            write();
            write();
            EXPECT_EQ(fs::file_size(file), size) << ReadFile(file);
        }
        TIniFile back(file.string());
        EXPECT_EQ(back.ReadString("Main", "GAIN", "?"), "10");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<TNameCase>& info) {
                             return AnsiString(info.param.Label);
                         });

// The registry seen as an INI file keeps its writes until UpdateFile: one replacement of the file
// for many values, reads see the kept values, and an erased section reads as missing.
TEST_F(SettingsFileTest, RegistryIniFileWritesKeptChangesInOneReplacement) {
    const fs::path file = dir_ / "HKEY_CURRENT_USER.reg";
    TRegistryIniFile ini("Software\\Rv", false);
    ini.WriteString("Old", "x", "1");
    ini.UpdateFile();
    auto inode = [&] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    const ino_t firstInode = inode();
    ASSERT_NE(firstInode, ino_t{0});
    for (int i = 1; i <= 200; ++i)
        ini.WriteString("Hist", "LOOKUPDISPL" + std::to_string(i), "entry " + std::to_string(i));
    ini.WriteInteger("Hist", "LOOKUPCOUNT", 200);
    ini.EraseSection("Old");
    EXPECT_FALSE(ini.ValueExists("Old", "x"));
    EXPECT_EQ(ini.ReadInteger("Hist", "LOOKUPCOUNT", 0), 200);
    EXPECT_EQ(inode(), firstInode); // nothing written yet
    ini.UpdateFile();
    EXPECT_NE(inode(), firstInode);

    TRegistryIniFile back("Software\\Rv");
    EXPECT_EQ(back.ReadString("Hist", "LOOKUPDISPL200", "?"), "entry 200");
    EXPECT_EQ(back.ReadString("Hist", "LOOKUPCOUNT", "?"), "200");
    EXPECT_EQ(back.ReadString("Old", "x", "gone"), "gone");
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename(), "HKEY_CURRENT_USER.reg"); // no temporaries, no copies
}
} // namespace
