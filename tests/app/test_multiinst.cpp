// The single-instance guard: mapping name, detection of another holder, the forced close and the notice.
#include "DoubleInst.h"
#include "Main.h"
#include "MultiInst.h"
#include "office/AdvGlassButton.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An id of this test run, so a running program's mapping is never met.
std::int32_t TestAppId() {
    // Adding the pid modulo 100000 to 700000 keeps the id between 700000 and 799999, and each
    // concurrent run gets its own id; for example, pid 123456 gives 723456.
    return 700000 + static_cast<std::int32_t>(getpid() % 100000);
}

// Each guard has no owner and is given its id before any query, because the mapping name is built
// from the id.
std::unique_ptr<TMultiInstance> Guard(std::int32_t id) {
    auto guard = std::make_unique<TMultiInstance>(nullptr);
    guard->SetAppId(id);
    return guard;
}

TEST(MultiInstance, MappingNameEndsWithTheApplicationId) {
    // The expected name is the fixed text up to the underscore followed by the id in decimal.
    EXPECT_EQ(Guard(126687)->MappingName(), "TMultiInstance message-Quorvane_126687");
}

TEST(MultiInstance, PublishesItsPropertiesForTheFormDescription) {
    // The class is looked up by name in the published metadata, so the form description can set
    // these three properties; the first enum name of CheckMethod is mimFileMapping.
    const TClassInfo* info = FindClassInfo("TMultiInstance");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->FindProp("AppId"), nullptr);
    ASSERT_NE(info->FindProp("CheckMethod"), nullptr);
    EXPECT_EQ(info->FindProp("CheckMethod")->Names.at(0).first, "mimFileMapping");
    EXPECT_NE(info->FindProp("OnForceClose"), nullptr);
}

TEST(MultiInstance, SecondHolderSeesTheFirstAndTheNameVanishesWithIt) {
    auto first = Guard(TestAppId());
    // The first holder of an id finds no one else, and it keeps holding the name while it lives.
    EXPECT_FALSE(first->OtherInstanceRunning());
    auto second = Guard(TestAppId());
    // A second guard with the same id detects the first through the shared name.
    EXPECT_TRUE(second->OtherInstanceRunning());
    // Another id is another program.
    auto other = Guard(TestAppId() + 1);
    EXPECT_FALSE(other->OtherInstanceRunning());
    // Both guards of the id are destroyed before the fresh check, so the name disappears only once
    // every holder is gone.
    second.reset();
    first.reset();
    EXPECT_FALSE(Guard(TestAppId())->OtherInstanceRunning());
}

TEST(MultiInstance, LoadingAsFirstCopyGoesOn) {
    auto first = Guard(TestAppId());
    bool forced = false;
    first->OnForceClose = [&](TObject*) { forced = true; };
    // BeginLoading and EndLoading mimic the form loader; EndLoading is where the check and any
    // forced close happen.
    first->BeginLoading();
    EXPECT_NO_THROW(first->EndLoading());
    EXPECT_FALSE(forced);
}

TEST(MultiInstance, LoadingAsSecondCopyRaisesForceCloseThenEndsTheProgram) {
    auto first = Guard(TestAppId());
    // This is an ASSERT because everything after it relies on the first guard really holding the
    // name.
    ASSERT_FALSE(first->OtherInstanceRunning());
    auto second = Guard(TestAppId());
    std::vector<TObject*> senders;
    second->OnForceClose = [&](TObject* sender) { senders.push_back(sender); };
    second->BeginLoading();
    try {
        // As a second copy, EndLoading calls OnForceClose and then throws TProgramEnd instead of
        // returning; if it returns, the test is marked as failed.
        second->EndLoading();
        ADD_FAILURE() << "the second copy went on";
    } catch (const TProgramEnd& end) {
        EXPECT_EQ(end.ExitCode, 0);
    }
    // The handler ran exactly once, with the guard itself as sender.
    EXPECT_EQ(senders, std::vector<TObject*>{second.get()});
}

