// Actions and action links: property flow from an action to its controls, execution by click,
// action lists in form descriptions, and dialog characters (caption accelerators) of a form.
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A painted control that clicks on its caption's accelerator, as buttons of the program do.
class TAccelControl : public TCustomControl {
public:
    // The tab stop lets the control take focus.
    explicit TAccelControl(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    // A dialog character that matches the caption's accelerator clicks the control, and Result 1
    // reports it handled; other messages and other characters go to the default handling.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == CM_DIALOGCHAR && IsAccel(static_cast<WORD>(msg.WParam), GetCaption()) && CanFocus()) {
            Click();
            msg.Result = 1;
            return;
        }
        TCustomControl::WndProc(msg);
    }
};

// Presses and releases a key through the keyboard input, optionally with Alt held. Alt is
// released again whatever happens to the test.
struct TKeyPress {
    // Alt goes down before the key's press and release and stays down until destruction.
    explicit TKeyPress(WORD vk, bool alt) : alt_(alt) {
        if (alt_) keybd_event(static_cast<BYTE>(VK_MENU), 0, 0, 0);
        keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
        keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
    }
    ~TKeyPress() {
        if (alt_) keybd_event(static_cast<BYTE>(VK_MENU), 0, KEYEVENTF_KEYUP, 0);
        // Pending messages are processed so the key input is used up before the next test.
        ProcessPendingMessages();
    }
    bool alt_;
};

struct TActionFixture : ::testing::Test {
    // The form owns the list, action and button, so destroying it frees them; it is declared first
    // so it exists when they are constructed.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TActionList* list = new TActionList(form.get());
    TAction* action = new TAction(form.get());
    TButton* button = new TButton(form.get());
    int executed = 0;
    TActionFixture() {
        action->SetActionList(list);
        action->SetCaption("Start");
        action->SetHint("Starts the capture");
        action->OnExecute = [this](TObject*) { ++executed; };
        // Only the button gets a parent; the list and the action are not visual.
        button->SetParent(form.get());
    }
};

} // namespace

TEST_F(TActionFixture, LinkingCopiesTheActionsPropertiesToTheControl) {
    // The action is disabled before linking, so the test shows that linking copies its current
    // state.
    action->SetEnabled(false);
    button->SetAction(action);
    EXPECT_EQ(button->GetAction(), action);
    EXPECT_EQ(button->GetCaption(), "Start");
    EXPECT_EQ(button->GetHint(), "Starts the capture");
    EXPECT_FALSE(button->GetEnabled());
    EXPECT_EQ(action->LinkCount(), 1);
}

TEST_F(TActionFixture, LaterChangesOfTheActionReachTheControl) {
    button->SetAction(action);
    action->SetCaption("Stop");
    EXPECT_EQ(button->GetCaption(), "Stop");
    action->SetEnabled(false);
    EXPECT_FALSE(button->GetEnabled());
    action->SetEnabled(true);
    EXPECT_TRUE(button->GetEnabled());
    action->SetVisible(false);
    EXPECT_FALSE(button->GetVisible());
    action->SetHint("Stops");
    EXPECT_EQ(button->GetHint(), "Stops");
}

TEST_F(TActionFixture, ACaptionTheProgramChangedIsNoLongerLinked) {
    button->SetAction(action);
    // A caption set by the program cuts the caption's link, so later captions of the action do not
    // reach the button.
    button->SetCaption("Own");
    action->SetCaption("Stop");
    EXPECT_EQ(button->GetCaption(), "Own");
}

TEST_F(TActionFixture, ClickExecutesTheActionUnlessTheControlHasItsOwnHandler) {
    button->SetAction(action);
    button->Click();
    EXPECT_EQ(executed, 1);
    int own = 0;
    // With its own OnClick the button runs only that handler, and the action's count stays at 1.
    button->OnClick = [&](TObject*) { ++own; };
    button->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(executed, 1);
}

TEST_F(TActionFixture, UnlinkedControlNoLongerFollowsTheAction) {
    button->SetAction(action);
    // Unlinking keeps the last copied caption and drops the link count to 0.
    button->SetAction(nullptr);
    EXPECT_EQ(button->GetAction(), nullptr);
    EXPECT_EQ(action->LinkCount(), 0);
    action->SetCaption("Stop");
    EXPECT_EQ(button->GetCaption(), "Start");
    button->Click();
    EXPECT_EQ(executed, 0);
}

