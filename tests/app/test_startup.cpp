// Start-up pieces of the main window: stored settings, their defaults and the screen-size layout.
#include "Main.h"
#include "Settings.h"
#include "VideoCapture.h"
#include "preview.h"
#include "AVIExport.h"
#include "common/EnvScope.h"
#include "common/TempFolder.h"
#include "main_window_support.h"
#include "vcl/FormReader.h"
#include "vcl/Registry.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct IntCase {
    const char* name;
    const char* stored;
    int defaultValue;
    int expected;
};

class SettingToIntTest : public testing::TestWithParam<IntCase> {};

// The cases fit a reading of "0" plus the text. "" becomes "0" and gives 0 even with default 1,
// while "-5" becomes "0-5" and gives the default 7.
TEST_P(SettingToIntTest, ReadsZeroFollowedByTheStoredText) {
    EXPECT_EQ(SettingToInt(GetParam().stored, GetParam().defaultValue), GetParam().expected);
}

// "99999999999" is past the range of int, so it gives the default rather than a wrapped value.
INSTANTIATE_TEST_SUITE_P(Values, SettingToIntTest,
                         testing::Values(IntCase{"number", "250", 1, 250}, IntCase{"empty_is_zero", "", 1, 0},
                                         IntCase{"zero", "0", 7, 0},
                                         IntCase{"letters_give_default", "abc", 7, 7},
                                         IntCase{"negative_gives_default", "-5", 7, 7},
                                         IntCase{"trailing_junk_gives_default", "12x", 7, 7},
                                         IntCase{"too_large_gives_default", "99999999999", 7, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// A private settings folder for each test.
class SettingsTest : public testing::Test {
protected:
    SettingsTest()
        : folder_(TestRunPath("skarvel-startup")), scope_("SKARVEL_REGISTRY_DIR", folder_.string()) {
        // The folder is only removed, not made. AnEmptyNameWritesNothing relies on its absence,
        // and AFailedWriteIsToldOnce puts a file at its path.
        fs::remove_all(folder_);
    }
    ~SettingsTest() override { fs::remove_all(folder_); }

    // Joins the text of every file in the folder, so a setting name can be searched for whatever
    // the store's file is called. directory_iterator throws if the folder is missing.
    std::string StoreText() const {
        std::stringstream text;
        for (const auto& entry : fs::directory_iterator(folder_))
            text << std::ifstream(entry.path()).rdbuf();
        return text.str();
    }

    fs::path folder_;
    TEnvironmentScope scope_;
};

TEST_F(SettingsTest, AnAbsentKeyOrValueGivesTheDefault) {
    TRegistry registry;
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "10"), "10");
    WriteRegString(&registry, "GAIN", "42");
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "10"), "42");
    // REDBALANCE is absent from an existing key, and that gives the default just as an absent key
    // does.
    EXPECT_EQ(ReadRegString(&registry, "REDBALANCE", "100"), "100");
}

TEST_F(SettingsTest, AnEmptyNameWritesNothing) {
    TRegistry registry;
    WriteRegString(&registry, "", "lost");
    // Passes whether the folder was never made or was made and left empty.
    EXPECT_FALSE(fs::exists(folder_) && !fs::is_empty(folder_));
}

