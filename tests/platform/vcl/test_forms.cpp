// Tests of forms: reading a form description into a form class, message methods, system
// commands, the close box, exit routines and form creation errors.
#include "kernel/Kernel.h"
#include "user/User.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Resources.h"
#include "vcl/StdCtrls.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Pumps the application's messages with 1 ms pauses until done returns true. It returns false once
// timeoutMs has passed on the 64-bit tick count, so a handler that never runs fails its assertion
// instead of hanging.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000) {
    std::uint64_t end = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The message number that the posting test hands to the form through OnMessage.
constexpr UINT WM_NEWFRAME = 0x1400;

// Objects are bound by name. Those in TTestForm's field list fill its pointers, and the others are
// reached with FindComponent. Event values such as OnClick = Button1Click must match handlers
// registered for the class.
const char kTestFormText[] = R"(object TestForm: TTestForm
  Left = 10
  Top = 20
  Caption = 'Test window'
  ClientWidth = 300
  ClientHeight = 200
  Color = clBtnFace
  Menu = MainMenu1
  OnCreate = FormCreate
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 300
    Height = 41
    Align = alTop
    BevelOuter = bvLowered
    Caption = 'Top panel'
    object Label1: TLabel
      Left = 8
      Top = 8
      Caption = 'Hello'
      Transparent = True
    end
  end
  object Button1: TButton
    Left = 8
    Top = 50
    Width = 75
    Height = 25
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Image1: TImage
    Left = 100
    Top = 50
    Width = 64
    Height = 48
  end
  object Shape1: TShape
    Left = 180
    Top = 50
    Width = 40
    Height = 40
    Brush.Color = clRed
    Shape = stCircle
  end
  object GroupBox1: TGroupBox
    Left = 8
    Top = 100
    Width = 150
    Height = 70
    Caption = 'Settings'
    object CheckBox1: TCheckBox
      Left = 8
      Top = 18
      Width = 120
      Height = 17
      Caption = 'Wide View'
      Checked = True
    end
    object Edit1: TEdit
      Left = 8
      Top = 40
      Width = 120
      Height = 21
      Text = 'CAPTURE'
    end
  end
  object RadioGroup1: TRadioGroup
    Left = 170
    Top = 100
    Width = 120
    Height = 70
    Caption = 'Type'
    Items.Strings = (
      'Pixels'
      'ArcSeconds')
    ItemIndex = 1
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 181
    Width = 300
    Height = 19
    Panels = <
      item
        Width = 100
      end
      item
        Text = 'ready'
        Width = 50
      end>
  end
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
      object Exit1: TMenuItem
        Caption = 'E&xit'
        OnClick = Exit1Click
      end
    end
    object Language1: TMenuItem
      Caption = '&Language'
      object English1: TMenuItem
        Caption = 'English'
        Checked = True
        GroupIndex = 1
        RadioItem = True
      end
      object French1: TMenuItem
        Caption = 'French'
        GroupIndex = 1
        RadioItem = True
      end
    end
  end
end
)";

// Compiles a form description in under the resource name of its class.
bool Describe(const char* resource, const char* text) {
    // Registers the text's bytes, without the trailing zero, under the resource name. It returns
    // true so that a namespace-scope constant can run it during static initialisation, before any
    // test.
    Vcl::RegisterResource(resource, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    return true;
}

// The resource carries the class name in capitals, as TVISIBLEFORM does below.
const bool kRegistered = Describe("TTESTFORM", kTestFormText);

// Reading its description fills the pointer fields and wires the three handlers. The counters
// record how often each handler ran.
class TTestForm : public TForm {
    VCL_DECLARE_CLASS(TTestForm, TForm)
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;
    TImage* Image1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* English1 = nullptr;
    TMenuItem* French1 = nullptr;
    int Clicks = 0;
    int Created = 0;
    int Exits = 0;
    void FormCreate(TObject*) { ++Created; }
    void Button1Click(TObject*) { ++Clicks; }
    void Exit1Click(TObject*) { ++Exits; }
};

// A form class with no description compiled in.
class TNoDescriptionForm : public TForm {
    VCL_DECLARE_CLASS(TNoDescriptionForm, TForm)
public:
    explicit TNoDescriptionForm(TComponent* owner) : TForm(owner) {}
};

} // namespace