TEST_F(TActionFixture, FreeingEitherSideLeavesTheOtherSound) {
    button->SetAction(action);
    // Deleting the action clears the button's reference and removes the action from its list; the
    // fixture pointer is cleared so it is not used again.
    delete action;
    action = nullptr;
    EXPECT_EQ(button->GetAction(), nullptr);
    button->Click(); // no action to run: nothing happens
    EXPECT_EQ(list->ActionCount(), 0);

    auto* second = new TAction(form.get());
    button->SetAction(second);
    // Deleting the button unlinks it from second, which the form still owns and which stays
    // usable.
    delete button;
    button = nullptr;
    EXPECT_EQ(second->LinkCount(), 0);
    second->SetCaption("still fine");
}

TEST_F(TActionFixture, CheckingAnActionUnchecksTheOthersOfItsGroup) {
    auto* other = new TAction(form.get());
    other->SetActionList(list);
    action->SetGroupIndex(3);
    other->SetGroupIndex(3);
    action->SetChecked(true);
    // Actions with the same group index exclude each other, so checking other unchecks action;
    // other has index 1 because action joined the list first.
    other->SetChecked(true);
    EXPECT_FALSE(action->GetChecked());
    EXPECT_TRUE(other->GetChecked());
    EXPECT_EQ(list->IndexOf(other), 1);
    EXPECT_EQ(other->GetIndex(), 1);
}

TEST(Actions, UpdateRunsOnUpdateOfEveryActionOfTheList) {
    TActionList list(nullptr);
    TAction a(nullptr), b(nullptr);
    a.SetActionList(&list);
    b.SetActionList(&list);
    int updates = 0;
    a.OnUpdate = [&](TObject*) { ++updates; };
    b.OnUpdate = [&](TObject*) { ++updates; };
    list.UpdateActions();
    EXPECT_EQ(updates, 2);
    // An action without OnExecute reports that it was not executed.
    EXPECT_FALSE(TAction(nullptr).Execute()); // no handler: not executed
}

namespace {
// Button1 refers to Record1, which is declared later inside ActionList1, so the reference resolves
// only after the whole description has been read.
const char kActionForm[] = R"(object ActionsForm: TForm
  Caption = 'Actions'
  object Button1: TButton
    Left = 8
    Top = 8
    Action = Record1
  end
  object ActionList1: TActionList
    object Record1: TAction
      Caption = '&Record'
      Enabled = False
      GroupIndex = 2
      Hint = 'Records'
    end
  end
end
)";
} // namespace

