// Edit base: the key-down and character phases, clipboard messages, change notices and focus
// moves; separators of Format and the float conversions; file search; the registry as INI file.
#include "common/EnvScope.h"
#include "common/PumpUntil.h"
#include "common/TempFolder.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/Registry.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace {

// An edit that records its key and clipboard messages and can drop either phase.
class TRecordingEdit : public TEdit {
public:
    using TEdit::TEdit;
    // Every key-down, character and clipboard message with its WParam, in arrival order, recorded
    // even when it is then dropped.
    std::vector<std::pair<UINT, WPARAM>> Seen;
    WORD DropKeyDown = 0;
    unsigned DropChar = 0;
    // When nonzero, every WM_CHAR but backspace (8) reaches the edit as this character.
    unsigned ReplaceChar = 0;
    int Changes = 0;

protected:
    // Recording comes first, so dropped messages still show in Seen; the drops come before the
    // replacement, so DropChar is compared with the character as it arrived.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == WM_KEYDOWN || msg.Msg == WM_CHAR || msg.Msg == WM_COPY || msg.Msg == WM_CUT ||
            msg.Msg == WM_PASTE)
            Seen.emplace_back(msg.Msg, msg.WParam);
        if (msg.Msg == WM_KEYDOWN && msg.WParam == DropKeyDown) return;
        if (msg.Msg == WM_CHAR && msg.WParam == DropChar) return;
        if (msg.Msg == WM_CHAR && ReplaceChar && msg.WParam != 8) msg.WParam = ReplaceChar;
        TEdit::WndProc(msg);
    }
    // Counts each change notice, then passes it on.
    void Change() override {
        ++Changes;
        TEdit::Change();
    }
};

void Press(WORD vk) {
    keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
    keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

// Holds the modifier down around the press and release, so the key arrives with it.
void PressWith(WORD modifier, WORD vk) {
    keybd_event(static_cast<BYTE>(modifier), 0, 0, 0);
    Press(vk);
    keybd_event(static_cast<BYTE>(modifier), 0, KEYEVENTF_KEYUP, 0);
}

// The default WParam of all bits set matches a message whatever its WParam.
bool SawMessage(const TRecordingEdit& e, UINT msg, WPARAM w = ~WPARAM(0)) {
    for (const auto& [m, p] : e.Seen)
        if (m == msg && (w == ~WPARAM(0) || p == w)) return true;
    return false;
}

class EditBase : public testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(0, 0, 300, 200);
        edit_ = new TRecordingEdit(form_.get());
        edit_->SetParent(form_.get());
        next_ = new TEdit(form_.get());
        next_->SetParent(form_.get());
        next_->SetTop(40);
        form_->Show();
        // The recording edit takes the focus before each test, so the keys sent through
        // keybd_event reach it.
        edit_->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return edit_->Focused(); }));
        // A known clipboard text, which the standard menu's paste inserts.
        SetClipboardText("clip");
    }
    // Waits until the key events posted so far have been served.
    void Settle() {
        bool done = false;
        // The handler is set after the post but before pumping, so it is in place when WM_NULL is
        // served; clearing it afterwards leaves no handler holding the local done once it is gone.
        PostMessage(edit_->GetHandle(), WM_NULL, 0, 0);
        edit_->OnMessage(WM_NULL, [&](TMessage&) { done = true; });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        edit_->OnMessage(WM_NULL, {});
    }
    std::unique_ptr<TForm> form_;
    TRecordingEdit* edit_ = nullptr;
    TEdit* next_ = nullptr;
};

// With the caret at 3, the backspace's character alone deletes 'c': "abc" becomes "ab".
TEST_F(EditBase, ADroppedKeyDownStillGetsItsCharacter) {
    edit_->SetText("abc");
    edit_->SetSelStart(3);
    edit_->DropKeyDown = VK_BACK;
    Press(VK_BACK);
    Settle();
    EXPECT_TRUE(SawMessage(*edit_, WM_CHAR, 8));
    EXPECT_EQ(edit_->GetText(), "ab");
    EXPECT_TRUE(edit_->GetModified());
}

// 'A' without Shift arrives as 'a' and is dropped, 'B' as 'b' is inserted; then 'c' arrives as
// 'z', giving "bz".
TEST_F(EditBase, OnlyPassedCharactersAreInserted) {
    edit_->DropChar = 'a';
    Press('A');
    Press('B');
    Settle();
    EXPECT_EQ(edit_->GetText(), "b");
    edit_->ReplaceChar = 'z';
    Press('C');
    Settle();
    EXPECT_EQ(edit_->GetText(), "bz");
}

