// Tests of the standard controls, menus and dialogs: check boxes, radio buttons and groups, edits,
// buttons, menu radio items, status bar panels, spin edit, track bar, colour box and the dialogs
// that go through the dialog hook.
#include "user/User.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"
#include "testing/UserTesting.h"

#include "common/PumpUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Installs a dialog hook for the scope of a test and records what it was asked.
class TDialogRecorder {
public:
    // The hook lambda captures this, so a recorder must stay in place for as long as its hook is
    // installed; the destructor puts the previous hook back. The hook's int return is the dialog's
    // answer, such as IDOK or IDCANCEL, and each request is copied into Requests.
    explicit TDialogRecorder(int answer, std::function<void(TDialogRequest&)> fill = {}) {
        old_ = UserTesting::SetDialogHook([this, answer, fill](TDialogRequest& r) {
            // The request is recorded before fill runs, so Requests holds what the dialog was
            // asked, not the answer: the font test reads "Arial" here while the dialog takes back
            // "Courier New".
            Requests.push_back(r);
            if (fill) fill(r);
            return answer;
        });
    }
    // Recorders in nested scopes restore in reverse order; the SelectDirectory test closes its
    // first recorder before it installs the second.
    ~TDialogRecorder() { UserTesting::SetDialogHook(old_); }
    std::vector<TDialogRequest> Requests;

private:
    // The hook that was installed before this one, saved by the constructor for the destructor to
    // restore.
    UserTesting::TDialogHook old_;
};

TEST(StdCtrls, MenuRadioItemsOfAGroupUncheckEachOther) {
    TMainMenu menu(nullptr);
    // The items get no owner; the menu's item tree frees them when the menu goes out of scope, as
    // MenuItemsFreeTheirSubItems checks.
    auto* language = new TMenuItem(nullptr);
    menu.GetItems()->Add(language);
    std::vector<TMenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(nullptr);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        language->Add(item);
        items.push_back(item);
    }
    auto* other = new TMenuItem(nullptr);
    other->SetRadioItem(true);
    other->SetGroupIndex(2);
    other->SetChecked(true);
    language->Add(other);

    items[0]->SetChecked(true);
    // Checking items[2] unchecks items[0], which shares GroupIndex 1, while other in group 2 keeps
    // its check.
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->GetChecked());
    EXPECT_TRUE(items[2]->GetChecked());
    EXPECT_TRUE(other->GetChecked()); // another group

    // AutoCheck radio items check themselves on a click; OnClick sees the new state.
    bool checkedInClick = false;
    items[1]->SetAutoCheck(true);
    items[1]->OnClick = [&](TObject*) { checkedInClick = items[1]->GetChecked(); };
    // With AutoCheck the item is checked before OnClick runs, so the handler reads true, and
    // items[2] of the same group is unchecked.
    items[1]->Click();
    EXPECT_TRUE(checkedInClick);
    EXPECT_FALSE(items[2]->GetChecked());
    // Checking changes no order: items[1] is still at index 1 and language is still the first
    // top-level item.
    EXPECT_EQ(language->IndexOf(items[1]), 1);
    EXPECT_EQ(menu.GetItems()->GetItem(0), language);
}

TEST(StdCtrls, MenuItemsFreeTheirSubItems) {
    bool freed = false;
    // The spy records its own destruction through flag, which must outlive the item.
    struct TSpyItem : TMenuItem {
        bool* flag;
        TSpyItem(bool* f) : TMenuItem(nullptr), flag(f) {}
        ~TSpyItem() override { *flag = true; }
    };
    {
        TPopupMenu menu(nullptr);
        auto* parent = new TMenuItem(nullptr);
        menu.GetItems()->Add(parent);
        parent->Add(new TSpyItem(&freed));
        EXPECT_EQ(parent->Count(), 1);
        // Delete frees the item as well as taking it out of the list, so the spy's destructor has
        // run by the next check.
        parent->Delete(0);
        EXPECT_TRUE(freed);
        EXPECT_EQ(parent->Count(), 0);
        // The second spy is never deleted by hand, so freed turns true at the end of the scope
        // only if destroying the menu frees parent and, through it, its sub-items.
        freed = false;
        parent->Add(new TSpyItem(&freed));
    }
    EXPECT_TRUE(freed);
}

TEST(StdCtrls, ShowMessageGoesThroughTheHook) {
    TDialogRecorder recorder(IDOK);
    // The message box takes its caption from the application title; the title stays set after this
    // test.
    Application->SetTitle("Skarvel");
    ShowMessage("Error loading");
    ASSERT_EQ(recorder.Requests.size(), 1u);
    EXPECT_EQ(recorder.Requests[0].Kind, TDialogRequest::dkMessageBox);
    EXPECT_EQ(recorder.Requests[0].Text, "Error loading");
    EXPECT_EQ(recorder.Requests[0].Caption, "Skarvel");
    // MB_TYPEMASK keeps only the button-set bits, so other flags, such as the icon, do not affect
    // the check.
    EXPECT_EQ(recorder.Requests[0].Flags & MB_TYPEMASK, MB_OK);
}