TEST(Actions, FormDescriptionLinksAControlToAnActionOfItsList) {
    TForm form(nullptr);
    ReadFormDescription(&form, kActionForm, "Actions.form");
    auto* list = dynamic_cast<TActionList*>(form.FindComponent("ActionList1"));
    auto* action = dynamic_cast<TAction*>(form.FindComponent("Record1"));
    auto* button = dynamic_cast<TButton*>(form.FindComponent("Button1"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(action->GetActionList(), list);
    EXPECT_EQ(action->GetGroupIndex(), 2);
    EXPECT_EQ(button->GetAction(), action);
    EXPECT_EQ(button->GetCaption(), "&Record");
    EXPECT_FALSE(button->GetEnabled());
    EXPECT_EQ(button->GetHint(), "Records");

    // Written back, the action stays inside its list and the button keeps its reference.
    const AnsiString written = WriteFormDescription(&form);
    // Both lines are found at four spaces of indentation: Record1 nested in the list, and the
    // Action property of Button1.
    EXPECT_NE(written.find("    object Record1: TAction\n"), AnsiString::npos) << written;
    EXPECT_NE(written.find("    Action = Record1\n"), AnsiString::npos) << written;
    TForm again(nullptr);
    // Reading the written text and writing it again must give the same text.
    ReadFormDescription(&again, written, "Again.form");
    EXPECT_EQ(WriteFormDescription(&again), written);
}

TEST(Accelerators, IsAccelFindsTheCharacterAfterASingleAmpersand) {
    struct TCase {
        const char* name;
        char ch;
        const char* caption;
        bool accel;
    };
    // Only the character right after a single ampersand counts, in either case; "&&" is a literal
    // ampersand, and a trailing ampersand or none marks nothing.
    const TCase cases[] = {{"marked letter", 'r', "&Record", true},
                           {"either case", 'R', "&record", true},
                           {"letter inside", 't', "S&top", true},
                           {"other letter", 'e', "&Record", false},
                           {"no mark", 'r', "Record", false},
                           {"double ampersand is text", 'b', "A&&B", false},
                           {"after a double ampersand", 'c', "A&&B &C", true},
                           {"ampersand at the end", 'x', "X&", false},
                           {"empty caption", 'a', "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through unsigned char keeps characters above 0x7F from sign-extending into the
        // WORD.
        EXPECT_EQ(IsAccel(static_cast<WORD>(static_cast<unsigned char>(c.ch)), c.caption), c.accel);
    }
}

namespace {
// A shown form with an edit and, on a panel, a control captioned "&Go".
struct TAccelFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TEdit* edit = new TEdit(form.get());
    TWinControl* box = new TWinControl(form.get());
    // go sits on the box, not on the form, so the form must pass dialog characters on to nested
    // controls.
    TAccelControl* go = new TAccelControl(form.get());
    int clicks = 0;
    TAccelFixture() {
        form->SetBounds(0, 0, 300, 160);
        edit->SetParent(form.get());
        edit->SetBounds(8, 8, 200, 21);
        box->SetParent(form.get());
        box->SetBounds(8, 40, 200, 60);
        go->SetParent(box);
        go->SetBounds(4, 4, 80, 24);
        go->SetCaption("&Go");
        go->OnClick = [this](TObject*) { ++clicks; };
        // The form is shown so that focus and keyboard input can reach the controls.
        form->Show();
    }
    // Focus changes arrive as messages, so this pumps for up to five seconds until the control
    // reports focus.
    bool Focus(TWinControl* c) {
        c->SetFocus();
        return PumpUntil([&] { return c->Focused(); }, std::chrono::seconds(5));
    }
};
} // namespace

TEST_F(TAccelFixture, TheFormOffersADialogCharacterToNestedControls) {
    // Perform returns 1 when a control handled the character; 'x' matches no caption and gives 0.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'g'), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'x'), 0);
    EXPECT_EQ(clicks, 1);
    // A disabled control cannot be focused, so its accelerator is not taken.
    go->SetEnabled(false);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'g'), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TAccelFixture, AltAndTheLetterClicksEvenFromAnEdit) {
    ASSERT_TRUE(Focus(edit));
    {
        // Alt with the letter clicks even while the edit has focus, and the letter is not typed
        // into the edit.
        TKeyPress press('G', true);
        EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(edit->GetText(), "");
}

TEST_F(TAccelFixture, APlainLetterTypedIntoAnEditIsText) {
    ASSERT_TRUE(Focus(edit));
    {
        // Without Alt the edit takes the letter as text, in lower case because Shift is not held.
        TKeyPress press('G', false);
        ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "g"; }, std::chrono::seconds(5)))
            << edit->GetText();
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(TAccelFixture, APlainLetterClicksWhenTheFocusedControlTakesNoCharacters) {
    // go takes no characters itself, so a plain letter is first seen by its key handler and then
    // offered as an accelerator.
    ASSERT_TRUE(Focus(go));
    char typed = 0;
    go->OnKeyPress = [&](TObject*, char& key) { typed = key; };
    {
        TKeyPress press('G', false);
        EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(typed, 'g'); // key handlers see it first
    {
        // 'x' reaches the key handler but matches no accelerator, so the click count stays at 1.
        TKeyPress press('X', false);
        EXPECT_TRUE(PumpUntil([&] { return typed == 'x'; }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(TAccelFixture, AKeyHandlerThatTakesTheLetterKeepsItFromTheAccelerator) {
    ASSERT_TRUE(Focus(go));
    bool seen = false;
    // Setting key to 0 takes the character, so no accelerator is looked for.
    go->OnKeyPress = [&](TObject*, char& key) {
        seen = true;
        key = 0;
    };
    {
        TKeyPress press('G', false);
        ASSERT_TRUE(PumpUntil([&] { return seen; }, std::chrono::seconds(5)));
    }
    EXPECT_EQ(clicks, 0);
}