// Delete removes the character after caret 0 at key-down, "abc" to "bc", and no WM_CHAR is seen at
// all.
TEST_F(EditBase, DeleteActsAtKeyDownWithoutCharacter) {
    edit_->SetText("abc");
    edit_->SetSelStart(0);
    Press(VK_DELETE);
    Settle();
    EXPECT_EQ(edit_->GetText(), "bc");
    EXPECT_FALSE(SawMessage(*edit_, WM_CHAR));
}

// Escape and Enter bring WM_CHAR 27 and 13, yet the text stays "ab".
TEST_F(EditBase, EscapeAndEnterInsertNothing) {
    edit_->SetText("ab");
    edit_->SetSelStart(2);
    Press(VK_ESCAPE);
    Press(VK_RETURN);
    Settle();
    EXPECT_TRUE(SawMessage(*edit_, WM_CHAR, 27));
    EXPECT_TRUE(SawMessage(*edit_, WM_CHAR, 13));
    EXPECT_EQ(edit_->GetText(), "ab");
}

struct TClipCase {
    const char* Name;
    WORD Modifier, Key;
    UINT Message;
};

// Each clipboard message is reached by two shortcuts, one case for each.
const TClipCase ClipCases[] = {
    {"CtrlV", VK_CONTROL, 'V', WM_PASTE}, {"ShiftIns", VK_SHIFT, VK_INSERT, WM_PASTE},
    {"CtrlC", VK_CONTROL, 'C', WM_COPY},  {"CtrlIns", VK_CONTROL, VK_INSERT, WM_COPY},
    {"CtrlX", VK_CONTROL, 'X', WM_CUT},   {"ShiftDel", VK_SHIFT, VK_DELETE, WM_CUT},
};

class EditBaseClip : public EditBase, public testing::WithParamInterface<TClipCase> {};

TEST_P(EditBaseClip, ReachesTheMessage) {
    edit_->SetText("xy");
    // Selecting all gives copy and cut something to act on.
    edit_->SelectAll();
    PressWith(GetParam().Modifier, GetParam().Key);
    Settle();
    EXPECT_TRUE(SawMessage(*edit_, GetParam().Message));
}

INSTANTIATE_TEST_SUITE_P(Table, EditBaseClip, testing::ValuesIn(ClipCases),
                         [](const testing::TestParamInfo<TClipCase>& i) {
                             return std::string(i.param.Name);
                         });

TEST_F(EditBase, ClipboardMessagesCopyCutAndPasteTheFirstLine) {
    edit_->SetText("hello");
    edit_->SelectAll();
    edit_->CutToClipboard();
    EXPECT_EQ(GetClipboardText(), "hello");
    EXPECT_EQ(edit_->GetText(), "");
    // Pasting a two-line text inserts only what comes before the line break, "one".
    SetClipboardText("one\r\ntwo");
    edit_->PasteFromClipboard();
    EXPECT_EQ(edit_->GetText(), "one");
}

TEST_F(EditBase, TheStandardMenuPastesThroughTheMessage) {
    TPopupMenu* menu = edit_->GetStandardMenu();
    TMenuItem* paste = nullptr;
    // The paste item is found by its caption; the menu's click must go through WM_PASTE and insert
    // the "clip" set in SetUp.
    for (int i = 0; i < menu->GetItems()->Count(); ++i)
        if (menu->GetItems()->GetItem(i)->GetCaption() == "&Paste") paste = menu->GetItems()->GetItem(i);
    ASSERT_NE(paste, nullptr);
    paste->Click();
    EXPECT_TRUE(SawMessage(*edit_, WM_PASTE));
    EXPECT_EQ(edit_->GetText(), "clip");
}

TEST_F(EditBase, APostedTabMovesTheFocusOn) {
    // A posted key-down comes with no character; Tab alone moves the focus to next_.
    PostMessage(edit_->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(PumpUntil([&] { return next_->Focused(); }));
}

TEST_F(EditBase, ATypedTabMovesTheFocusWithoutCharacter) {
    Press(VK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return next_->Focused(); }));
    EXPECT_TRUE(SawMessage(*edit_, WM_KEYDOWN, VK_TAB));
    // A typed Tab moves the focus at key-down and brings no character 9 to the edit.
    EXPECT_FALSE(SawMessage(*edit_, WM_CHAR, 9));
}

TEST_F(EditBase, OneChangeNoticePerChange) {
    edit_->Changes = 0;
    // Setting the same text again gives no second notice; the typed 'b' then brings the count to
    // 2.
    edit_->SetText("a");
    edit_->SetText("a");
    EXPECT_EQ(edit_->Changes, 1);
    Press('B');
    Settle();
    EXPECT_EQ(edit_->Changes, 2);
}