TEST(StdCtrls, MessageDlgMapsButtonsAndAnswer) {
    TDialogRecorder recorder(IDNO);
    // The hook answers IDNO, which MessageDlg maps to mrNo; Yes and No map to MB_YESNO, and
    // mtConfirmation maps to the question icon.
    int answer = MessageDlg("Overwrite?", mtConfirmation, TMsgDlgButtons() << mbYes << mbNo, 0);
    EXPECT_EQ(answer, mrNo);
    ASSERT_EQ(recorder.Requests.size(), 1u);
    EXPECT_EQ(recorder.Requests[0].Flags & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(recorder.Requests[0].Flags & MB_ICONMASK, MB_ICONQUESTION);
}

TEST(StdCtrls, FontDialogTakesTheAnswer) {
    // The fill writes the user's choice into the request; FontStyle 1 comes back as a style
    // holding fsBold.
    TDialogRecorder recorder(IDOK, [](TDialogRequest& r) {
        r.FontName = "Courier New";
        r.FontSize = 16;
        r.FontStyle = 1;
    });
    TFontDialog dialog(nullptr);
    dialog.GetFont()->SetName("Arial");
    dialog.GetFont()->SetSize(12);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(recorder.Requests[0].Kind, TDialogRequest::dkFont);
    // The request carries the dialog's starting font, set above, not the answer.
    EXPECT_EQ(recorder.Requests[0].FontName, "Arial");
    EXPECT_EQ(recorder.Requests[0].FontSize, 12);
    EXPECT_EQ(dialog.GetFont()->GetName(), "Courier New");
    EXPECT_EQ(dialog.GetFont()->GetSize(), 16);
    EXPECT_TRUE(dialog.GetFont()->GetStyle().Contains(fsBold));
}

TEST(StdCtrls, SelectDirectoryKeepsTheFolderWhenCancelled) {
    {
        TDialogRecorder recorder(IDCANCEL);
        AnsiString dir = "/start";
        // A cancelled dialog returns false and leaves dir as it was; the request's Folder starts
        // from dir's current value.
        EXPECT_FALSE(SelectDirectory("Capture folder", "", dir));
        EXPECT_EQ(dir, "/start");
        EXPECT_EQ(recorder.Requests[0].Kind, TDialogRequest::dkSelectFolder);
        EXPECT_EQ(recorder.Requests[0].Folder, "/start");
    }
    TDialogRecorder recorder(IDOK, [](TDialogRequest& r) { r.Folder = "/data/captures"; });
    AnsiString dir;
    // On IDOK the folder written by the fill is copied into dir, which started out empty.
    EXPECT_TRUE(SelectDirectory("Capture folder", "/", dir));
    EXPECT_EQ(dir, "/data/captures");
}

TEST(StdCtrls, CheckBoxClickTogglesAndFiresOnce) {
    TForm form(nullptr);
    auto* box = new TCheckBox(&form);
    box->SetParent(&form);
    std::vector<bool> seen;
    box->OnClick = [&](TObject*) { seen.push_back(box->GetChecked()); };
    // A button-down and button-up pair at a client point inside the box toggles it once, from
    // unchecked to checked, firing OnClick with the new state.
    box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // SetChecked fires OnClick only when the state really changes, so the two calls add one entry,
    // false, giving {true, false}.
    box->SetChecked(false); // code changes fire the click as well
    box->SetChecked(false); // no change, no click
    std::vector<bool> expected = {true, false};
    EXPECT_EQ(seen, expected);
}

TEST(StdCtrls, RadioButtonsOfOneParentExcludeEachOther) {
    TForm form(nullptr);
    auto* a = new TRadioButton(&form);
    auto* b = new TRadioButton(&form);
    // The two buttons exclude each other because they share a parent; checking b unchecks a.
    a->SetParent(&form);
    b->SetParent(&form);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
}

TEST(StdCtrls, RadioGroupItemIndexChecksAButtonAndClicks) {
    TForm form(nullptr);
    auto* group = new TRadioGroup(&form);
    group->SetParent(&form);
    group->GetItems()->Add("Pixels");
    group->GetItems()->Add("ArcSeconds");
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    // SetItemIndex checks the matching button and fires the group's OnClick once.
    group->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(group->GetButton(1)->GetChecked());
    EXPECT_FALSE(group->GetButton(0)->GetChecked());
    // A click on the other button moves the index.
    TRadioButton* first = group->GetButton(0);
    // A mouse click on button 0 moves the group's index to 0 and fires the group's OnClick again.
    first->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    first->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(group->GetItemIndex(), 0);
    EXPECT_EQ(clicks, 2);
    // With two items, an index of 5 leaves GetItemIndex at 1, the last item.
    group->SetItemIndex(5);
    EXPECT_EQ(group->GetItemIndex(), 1);
}

TEST(StdCtrls, EditChangeAndKeyPress) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("CAPTURE");
    EXPECT_EQ(edit->GetText(), "CAPTURE");
    EXPECT_EQ(changes, 1);
    // Setting the same text again fires no OnChange.
    edit->SetText("CAPTURE");
    EXPECT_EQ(changes, 1);
    // MaxLength limits typing; the program's text is kept whole.
    edit->SetMaxLength(4);
    // MaxLength limits only typing: text set by code is kept whole even past the limit.
    edit->SetText("abcdefgh");
    EXPECT_EQ(edit->GetText(), "abcdefgh");
    edit->SetText("abc");
    edit->SetSelStart(3);
    // With the caret after "abc", 'd' brings the text to the limit of 4 and 'e' is refused.
    edit->Perform(WM_CHAR, 'd');
    edit->Perform(WM_CHAR, 'e');
    EXPECT_EQ(edit->GetText(), "abcd");
    // Clears the limit set above so the key-press checks below can type freely.
    edit->SetMaxLength(0);

    // The key press event sees the character and can swallow it.
    char seen = 0;
    edit->OnKeyPress = [&](TObject*, char& key) {
        seen = key;
        if (key == 13) key = 0;
    };
    EXPECT_EQ(edit->Perform(WM_CHAR, 'x'), 0);
    EXPECT_EQ(seen, 'x');
    // The message is built by hand so the key that OnKeyPress changes can be read back from
    // WParam: the handler turns 13 into 0, which swallows the character.
    TMessage m{WM_CHAR, 13, 0, 0};
    edit->WndProc(m);
    EXPECT_EQ(m.WParam, 0u);
}