VCL_REGISTER_CLASS(TTestForm) {
    // Each Field name must equal an object name in kTestFormText, and each Handler name must equal
    // an event value there. The reader binds through these names.
    b.Field("Panel1", &TTestForm::Panel1)
        .Field("Label1", &TTestForm::Label1)
        .Field("Button1", &TTestForm::Button1)
        .Field("Image1", &TTestForm::Image1)
        .Field("StatusBar1", &TTestForm::StatusBar1)
        .Field("MainMenu1", &TTestForm::MainMenu1)
        .Field("English1", &TTestForm::English1)
        .Field("French1", &TTestForm::French1)
        .Handler("FormCreate", &TTestForm::FormCreate)
        .Handler("Button1Click", &TTestForm::Button1Click)
        .Handler("Exit1Click", &TTestForm::Exit1Click);
}

// Registered with nothing to bind and with no resource, so CreateForm on it must throw.
VCL_REGISTER_CLASS(TNoDescriptionForm) {}

namespace {

// A form described as visible; its creation may show it and bring up a window over it.
class TVisibleForm : public TForm {
    VCL_DECLARE_CLASS(TVisibleForm, TForm)
public:
    explicit TVisibleForm(TComponent* owner) : TForm(owner) {}
    // Shared by every instance. The test sets it before each CreateForm to choose what FormCreate
    // does.
    static inline bool ShowsItself = false;
    std::unique_ptr<TForm> Above;
    // When ShowsItself is set, the form shows itself from inside its own creation and then opens a
    // second form, held in Above, over it.
    void FormCreate(TObject*) {
        if (!ShowsItself) return;
        Show();
        Above = std::make_unique<TForm>(nullptr);
        Above->Show();
    }
};

const char kVisibleFormText[] = R"(object VisibleForm: TVisibleForm
  Caption = 'Visible'
  ClientWidth = 200
  ClientHeight = 100
  Visible = True
  OnCreate = FormCreate
end
)";

const bool kVisibleRegistered = Describe("TVISIBLEFORM", kVisibleFormText);

} // namespace

VCL_REGISTER_CLASS(TVisibleForm) {
    // Only the handler is bound, since the description has no child objects.
    b.Handler("FormCreate", &TVisibleForm::FormCreate);
}

namespace {

TEST(Forms, DescriptionBuildsControlsFieldsAndHandlers) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    // Created is 1 because OnCreate ran exactly once during CreateForm.
    EXPECT_EQ(form->Created, 1);
    ASSERT_NE(form->Button1, nullptr);
    ASSERT_NE(form->Label1, nullptr);
    EXPECT_EQ(form->Label1->GetParent(), form->Panel1);
    EXPECT_EQ(form->Panel1->GetParent(), form.get());
    EXPECT_EQ(form->GetCaption(), "Test window");
    EXPECT_EQ(form->GetClientWidth(), 300);
    EXPECT_EQ(form->GetClientHeight(), 200);
    EXPECT_EQ(form->GetMenu(), form->MainMenu1);
    // The lower-case lookup still finds Button1, so component names match regardless of case.
    EXPECT_EQ(form->FindComponent("button1"), form->Button1);
    EXPECT_EQ(form->StatusBar1->GetPanels()->Count(), 2);
    // Items(1) is the second panel, the one with Text = 'ready'.
    EXPECT_EQ(form->StatusBar1->GetPanels()->Items(1)->GetText(), "ready");
    EXPECT_EQ(form->MainMenu1->GetItems()->Count(), 2);
    auto* group = dynamic_cast<TRadioGroup*>(form->FindComponent("RadioGroup1"));
    ASSERT_NE(group, nullptr);
    // ItemIndex = 1 selects 'ArcSeconds', and the group's second button shows it as checked.
    EXPECT_EQ(group->GetItemIndex(), 1);
    EXPECT_TRUE(group->GetButton(1)->GetChecked());
    auto* check = dynamic_cast<TCheckBox*>(form->FindComponent("CheckBox1"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->GetChecked());
    EXPECT_EQ(check->GetParent(), form->FindComponent("GroupBox1"));

    // A click of the button (press and release inside) runs the published handler.
    form->Button1->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The press and the release both land at (5, 5), inside the 75 by 25 button.
    form->Button1->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(form->Clicks, 1);
    // Released outside: no click.
    form->Button1->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // x = 500 lies outside the button, so releasing there cancels the click.
    form->Button1->Perform(WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(form->Clicks, 1);
}

TEST(Forms, FreeingTheFormFreesWhatItOwns) {
    auto* form = CreateForm<TTestForm>(nullptr);
    // The description holds sixteen objects, menu items included, all owned by the form.
    int count = form->ComponentCount();
    EXPECT_GE(count, 10);
    // extra is owned by the form but parented to Panel1, so freeing the form meets it both as an
    // owned component and as Panel1's child.
    auto* extra = new TPanel(form);
    extra->SetParent(form->Panel1);
    bool gone = false;
    // A component whose destructor sets the flag, which shows that deleting the form deleted it.
    struct TSpy : TComponent {
        bool* flag;
        TSpy(TComponent* owner, bool* f) : TComponent(owner), flag(f) {}
        ~TSpy() override { *flag = true; }
    };
    new TSpy(form, &gone);
    delete form;
    EXPECT_TRUE(gone);
}

TEST(Forms, MissingDescriptionIsAnErrorNamingTheClass) {
    try {
        CreateForm<TNoDescriptionForm>(nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("TNoDescriptionForm"), AnsiString::npos) << e.Message();
    }
}

TEST(Forms, PostedMessageReachesTheMessageMethod) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    WPARAM gotW = 0;
    LPARAM gotL = 0;
    int calls = 0;
    form->OnMessage(WM_NEWFRAME, [&](TMessage& m) {
        ++calls;
        gotW = m.WParam;
        gotL = m.LParam;
    });
    // Posted from another thread, so it goes through the message queue. The handle is captured by
    // value before the thread starts.
    std::thread poster([h = form->GetHandle()] { PostMessage(h, WM_NEWFRAME, 7, 9); });
    poster.join();
    ASSERT_TRUE(WaitUntil([&] { return calls > 0; }));
    // Exactly one call, because the message was delivered once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gotW, 7u);
    EXPECT_EQ(gotL, 9);
}

TEST(Forms, MinimiseCommandCanBeSwallowed) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    form->Show();
    int seen = 0;
    // The handler replaces the form's default processing. A command gets through only when the
    // handler passes it to DefaultHandler.
    form->OnMessage(WM_SYSCOMMAND, [&](TMessage& m) {
        ++seen;
        // Masking with 0xFFF0 drops the low four bits of WM_SYSCOMMAND's wParam, which Windows
        // uses internally.
        if ((m.WParam & 0xFFF0) == SC_MINIMIZE) return; // ignored, as the main window does
        form->DefaultHandler(m);
    });
    SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(form->GetWindowState(), wsNormal);