TEST_F(EditBase, CharacterPositionsRoundTrip) {
    edit_->SetText("abcdef");
    const TPoint p = edit_->PosFromChar(3);
    // A point two pixels below the one PosFromChar gives for character 3 still maps back to 3.
    EXPECT_EQ(edit_->CharFromPos(p.x, p.y + 2), 3);
    EXPECT_LT(edit_->PosFromChar(1).x, p.x);
}

TEST(EditBaseText, SelectionCountsCharacters) {
    TEdit edit(nullptr);
    edit.SetText("\xC3\xA9t\xC3\xA9"); // "été"
    // Positions count characters, not bytes: start 1, length 2 covers "t" and the two-byte "é",
    // three bytes in all.
    edit.SetSelStart(1);
    edit.SetSelLength(2);
    EXPECT_EQ(edit.GetSelStart(), 1);
    EXPECT_EQ(edit.GetSelLength(), 2);
    EXPECT_EQ(edit.GetSelText(), "t\xC3\xA9");
}

TEST(EditBaseText, BevelsNarrowTheTextRectangle) {
    TEdit edit(nullptr);
    edit.SetBounds(0, 0, 100, 20);
    edit.SetBevelKind(bkTile);
    edit.SetBevelEdges(1u << beBottom);
    edit.SetBevelInner(bvLowered);
    // Only the bottom edge has a bevel, so the rectangle loses 2 pixels there, 20 to 18, while Top
    // and Left stay 0.
    const TRect r = edit.GetTextRect();
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Bottom, 18);
    EXPECT_EQ(r.Left, 0);
}

// ---------------------------------------------------------------------------------------------

class TSeparatorScope {
public:
    // The whole FormatSettings is saved and put back at scope end, so the separators set here do
    // not reach later tests, even when a check fails.
    TSeparatorScope(char d, char t) : saved_(FormatSettings) {
        FormatSettings.DecimalSeparator = d;
        FormatSettings.ThousandSeparator = t;
    }
    ~TSeparatorScope() { FormatSettings = saved_; }

private:
    TFormatSettings saved_;
};

TEST(FormatSeparators, FollowTheSettings) {
    TSeparatorScope scope(',', '.');
    // With ',' as decimal and '.' as thousands separator, 1234.5 becomes "1.234,50", and "1.25" is
    // not taken as a number.
    EXPECT_EQ(Format("%.2n", {1234.5}), "1.234,50");
    EXPECT_EQ(Format("%.1f", {2.25}), "2,3");
    EXPECT_EQ(Format("%g", {0.5}), "0,5");
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_DOUBLE_EQ(StrToFloat("1,25"), 1.25);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat("1.25", v));
}

TEST(FormatSeparators, PointAndCommaByDefaultSettings) {
    TSeparatorScope scope('.', ',');
    EXPECT_EQ(Format("%.2n", {1234.5}), "1,234.50");
    EXPECT_DOUBLE_EQ(StrToFloat("1.25"), 1.25);
}

// The files are made out of name order; the search must return the three .txt names sorted, leave
// out c.dat, and give nonzero when nothing matches.
TEST(FileSearch, MatchesInNameOrder) {
    TTempFolder dir("find");
    for (const char* n : {"b1.txt", "a2.txt", "a1.txt", "c.dat"})
        std::ofstream(dir.Path() + "/" + n) << "x";
    TSearchRec rec;
    std::vector<AnsiString> names;
    // FindFirst and FindNext return 0 while a match is found, which is what keeps the loop going.
    for (int r = FindFirst(dir.Path() + "/*.txt", faAnyFile, rec); r == 0; r = FindNext(rec))
        names.push_back(rec.Name);
    FindClose(rec);
    EXPECT_EQ(names, (std::vector<AnsiString>{"a1.txt", "a2.txt", "b1.txt"}));
    EXPECT_NE(FindFirst(dir.Path() + "/zz*", faAnyFile, rec), 0);
}

TEST(RegistryIniFile, RoundTrip) {
    TTempFolder dir("regini");
    // SKARVEL_REGISTRY_DIR is set to the temporary folder for this scope.
    TEnvironmentScope env("SKARVEL_REGISTRY_DIR", dir.Path());
    TRegistryIniFile ini("Software\\Skarvel\\Test");
    EXPECT_EQ(ini.ReadString("S", "a", "@"), "@");
    ini.WriteString("S", "a", "text");
    ini.WriteInteger("S", "n", 7);
    // A second object on the same key reads back what the first wrote, so the values outlive the
    // object that wrote them.
    TRegistryIniFile again("Software\\Skarvel\\Test");
    EXPECT_EQ(again.ReadString("S", "a", "@"), "text");
    EXPECT_EQ(again.ReadInteger("S", "n", 0), 7);
    again.EraseSection("S");
    EXPECT_FALSE(again.ValueExists("S", "a"));
}

} // namespace