// A shown form with two edits; the second takes the focus away from the first between checks.
struct TTwoEdits {
    // Form is declared first, so it exists when the two edits below use it as their owner; the
    // edits are freed with the form when the unique_ptr goes.
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TEdit* First = new TEdit(Form.get());
    TEdit* Second = new TEdit(Form.get());
    TTwoEdits() {
        Form->SetBounds(0, 0, 300, 120);
        First->SetParent(Form.get());
        Second->SetParent(Form.get());
        First->SetBounds(8, 8, 200, 21);
        Second->SetBounds(8, 40, 200, 21);
        First->SetText("CAPTURE 0042");
        Form->Show();
    }
    // Focus arrives through messages, so this pumps until Second reports the focus, giving up
    // after 5 seconds and returning false.
    bool FocusSecond() {
        Second->SetFocus();
        return PumpUntil([&] { return Second->Focused(); }, std::chrono::seconds(5));
    }
};

TEST(StdCtrls, EditSelectsAllWhenFocusedByTheProgram) {
    TTwoEdits t;
    // First must lose the focus first; only then does SetFocus make it gain the focus again.
    ASSERT_TRUE(t.FocusSecond());
    t.First->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return t.First->Focused(); }, std::chrono::seconds(5)));
    EXPECT_EQ(t.First->GetSelStart(), 0);
    EXPECT_EQ(t.First->GetSelLength(), static_cast<int>(t.First->GetText().size()));
}

TEST(StdCtrls, EditEnteredByMousePressPlacesTheCaret) {
    TTwoEdits t;
    ASSERT_TRUE(t.FocusSecond());
    bool mouseDown = false;
    t.First->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { mouseDown = true; };
    // Left of the first character: the caret goes to the start, nothing selected.
    t.First->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
    t.First->Perform(WM_LBUTTONUP, 0, MAKELPARAM(1, 10));
    ASSERT_TRUE(PumpUntil([&] { return t.First->Focused(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(mouseDown);
    EXPECT_EQ(t.First->GetSelLength(), 0);
    EXPECT_EQ(t.First->GetSelStart(), 0);
    // Past the end of the text: the caret goes to the end.
    ASSERT_TRUE(t.FocusSecond());
    // x = 195 in a 200-pixel-wide edit lies past the end of the text, so the caret goes to the
    // end; a button-down alone is enough for that.
    t.First->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(195, 10));
    ASSERT_TRUE(PumpUntil([&] { return t.First->Focused(); }, std::chrono::seconds(5)));
    EXPECT_EQ(t.First->GetSelLength(), 0);
    EXPECT_EQ(t.First->GetSelStart(), static_cast<int>(t.First->GetText().size()));
}

TEST(StdCtrls, EditWithoutAutoSelectKeepsTheCaretOnSetFocus) {
    TTwoEdits t;
    // With AutoSelect off, the caret set at 3 survives losing and regaining the focus.
    t.First->SetAutoSelect(false);
    t.First->SetSelStart(3);
    ASSERT_TRUE(t.FocusSecond());
    t.First->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return t.First->Focused(); }, std::chrono::seconds(5)));
    EXPECT_EQ(t.First->GetSelLength(), 0);
    EXPECT_EQ(t.First->GetSelStart(), 3);
}