    // Passing nullptr removes the handler, so the same command now minimises the form.
    form->OnMessage(WM_SYSCOMMAND, nullptr);
    SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(form->GetWindowState(), wsMinimized);
}

TEST(Forms, CloseBoxHidesAToolWindow) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    int hides = 0;
    TCloseAction seen = caNone;
    form->OnHide = [&](TObject*) { ++hides; };
    form->OnClose = [&](TObject*, TCloseAction& a) { seen = a; };
    form->Show();
    ASSERT_TRUE(form->GetVisible());
    // The close box's command takes the close path. OnClose sees caHide, the form hides, and
    // OnHide fires once, while the application keeps running.
    SendMessage(form->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(seen, caHide);
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(form->Showing());
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(Application->GetTerminated());
}

TEST(Forms, CloseQueryCanRefuse) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    form->OnCloseQuery = [](TObject*, bool& can) { can = false; };
    form->Show();
    // OnCloseQuery sets can to false, so Close leaves the form visible.
    form->Close();
    EXPECT_TRUE(form->GetVisible());
}

TEST(Forms, ShowModalReturnsTheHookAnswer) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    TDialogRequest seen;
    // The hook is called with the modal wait request, and its IDOK answer comes back from
    // ShowModal as mrOk. The old hook is put back before any check, so a failed check cannot leave
    // this hook installed for later tests.
    UserTesting::TDialogHook old = UserTesting::SetDialogHook([&](TDialogRequest& r) {
        seen = r;
        return IDOK;
    });
    TModalResult result = form->ShowModal();
    UserTesting::SetDialogHook(old);
    EXPECT_EQ(seen.Kind, TDialogRequest::dkModalWait);
    EXPECT_EQ(seen.Caption, "Test window");
    EXPECT_EQ(result, mrOk);
    EXPECT_FALSE(form->GetVisible());
}

TEST(Forms, ClientSizeExcludesFrameCaptionAndMenu) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    int frame = GetSystemMetrics(SM_CXFRAME);
    // SM_CXFRAME is the border on each side, so the width is 300 + 2 * frame. The height adds the
    // border twice, plus the caption and the menu bar that the description declares.
    EXPECT_EQ(form->GetWidth(), 300 + 2 * frame);
    EXPECT_EQ(form->GetHeight(),
              200 + 2 * frame + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    // Aligned children follow the client area.
    form->SetClientWidth(400);
    // Panel1 is aligned to the top and follows the new width. The status bar spans the width and
    // stays at the bottom: with its described height of 19, its top is 200 - 19 = 181.
    EXPECT_EQ(form->Panel1->GetWidth(), 400);
    EXPECT_EQ(form->StatusBar1->GetWidth(), 400);
    EXPECT_EQ(form->StatusBar1->GetTop(), 200 - form->StatusBar1->GetHeight());
}

