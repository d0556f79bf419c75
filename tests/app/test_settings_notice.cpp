// Start-up with a settings file that cannot be read: defaults, one message, the old file kept.
#include "Main.h"
#include "Settings.h"
#include "common/EnvScope.h"
#include "common/TempFolder.h"
#include "editing/AdvTrackBar.h"
#include "main_window_support.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A readable store holding GAIN 42 and EXPOCOUNT 7. The Oversized and BadLine cases write it first
// and then pad it or append to it.
const char* const kStored =
    "Skarvel registry 1\n[\\Software\\Skarvo]\n\"GAIN\"=\"42\"\n\"EXPOCOUNT\"=\"7\"\nend\n";

// One way of leaving an unreadable or partly readable settings file. Gain is the gain position
// start-up ends with: 10 when nothing is read, 42 when the lines before the damage are kept.
struct TStartCase {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    int Gain; // what start-up reads
};

class StartWithSettingsFile : public testing::TestWithParam<TStartCase> {
protected:
    // Members are built in declaration order, so folder_ already holds its path when scope_ points
    // SKARVEL_REGISTRY_DIR at it.
    StartWithSettingsFile()
        : folder_(TestRunPath("skarvel-notice")), scope_("SKARVEL_REGISTRY_DIR", folder_.string()) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        TakeFileNotices();
        // Every message box text is recorded and answered with IDOK, so no box waits for a user.
        // The hook it replaces is kept and put back by the destructor.
        previous_ = UserTesting::SetDialogHook([this](TDialogRequest& r) {
            if (r.Kind == TDialogRequest::dkMessageBox) Messages.push_back(r.Text);
            return IDOK;
        });
    }
    ~StartWithSettingsFile() override {
        UserTesting::SetDialogHook(previous_);
        fs::remove_all(folder_);
    }
    fs::path folder_;
    TEnvironmentScope scope_;
    UserTesting::TDialogHook previous_;
    std::vector<AnsiString> Messages;
};

TEST_P(StartWithSettingsFile, StartsWithWhatCanBeReadAndTellsOnce) {
    const fs::path file = folder_ / "HKEY_LOCAL_MACHINE.reg";
    // The damage goes under the name the store reads, HKEY_LOCAL_MACHINE.reg.
    GetParam().Make(file);
    auto window = std::make_unique<TMainWindowObjects>();
    ASSERT_TRUE(window->Loaded);
    // Clears strings left by an earlier test, so only this start-up fills them.
    SettingStrings = TSettingStrings{};
    window->Form->ReadSettings();
    window->Form->RefreshSettingStrings();
    EXPECT_EQ(window->Form->Gain->GetPosition(), GetParam().Gain);
    ASSERT_EQ(Messages.size(), 1u);
    // The one message must name the file, so the user knows which file was set aside.
    EXPECT_NE(Messages[0].find(file.string()), AnsiString::npos) << Messages[0];

    WriteSettingStrings(SettingStrings); // the exit
    // symlink_status looks at the entry without following it, so the check holds whether the moved
    // entry is a folder, a fifo or a file.
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / "HKEY_LOCAL_MACHINE.reg.damaged")));
    // This reads the file just written, so a second message here would mean the notice is not
    // given only once.
    window->Form->ReadSettings(); // a later read of the new file says nothing more
    EXPECT_EQ(Messages.size(), 1u);
    TRegistry registry;
    EXPECT_EQ(ReadRegString(&registry, "GAIN", "x"), std::to_string(GetParam().Gain));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartWithSettingsFile,
    testing::Values(TStartCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }, 10},
                    TStartCase{"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, 10},
                    TStartCase{"Oversized",
                               [](const fs::path& p) {
                                   std::ofstream(p, std::ios::binary) << kStored;
                                   // (64u << 20) + 4096 is 67,112,960 bytes, so the whole text of
                                   // kStored lies at the head of an oversized file, and still Gain
                                   // 10 is expected.
                                   fs::resize_file(p, (64u << 20) + 4096);
                               },
                               10},
                    TStartCase{
                        "BadLine",
                        [](const fs::path& p) { std::ofstream(p, std::ios::binary) << kStored << "stray\n"; },
                        42}),
    [](const testing::TestParamInfo<TStartCase>& info) { return std::string(info.param.Name); });
} // namespace