TEST(StdCtrls, ButtonSetsTheModalResultOfItsForm) {
    TForm form(nullptr);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetModalResult(mrOk);
    TModalResult result = mrNone;
    // ShowModal goes through the dialog hook; the hook clicks the button, which sets the form's
    // ModalResult to mrOk and ends the modal call. The hook's own return value is not used for the
    // result.
    UserTesting::TDialogHook old = UserTesting::SetDialogHook([&](TDialogRequest&) {
        ok->Click();
        return 0;
    });
    result = form.ShowModal();
    UserTesting::SetDialogHook(old);
    EXPECT_EQ(result, mrOk);
}

TEST(StdCtrls, StatusBarPanelsRepaintOnChange) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetClientWidth(200);
    form.SetClientHeight(60);
    auto* bar = new TStatusBar(&form);
    bar->SetParent(&form);
    EXPECT_EQ(bar->GetAlign(), alBottom);
    // With alBottom the bar sits at the bottom of the 60-pixel client area, so its top is 60 minus
    // its height.
    EXPECT_EQ(bar->GetTop(), 60 - bar->GetHeight());
    TStatusPanel* p0 = bar->GetPanels()->Add();
    p0->SetWidth(80);
    TStatusPanel* p1 = bar->GetPanels()->Add();
    p1->SetText("Frame Rate: 25.0");
    // Panel 1 starts at 82, after panel 0's 80 pixels and a 2-pixel gap, and as the last panel it
    // stretches to the client width of 200.
    EXPECT_EQ(bar->PanelRect(1).Left, 82);
    EXPECT_EQ(bar->PanelRect(1).Right, 200);
    form.Show();
    std::unique_ptr<TBitmap> empty(bar->GrabImage());
    p0->SetText("WWWWWWWW");
    std::unique_ptr<TBitmap> text(bar->GrabImage());
    int differing = 0;
    // Compares pixels inside panel 0 (x 2 to 77, inset from its top and bottom) before and after
    // the text is set; more than 20 changed pixels show the panel was repainted.
    for (int x = 2; x < 78; ++x)
        for (int y = 3; y < bar->GetHeight() - 2; ++y)
            if (empty->GetCanvas()->GetPixel(x, y) != text->GetCanvas()->GetPixel(x, y)) ++differing;
    EXPECT_GT(differing, 20);
}

TEST(StdCtrls, SpinEditAndTrackBarClampAndNotify) {
    TForm form(nullptr);
    auto* spin = new TSpinEdit(&form);
    spin->SetParent(&form);
    spin->SetMinValue(-12);
    spin->SetMaxValue(12);
    int spinChanges = 0;
    spin->OnChange = [&](TObject*) { ++spinChanges; };
    // 30 is clamped to MaxValue 12, which fires one OnChange; setting 12 again fires none.
    spin->SetValue(30);
    EXPECT_EQ(spin->GetValue(), 12);
    spin->SetValue(12);
    EXPECT_EQ(spinChanges, 1);

    auto* track = new TTrackBar(&form);
    track->SetParent(&form);
    track->SetMax(255);
    int trackChanges = 0;
    track->OnChange = [&](TObject*) { ++trackChanges; };
    // 300 is clamped to Max 255 (first change), then lowering Max to 100 pulls the position down
    // to 100 (second change).
    track->SetPosition(300);
    EXPECT_EQ(track->GetPosition(), 255);
    track->SetMax(100);
    EXPECT_EQ(track->GetPosition(), 100);
    EXPECT_EQ(trackChanges, 2);
}

TEST(StdCtrls, ColorBoxSelectsNamedColours) {
    TForm form(nullptr);
    auto* box = new TColorBox(&form);
    box->SetParent(&form);
    // The box fills itself with more than 16 colours, black first.
    ASSERT_GT(box->Count(), 16);
    EXPECT_EQ(box->GetColorAt(0), clBlack);
    int changes = 0;
    box->OnChange = [&](TObject*) { ++changes; };
    // Selecting a colour in the list moves the selection and fires OnChange once.
    box->SetSelected(clRed);
    EXPECT_EQ(box->GetSelected(), clRed);
    EXPECT_EQ(changes, 1);
    box->SetItemIndex(0);
    EXPECT_EQ(box->GetSelected(), box->GetColorAt(0));
}

} // namespace