TEST_F(SettingsTest, TheExitWritesTheTenStringsAsTheyStand) {
    TSettingStrings settings;
    settings.ExpoLength = "100";
    settings.ExpoDelay = "250";
    settings.CapDir = "/data/night";
    WriteSettingStrings(settings);

    TRegistry registry;
    EXPECT_EQ(ReadRegString(&registry, "EXPODELAY", "0"), "250");
    EXPECT_EQ(ReadRegString(&registry, "CAPDIR", ""), "/data/night");
    // ExpoCount was not set here, yet it is stored as 1, the value an unset TSettingStrings
    // carries.
    EXPECT_EQ(ReadRegString(&registry, "EXPOCOUNT", "x"), "1");
    const std::string text = StoreText();
    for (const char* name : {"EXPOLENGTH", "EXPODELAY", "EXPOCOUNT", "CAPFILE", "CAPDIR", "COLORMODE",
                             "REDBALANCE", "GREENBALANCE", "BLUEBALANCE", "GAIN"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

// A damaged settings file with all nine copy names taken: the exit still writes the settings, the
// oldest copy making room for the newest.
TEST_F(SettingsTest, TheExitWritesWhenEveryDamagedCopyNameIsTaken) {
    fs::create_directories(folder_);
    const fs::path file = folder_ / "HKEY_LOCAL_MACHINE.reg";
    std::ofstream(file) << "Skarvel registry 1\n[\\Software\\Skarvo]\nstray line\n\"GAIN\"=\"42\"\nend\n";
    // Names the nine copies .damaged, .damaged.2 up to .damaged.9.
    for (int n = 1; n <= 9; ++n)
        std::ofstream(file.string() + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n)))
            << "copy " << n;
    TRegistry registry;
    // The stray line does not stop the values after it from being read.
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "10"), "42");
    TSettingStrings settings;
    settings.Gain = "77";
    EXPECT_TRUE(WriteSettingStrings(settings));
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "10"), "77");
    EXPECT_NE(StoreText().find("stray line"), std::string::npos); // the newest copy, .damaged.9
    std::stringstream oldest;
    oldest << std::ifstream(file.string() + ".damaged").rdbuf();
    // "copy 1" is gone, and every other copy has moved down one name to make room for the newest
    // at .damaged.9.
    EXPECT_EQ(oldest.str(), "copy 2");
    TakeFileNotices();
}

// Settings that cannot be written are told once, never dropped without a word.
TEST_F(SettingsTest, AFailedWriteIsToldOnce) {
    fs::create_directories(folder_.parent_path());
    // A plain file at the folder's path makes every write below fail.
    std::ofstream(folder_) << "a file where the settings folder should be";
    TakeFileNotices();
    std::vector<AnsiString> boxes;
    const UserTesting::TDialogHook previous = UserTesting::SetDialogHook([&](TDialogRequest& r) {
        if (r.Kind == TDialogRequest::dkMessageBox) boxes.push_back(r.Text);
        return IDOK;
    });
    TRegistry registry;
    EXPECT_FALSE(WriteRegString(&registry, "LANGUAGE", "D"));
    EXPECT_FALSE(WriteRegString(&registry, "KEYBOARD", "QWERTY"));
    // Three failing writes, and the assertion below allows only one box between them.
    EXPECT_FALSE(WriteSettingStrings(TSettingStrings{}));
    UserTesting::SetDialogHook(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be saved"), AnsiString::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(folder_.string()), AnsiString::npos) << boxes[0];
    fs::remove(folder_);
}

// Each replacement of the settings file is one rename onto its name; the exit makes one (start-up
// has stored the language, so the key exists).
TEST_F(SettingsTest, TheExitReplacesTheSettingsFileOnce) {
    {
        // The block ends the registry object before the watch starts, so the settings file exists
        // and the exit's write is a replacement.
        TRegistry registry;
        WriteRegString(&registry, "LANGUAGE", "E");
    }
    // IN_NONBLOCK makes read return -1 once the queue is empty, which ends the loop below.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    WriteSettingStrings(TSettingStrings{});
    int replacements = 0;
    // Each event takes sizeof(inotify_event) plus len bytes, len covering the padded name. The
    // buffer is aligned so the cast below lands on a whole event.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = read(watch, buffer, sizeof buffer);
        if (n <= 0) break;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Only a rename onto the settings file's name counts. Close-after-write events on any
            // other file are ignored.
            if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                std::string(event->name) == "HKEY_LOCAL_MACHINE.reg")
                ++replacements;
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(replacements, 1);
    TRegistry registry;
    // An empty TSettingStrings stores the defaults: GAIN 10 and EXPOCOUNT 1.
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "x"), "10");
    EXPECT_EQ(ReadRegString(&registry, "EXPOCOUNT", "x"), "1");
}

// The main window read from its form description without running its start-up handler.
class MainWindowTest : public SettingsTest {
protected:
    void SetUp() override {
        window_ = std::make_unique<TMainWindowObjects>();
        // An assertion failing in SetUp skips the test body, so form_ is never used unset.
        ASSERT_TRUE(window_->Loaded);
        form_ = window_->Form;
    }
    // The window goes before the SettingsTest destructor removes the folder.
    void TearDown() override { window_.reset(); }
    std::unique_ptr<TMainWindowObjects> window_;
    TForm1* form_ = nullptr;
};