// A fixed-border form with a menu, sized by its client area.
const char kSizedFormText[] = R"(object SizedForm: TForm
  Left = 10
  Top = 20
  BorderStyle = bsSingle
  Caption = 'Sized'
  ClientHeight = 240
  ClientWidth = 320
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = '&File'
    end
  end
end
)";

TEST(Forms, ClientSizeSurvivesADescriptionRoundTrip) {
    TForm first(nullptr);
    ReadFormDescription(&first, kSizedFormText, "Sized.form");
    ASSERT_NE(first.GetMenu(), nullptr);
    EXPECT_EQ(first.GetClientWidth(), 320);
    EXPECT_EQ(first.GetClientHeight(), 240);
    const AnsiString written = WriteFormDescription(&first);
    // The form stores its client size, which reads back whatever the frame and menu measure.
    EXPECT_NE(written.find("  ClientWidth = 320\n"), AnsiString::npos) << written;
    EXPECT_NE(written.find("  ClientHeight = 240\n"), AnsiString::npos) << written;
    // A newline followed by two spaces matches only the form's own lines, because children are
    // indented further. So no frame size may be written for the form.
    EXPECT_EQ(written.find("\n  Width = "), AnsiString::npos) << written;
    EXPECT_EQ(written.find("\n  Height = "), AnsiString::npos) << written;

    TForm second(nullptr);
    ReadFormDescription(&second, written, "Sized2.form");
    // Width and height come back equal because both forms derive them from the same client size,
    // border and menu.
    EXPECT_EQ(second.GetWidth(), first.GetWidth());
    EXPECT_EQ(second.GetHeight(), first.GetHeight());
    EXPECT_EQ(second.GetClientWidth(), 320);
    EXPECT_EQ(second.GetClientHeight(), 240);
    EXPECT_EQ(WriteFormDescription(&second), written);
}

TEST(Forms, ExitRoutinesRunOnceAtTheEndOfRun) {
    // Ending the message loop ends the application for good: run it in a child process so the
    // other tests keep a live application.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int runs = 0;
            Application->AddExitProc([&] { ++runs; });
            Application->Terminate();
            Application->Run();
            const bool onceAtRun = runs == 1;
            Application->RunExitProcs();
            std::exit(onceAtRun && runs == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Forms, RenderedFormShowsItsControls) {
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>(nullptr));
    form->Image1->GetCanvas()->GetBrush()->SetColor(clBlue);
    // Fills the image's whole 64 by 48 canvas blue before the form is shown.
    form->Image1->GetCanvas()->FillRect(TRect(0, 0, 64, 48));
    form->Show();
    // Panel1's parent is the form, so the grab is the form's client area.
    std::unique_ptr<TBitmap> image(form->Panel1->GetParent()->GrabImage());
    // A shot of the client area: the blue picture, the red circle's centre, the grey face.
    AnsiString file = testing::TempDir() + "skarvel_test_form.bmp";
    // The shot is kept in the temporary directory for inspection, while the checks read the bitmap
    // in memory.
    image->SaveToFile(file);
    TCanvas* c = image->GetCanvas();
    // (130, 70) falls inside Image1 at 100..164 by 50..98. (200, 70) is the centre of Shape1 at
    // 180..220 by 50..90. (250, 90) lies clear of every control.
    EXPECT_EQ(ColorToRGB(c->GetPixel(130, 70)), clBlue);
    EXPECT_EQ(ColorToRGB(c->GetPixel(200, 70)), clRed);
    EXPECT_EQ(ColorToRGB(c->GetPixel(250, 90)), ColorToRGB(clBtnFace));
    // The status bar sits at the bottom of the client area.
    EXPECT_EQ(ColorToRGB(c->GetPixel(2, 199)), ColorToRGB(clBtnFace));
}

// ---------------------------------------------------------------------------------------------
// Minimising: what each border offers, and a window the window system minimised

struct TBorderCase {
    const char* Name;
    TBorderStyle Style;
    bool Minimise; // the border offers the minimise button
};

class BorderOffers : public testing::TestWithParam<TBorderCase> {};

