// Dialogs stack above the stay-on-top windows: a message box, a chooser, a form shown modally or as
// a dialog asks the window system to keep it on top while it is up; a form shown as usual again
// asks it no more, unless its own style does.
#include "common/PostedSteps.h"
#include "common/RealDialogs.h"
#include "kernel/Kernel.h"
#include "testing/UserTesting.h"
#include "user/User.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

// Real dialogs: no hook and no automatic answers while a test runs.
class RealDialogs : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(steps_.Finished()) << "the dialog never came up";
        ProcessPendingMessages();
    }

    // Runs look() once ready() holds, from a posted message inside whatever modal loop is up, then
    // end(); fails the test when ready() does not come within 10 s.
    void WhenUp(std::function<bool()> ready, std::function<void()> look, std::function<void()> end) {
        steps_.Add("up", std::move(ready), [look = std::move(look), end = std::move(end)] {
            look();
            end();
        });
        steps_.Start();
    }

private:
    TRealDialogs real_;
    TPostedSteps steps_;
};

struct TKindCase {
    const char* Name;
    TDialogRequest::TKind Kind;
    UINT Flags;
};

void PrintTo(const TKindCase& c, std::ostream* os) {
    *os << c.Name;
}

class DialogAboveTest : public RealDialogs, public testing::WithParamInterface<TKindCase> {};

TEST_P(DialogAboveTest, StaysOnTopWhileUp) {
    const TKindCase& c = GetParam();
    TDialogRequest r = SampleDialogRequest(c.Kind, c.Flags, "The output file could not be opened.");
    bool onTop = false;
    WhenUp(
        UserTesting::ModalDialogUp, [&] { onTop = UserTesting::ModalDialogStaysOnTop(); },
        [] { EXPECT_TRUE(UserTesting::AcceptModalDialog()); });
    RunDialog(r);
    EXPECT_TRUE(onTop);
    EXPECT_FALSE(UserTesting::ModalDialogUp());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DialogAboveTest,
    testing::Values(TKindCase{"message_box", TDialogRequest::dkMessageBox, MB_OK | MB_ICONERROR},
                    TKindCase{"question", TDialogRequest::dkMessageBox, MB_YESNO | MB_ICONQUESTION},
                    TKindCase{"folder_chooser", TDialogRequest::dkSelectFolder, 0},
                    TKindCase{"font_chooser", TDialogRequest::dkFont, 0},
                    TKindCase{"colour_chooser", TDialogRequest::dkColor, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// How a form is shown, and whether it stays on top then and once shown as usual again.
struct TFormCase {
    const char* Name;
    TFormStyle Style;
    bool Modal; // ShowModal, else ShowAsDialog
    bool OnTopAfter;
};

void PrintTo(const TFormCase& c, std::ostream* os) {
    *os << c.Name;
}

class FormAboveTest : public RealDialogs, public testing::WithParamInterface<TFormCase> {};

TEST_P(FormAboveTest, StaysOnTopWhileShownAsADialog) {
    const TFormCase& c = GetParam();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetFormStyle(c.Style);
    form->SetCaption("Dialog");
    bool onTop = false;
    const auto look = [&] { onTop = UserTesting::StaysOnTop(form->GetHandle()); };
    if (c.Modal) {
        WhenUp([&] { return form->GetVisible(); }, look, [&] { form->SetModalResult(mrOk); });
        EXPECT_EQ(form->ShowModal(), mrOk);
    } else {
        form->ShowAsDialog();
        ASSERT_TRUE(form->GetVisible());
        look();
        form->Hide();
    }
    EXPECT_TRUE(onTop);
    EXPECT_FALSE(form->GetVisible());
    form->Show();
    EXPECT_EQ(UserTesting::StaysOnTop(form->GetHandle()), c.OnTopAfter);
    form->Hide();
}

INSTANTIATE_TEST_SUITE_P(Forms, FormAboveTest,
                         testing::Values(TFormCase{"modal", fsNormal, true, false},
                                         TFormCase{"as_dialog", fsNormal, false, false},
                                         TFormCase{"stay_on_top_modal", fsStayOnTop, true, true},
                                         TFormCase{"stay_on_top_as_dialog", fsStayOnTop, false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