TEST_F(MainWindowTest, FirstRunReadsTheDefaults) {
    SettingStrings = TSettingStrings{};
    form_->ReadSettings();
    form_->RefreshSettingStrings();
    EXPECT_EQ(SettingStrings.ExpoCount, "1");
    EXPECT_EQ(SettingStrings.ExpoDelay, "0");
    EXPECT_EQ(form_->BaseName, "");
    EXPECT_EQ(CaptureDir, "");
    EXPECT_FALSE(form_->ColorCamera1->GetChecked());
    EXPECT_EQ(SettingStrings.RedBalance, "100");
    EXPECT_EQ(SettingStrings.Gain, "10");
    // The capture thread's green gain takes the default gain of 10.
    EXPECT_EQ(CaptureThread->GreenGain, 10);
}

TEST_F(MainWindowTest, AnEmptyStoredCountMeansUnlimitedAndColourModeIsRead) {
    {
        TRegistry registry;
        // An empty count is read as "0", matching the empty case of SettingToInt.
        WriteRegString(&registry, "EXPOCOUNT", "");
        WriteRegString(&registry, "COLORMODE", "T");
        WriteRegString(&registry, "GAIN", "not a number");
    }
    form_->ReadSettings();
    form_->RefreshSettingStrings();
    EXPECT_EQ(SettingStrings.ExpoCount, "0");
    EXPECT_TRUE(form_->ColorCamera1->GetChecked());
    EXPECT_EQ(CaptureThread->ColorMode, 1);
    // A gain that is not a number falls back to the default 10.
    EXPECT_EQ(SettingStrings.Gain, "10");
}

struct LayoutCase {
    const char* name;
    const char* screen;
    bool small;
};

class ScreenLayoutTest : public MainWindowTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ScreenLayoutTest, OnlyAnExactEightHundredBySixHundredScreenIsSmall) {
    // The size comes from SKARVEL_SCREEN_SIZE for this test only. 800x601 shows that one pixel
    // more is already the large layout.
    TEnvironmentScope screen("SKARVEL_SCREEN_SIZE", GetParam().screen);
    form_->ApplyScreenLayout();
    if (GetParam().small) {
        EXPECT_EQ(form_->GetBorderStyle(), bsNone);
        EXPECT_EQ(form_->GetWindowState(), wsMaximized);
    } else {
        EXPECT_NE(form_->GetBorderStyle(), bsNone);
        EXPECT_EQ(form_->GetWidth(), 800);
        EXPECT_EQ(form_->GetHeight(), 570);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         testing::Values(LayoutCase{"exact", "800x600", true},
                                         LayoutCase{"one_taller", "800x601", false},
                                         LayoutCase{"large", "1280x1024", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(MainWindowTest, TheZoomMenuSetsThePreviewZoomAndScrollsBackToTheOrigin) {
    const std::pair<const char*, int> items[] = {
        {"N251", 25}, {"N501", 50}, {"N2001", 200}, {"N4001", 400}, {"N1001", 100}};
    for (const auto& [name, zoom] : items) {
        auto* item = dynamic_cast<TMenuItem*>(form_->FindComponent(name));
        ASSERT_NE(item, nullptr) << name;
        // The scroll position is set to 40 before each click, so a return to 0 shows the click
        // scrolled back.
        form_->ScrollBox1->GetHorzScrollBar()->SetPosition(40);
        item->Click();
        EXPECT_EQ(PreviewThread->Zoom, zoom) << name;
        EXPECT_TRUE(item->GetChecked()) << name;
        EXPECT_EQ(form_->ScrollBox1->GetHorzScrollBar()->GetPosition(), 0) << name;
        EXPECT_EQ(form_->ScrollBox1->GetVertScrollBar()->GetPosition(), 0) << name;
    }
}

TEST_F(MainWindowTest, TheFlipItemTogglesTheMirror) {
    form_->HorizontalFlip1->Click();
    EXPECT_EQ(PreviewThread->Mirror, 1);
    // A second click undoes the first, so the item toggles rather than sets.
    form_->HorizontalFlip1->Click();
    EXPECT_EQ(PreviewThread->Mirror, 0);
}

} // namespace