TEST(SecondInstanceNotice, ShowsTheNoticeThroughTheDialogHookAndFreesIt) {
    std::vector<TDialogRequest> requests;
    int formsWhileShown = 0;
    const int formsBefore = Screen->FormCount();
    // The hook takes the place of the modal display: it records the request, counts the open forms
    // while the notice is up, and closes it by returning IDOK.
    UserTesting::TDialogHook previous = UserTesting::SetDialogHook([&](TDialogRequest& r) {
        requests.push_back(r);
        formsWhileShown = Screen->FormCount();
        return IDOK;
    });
    ShowSecondInstanceNotice();
    // The previous hook is restored before any ASSERT can return early, so no hook is left
    // capturing this test's locals.
    UserTesting::SetDialogHook(previous);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Kind, TDialogRequest::dkModalWait);
    EXPECT_EQ(requests[0].Caption, SecondInstanceCaption);
    // The notice form exists only while it is shown, and freeing it brings the form count back.
    EXPECT_EQ(formsWhileShown, formsBefore + 1);
    EXPECT_EQ(Screen->FormCount(), formsBefore);
}

TEST(SecondInstanceNotice, WindowHoldsItsTextsAndExitHidesIt) {
    std::unique_ptr<TForm6> notice(CreateForm<TForm6>(nullptr));
    EXPECT_EQ(notice->GetCaption(), SecondInstanceCaption);
    EXPECT_EQ(notice->GetBorderStyle(), bsDialog);
    EXPECT_EQ(notice->GetFormStyle(), fsStayOnTop);
    EXPECT_EQ(notice->GetPosition(), poScreenCenter);
    EXPECT_EQ(notice->Label1->GetCaption(), SecondInstanceLine1);
    EXPECT_EQ(notice->Label2->GetCaption(), SecondInstanceLine2);
    EXPECT_TRUE(static_cast<bool>(notice->Label4->OnClick));
    // The link follows its lead-in text on the same line.
    EXPECT_EQ(notice->Label4->GetLeft(), notice->Label3->GetLeft() + notice->Label3->GetWidth());
    EXPECT_EQ(notice->Label4->GetTop(), notice->Label3->GetTop());
    EXPECT_EQ(notice->AdvGlassButton1->GetCaption(), "Exit");
    notice->Show();
    ASSERT_TRUE(notice->GetVisible());
    ASSERT_TRUE(static_cast<bool>(notice->AdvGlassButton1->OnClick));
    // The click handler is called directly, with no real mouse input.
    notice->AdvGlassButton1->OnClick(notice->AdvGlassButton1);
    EXPECT_FALSE(notice->GetVisible());
}

// A PATH of the test's own: fake monitors that leave a mark when started.
class ProcessMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the pid so that parallel runs do not share fake monitors.
        folder_ = fs::temp_directory_path() / ("skarvel-monitor-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // PATH now holds only this folder, so only the scripts installed by the test can be found.
        setenv("PATH", folder_.c_str(), 1);
    }
    void TearDown() override {
        // TearDown restores the old PATH before deleting the folder.
        setenv("PATH", oldPath_.c_str(), 1);
        fs::remove_all(folder_);
    }
    void Install(const std::string& name) {
        const fs::path script = folder_ / name;
        // Each script, when run, writes "started" into <name>.mark in the same folder.
        std::ofstream(script) << "#!/bin/sh\necho started > \"" << (folder_ / (name + ".mark")).string()
                              << "\"\n";
        // owner_all makes the script executable by the owner.
        fs::permissions(script, fs::perms::owner_all);
    }
    bool WaitForMark(const std::string& name) {
        const fs::path mark = folder_ / (name + ".mark");
        // The monitor runs as a separate process, so the mark is polled up to 500 times at 10 ms,
        // which is about 5 seconds.
        for (int i = 0; i < 500 && !fs::exists(mark); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(mark);
    }
    fs::path folder_;
    std::string oldPath_;
};

TEST_F(ProcessMonitorTest, NothingHappensWhenNoneIsInstalled) {
    // With an empty PATH folder, no monitor can be found and the call returns false.
    EXPECT_FALSE(OpenProcessMonitor());
}

TEST_F(ProcessMonitorTest, TheFirstInstalledMonitorOfTheListStarts) {
    const std::vector<AnsiString>& monitors = ProcessMonitors();
    ASSERT_GE(monitors.size(), 3u);
    // Only the third and second list entries are installed, so the second is the first one present
    // and must be chosen.
    Install(monitors[2]);
    Install(monitors[1]);
    EXPECT_TRUE(OpenProcessMonitor());
    EXPECT_TRUE(WaitForMark(monitors[1]));
    // Once one monitor has started, the later ones in the list are not launched.
    EXPECT_FALSE(fs::exists(folder_ / (monitors[2] + ".mark")));
}

} // namespace