TEST_P(BorderOffers, MinimiseOnlyWhereTheBorderHasTheButton) {
    const TBorderCase& c = GetParam();
    std::unique_ptr<TForm> form(new TForm(nullptr));
    // All three buttons are requested, and the border style decides which are shown.
    form->SetBorderIcons((1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize));
    form->SetBorderStyle(c.Style);
    form->Show();
    EXPECT_EQ((form->GetShownBorderIcons() & (1u << biMinimize)) != 0, c.Minimise);
    // The window system's minimise (some window managers offer it on any border) goes through
    // the form's system command, which a border without the button refuses.
    ShowWindow(form->GetHandle(), SW_MINIMIZE);
    EXPECT_EQ(form->GetWindowState() == wsMinimized, c.Minimise);
    // The form stays Showing whether it minimised or refused.
    EXPECT_TRUE(form->Showing());
}

INSTANTIATE_TEST_SUITE_P(
    Styles, BorderOffers,
    testing::Values(TBorderCase{"Sizeable", bsSizeable, true}, TBorderCase{"Single", bsSingle, true},
                    TBorderCase{"Dialog", bsDialog, false}, TBorderCase{"ToolWindow", bsToolWindow, false},
                    TBorderCase{"SizeToolWin", bsSizeToolWin, false}, TBorderCase{"None", bsNone, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Forms, AWindowMinimisedByTheSystemComesBackRestoredWhenShown) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->Show();
    // The form's state follows a minimise made by the window system.
    ShowWindow(form->GetHandle(), SW_MINIMIZE);
    ASSERT_EQ(form->GetWindowState(), wsMinimized);
    // Shown again while it is an icon.
    form->Show();
    EXPECT_EQ(form->GetWindowState(), wsNormal);
    EXPECT_TRUE(form->Showing());
    // Minimised, hidden and shown again.
    ShowWindow(form->GetHandle(), SW_MINIMIZE);
    ASSERT_EQ(form->GetWindowState(), wsMinimized);
    form->Hide();
    form->Show();
    EXPECT_EQ(form->GetWindowState(), wsNormal);
    EXPECT_TRUE(form->Showing());
    // The window system minimises it once more: the form follows, so the frame was restored.
    ShowWindow(form->GetHandle(), SW_MINIMIZE);
    EXPECT_EQ(form->GetWindowState(), wsMinimized);
}

TEST(Forms, TheWindowThatCameUpLastLiesAbove) {
    std::unique_ptr<TForm> a(new TForm(nullptr)), b(new TForm(nullptr));
    a->Show();
    b->Show();
    // Each window shown comes in above those already up, so b lies above a.
    EXPECT_GT(b->GetStackLevel(), a->GetStackLevel());
    // Brought to front, though it does not take the focus.
    a->SetNoActivate(true);
    a->BringToFront();
    EXPECT_GT(a->GetStackLevel(), b->GetStackLevel());
    // Hidden and shown again: on top once more.
    b->Hide();
    b->Show();
    EXPECT_GT(b->GetStackLevel(), a->GetStackLevel());
    // Moving keeps the level.
    const auto level = a->GetStackLevel();
    // The window moves 10 pixels each way at the same size.
    a->SetBounds(a->GetLeft() + 10, a->GetTop() + 10, a->GetWidth(), a->GetHeight());
    EXPECT_EQ(a->GetStackLevel(), level);
}

TEST(Forms, AVisibleFormIsShownOnceCreatedAndNotRaisedAgain) {
    // Shown by its creation and not before.
    TVisibleForm::ShowsItself = false;
    std::unique_ptr<TVisibleForm> plain(CreateForm<TVisibleForm>(nullptr));
    // Visible = True in the description is enough to make the form Showing after creation.
    EXPECT_TRUE(plain->Showing());
    // Its creation showed it, and a window came up over it: that window stays above.
    TVisibleForm::ShowsItself = true;
    std::unique_ptr<TVisibleForm> form(CreateForm<TVisibleForm>(nullptr));
    ASSERT_TRUE(form->Above);
    EXPECT_TRUE(form->Showing());
    // The window opened in FormCreate stays above, so creation did not raise the form again after
    // its handler had shown it.
    EXPECT_GT(form->Above->GetStackLevel(), form->GetStackLevel());
}

TEST(Forms, AProgramMinimisedWindowStaysMinimisedWhenShown) {
    std::unique_ptr<TForm> form(new TForm(nullptr));
    // Minimised by the program before showing. Unlike the system case above, Show keeps the
    // minimised state, even after hiding and showing again.
    form->SetWindowState(wsMinimized);
    form->Show();
    EXPECT_EQ(form->GetWindowState(), wsMinimized);
    form->Hide();
    form->Show();
    EXPECT_EQ(form->GetWindowState(), wsMinimized);
}

} // namespace
