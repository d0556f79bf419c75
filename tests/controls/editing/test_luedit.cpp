// Lookup edit: completion, Backspace, MatchCase, Enter, history, Accept, synchronising,
// persistence and file-name completion.
#include "common/PumpUntil.h"
#include "common/TempFolder.h"
#include "editing/Lucombo.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// Types text as the keyboard does: key-down, then the character.
void Type(TWinControl& edit, const char* text) {
    // A lowercase letter becomes its uppercase key code by subtracting 32, so 'a' (97) gives 'A'
    // (65). Backspace and carriage return map to VK_BACK and VK_RETURN, and every other character
    // is used as is.
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        WORD vk = static_cast<WORD>(c >= 'a' && c <= 'z' ? c - 32 : c);
        if (c == '\b') vk = VK_BACK;
        if (c == '\r') vk = VK_RETURN;
        edit.Perform(WM_KEYDOWN, vk, 1);
        // The character goes through unsigned char, so a byte above 127 is not sign-extended.
        edit.Perform(WM_CHAR, static_cast<unsigned char>(c), 1);
    }
}

// Both items share the prefix "ap", so typing decides which one completes.
std::unique_ptr<TLUEdit> FruitEdit() {
    auto edit = std::make_unique<TLUEdit>(nullptr);
    edit->GetLookupItems()->Add("Apple");
    edit->GetLookupItems()->Add("Apricot");
    return edit;
}

// Typing "a" keeps the typed "a" and adds "pple", selecting the 4 added characters from position
// 1. "apr" then switches to Apricot, selecting "icot" from position 3.
TEST(LUEdit, CompletesWithTheFirstMatchAndSelectsTheAddedPart) {
    auto edit = FruitEdit();
    Type(*edit, "a");
    EXPECT_EQ(edit->GetText(), "apple");
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 4);
    Type(*edit, "pr");
    EXPECT_EQ(edit->GetText(), "apricot");
    EXPECT_EQ(edit->GetSelStart(), 3);
    EXPECT_EQ(edit->GetSelLength(), 4);
}

TEST(LUEdit, BackspaceDoesNotCompleteUntilTheNextKey) {
    auto edit = FruitEdit();
    Type(*edit, "apr");
    // The first Backspace removes only the selected completion and leaves "apr". The second one
    // deletes the "r" without completing again.
    Type(*edit, "\b");
    EXPECT_EQ(edit->GetText(), "apr");
    Type(*edit, "\b");
    EXPECT_EQ(edit->GetText(), "ap");
    Type(*edit, "r");
    EXPECT_EQ(edit->GetText(), "apricot");
}

TEST(LUEdit, MatchCaseRefusesOtherCase) {
    auto edit = std::make_unique<TLUEdit>(nullptr);
    edit->GetLookupItems()->Add("apple");
    edit->SetMatchCase(true);
    Type(*edit, "A");
    EXPECT_EQ(edit->GetText(), "A");
    edit->SetMatchCase(false);
    // The text is cleared so the second attempt starts from empty, like the first.
    edit->SetText("");
    Type(*edit, "A");
    EXPECT_EQ(edit->GetText(), "Apple");
}

// The typed text differs from the item only in case. Enter with the caret at the end replaces it
// with the item's own spelling.
TEST(LUEdit, EnterTakesTheStoredSpelling) {
    auto edit = FruitEdit();
    edit->SetText("APPLE");
    edit->SetSelStart(5);
    Type(*edit, "\r");
    EXPECT_EQ(edit->GetText(), "Apple");
}

TEST(LUEdit, TheCompletionEventMayChangeTheAddedPart) {
    auto edit = FruitEdit();
    // The handler receives the typed text and the index of the first match (0 for Apple) and
    // replaces the added part, so the result is "a" followed by "xe".
    edit->AutoComplete = [](TObject*, const AnsiString& typed, AnsiString& add, int idx) {
        EXPECT_EQ(typed, "a");
        EXPECT_EQ(idx, 0);
        add = "xe";
    };
    Type(*edit, "a");
    EXPECT_EQ(edit->GetText(), "axe");
}

struct THistoryCase {
    const char* Name;
    TAutoHistoryDirection Direction;
    const char* After; // comma text
};

// The list starts as x,y with a limit of 2. ahdFirst puts z in front and drops the last item;
// ahdLast appends z and drops the first.
const THistoryCase HistoryCases[] = {
    {"FirstDropsTheLast", ahdFirst, "z,x"},
    {"LastDropsTheFirst", ahdLast, "y,z"},
};

class LUEditHistory : public testing::TestWithParam<THistoryCase> {};

TEST_P(LUEditHistory, LimitTwo) {
    TLUEdit edit(nullptr);
    edit.SetAutoHistory(true);
    edit.SetAutoHistoryLimit(2);
    edit.SetAutoHistoryDirection(GetParam().Direction);
    edit.GetLookupItems()->SetCommaText("x,y");
    AnsiString added;
    edit.OnAddToHistory = [&](TObject*, const AnsiString& s) { added = s; };
    edit.SetText("z");
    // Losing the focus is what adds the current text to the history.
    edit.Perform(WM_KILLFOCUS);
    EXPECT_EQ(edit.GetLookupItems()->GetCommaText(), GetParam().After);
    EXPECT_EQ(added, "z");
    // A text already in the list is not added again.
    added.clear();
    // Losing the focus again with the same text changes nothing, because z is already in the list.
    edit.Perform(WM_KILLFOCUS);
    EXPECT_EQ(added, "");
}

// Each instance is named after its row's Name.
INSTANTIATE_TEST_SUITE_P(Table, LUEditHistory, testing::ValuesIn(HistoryCases),
                         [](const testing::TestParamInfo<THistoryCase>& i) {
                             return std::string(i.param.Name);
                         });

// a and b share key and section, so a's new history reaches b. other differs only in its section
// and stays empty.
TEST(LUEdit, AutoSynchronizeCopiesTheHistoryToLikeEdits) {
    TComponent owner(nullptr);
    auto* a = new TLUEdit(&owner);
    auto* b = new TLUEdit(&owner);
    auto* other = new TLUEdit(&owner);
    for (TLUEdit* e : {a, b, other}) {
        e->SetAutoHistory(true);
        e->SetAutoSynchronize(true);
        e->GetPersist()->SetKey("k");
        e->GetPersist()->SetSection("s");
    }
    other->GetPersist()->SetSection("elsewhere");
    a->SetText("moon");
    a->Perform(WM_KILLFOCUS);
    EXPECT_EQ(b->GetLookupItems()->GetCommaText(), "moon");
    EXPECT_EQ(other->GetLookupItems()->Count(), 0);
}

struct TSaveCase {
    const char* Name;
    TAutoHistoryDirection Direction;
    const char* Item1;
    const char* Item2;
};

const TSaveCase SaveCases[] = {
    {"LastKeepsTheNewestAtTheEnd", ahdLast, "c", "d"},
    {"FirstKeepsTheNewestAtTheFront", ahdFirst, "a", "b"},
};

class LUEditSave : public testing::TestWithParam<TSaveCase> {};

// The edit lives in an inner block, and the file is read only after it has been destroyed. With
// MaxCount on and Count 2, ahdLast writes the last two items (c, d) and ahdFirst the first two (a,
// b).
TEST_P(LUEditSave, MaxCountTwo) {
    TTempFolder dir("luedit");
    const AnsiString ini = dir.Path() + "/history.ini";
    {
        TLUEdit edit(nullptr);
        edit.SetAutoHistoryDirection(GetParam().Direction);
        edit.GetPersist()->SetEnable(true);
        edit.GetPersist()->SetKey(ini);
        edit.GetPersist()->SetSection("Lookup");
        edit.GetPersist()->SetMaxCount(true);
        edit.GetPersist()->SetCount(2);
        edit.GetLookupItems()->SetCommaText("a,b,c,d");
    }
    TIniFile file(ini);
    EXPECT_EQ(file.ReadString("Lookup", "Item1", "?"), GetParam().Item1);
    EXPECT_EQ(file.ReadString("Lookup", "Item2", "?"), GetParam().Item2);
    // Only Count items are written, so there is no Item3.
    EXPECT_FALSE(file.ValueExists("Lookup", "Item3"));
}

INSTANTIATE_TEST_SUITE_P(Table, LUEditSave, testing::ValuesIn(SaveCases),
                         [](const testing::TestParamInfo<TSaveCase>& i) {
                             return std::string(i.param.Name);
                         });

// Item3 is missing, so loading stops after Item2 and Item4 is never read.
TEST(LUEdit, PersistedHistoryLoadsUpToTheFirstEmptyItem) {
    TTempFolder dir("luedit");
    const AnsiString ini = dir.Path() + "/history.ini";
    {
        TIniFile file(ini);
        file.WriteString("H", "Item1", "one");
        file.WriteString("H", "Item2", "two");
        file.WriteString("H", "Item4", "four");
    }
    TLUEdit edit(nullptr);
    edit.GetLookupItems()->Add("stale");
    edit.GetPersist()->SetEnable(true);
    edit.GetPersist()->SetKey(ini);
    edit.GetPersist()->SetSection("H");
    // LoadPersist replaces the items already present: "stale" is gone afterwards.
    edit.LoadPersist();
    EXPECT_EQ(edit.GetLookupItems()->GetCommaText(), "one,two");
}

TEST(LUEdit, FileLookupCompletesFromTheCurrentFolder) {
    TTempFolder dir("luedit");
    // alpha2.dat is created before alpha1.dat, yet alpha1.dat is the completion, so creation order
    // does not decide which name is chosen.
    for (const char* name : {"beta.txt", "alpha2.dat", "alpha1.dat"})
        std::ofstream(dir.Path() + "/" + name) << "x";
    const auto saved = std::filesystem::current_path();
    // Completion reads the process's current folder. It is restored once the edit's block ends,
    // and because only EXPECT checks are used, that line is always reached.
    std::filesystem::current_path(dir.Path());
    {
        TLUEdit edit(nullptr);
        edit.SetFileLookup(true);
        Type(edit, "al");
        EXPECT_EQ(edit.GetText(), "alpha1.dat");
        EXPECT_EQ(edit.GetSelStart(), 2);
        // The typed "al" stays, and the 8 added characters "pha1.dat" are selected.
        EXPECT_EQ(edit.GetSelLength(), 8);
        edit.SetText("");
        // When no file matches, the typed text is left as it is.
        Type(edit, "zz");
        EXPECT_EQ(edit.GetText(), "zz");
    }
    std::filesystem::current_path(saved);
}

TEST(LUEdit, VersionAndDefaults) {
    TLUEdit edit(nullptr);
    EXPECT_EQ(edit.GetVersion(), "2.3.0.0");
    EXPECT_EQ(edit.GetModifiedColor(), clHighlight);
    EXPECT_FALSE(edit.GetAutoHistory());
    EXPECT_EQ(edit.GetAutoHistoryDirection(), ahdFirst);
}

// Two edits on a shown form: the second refuses to be left as well, so the focus must not
// bounce between them.
TEST(LUEditUi, RefusedAcceptKeepsTheFocus) {
    // Both edits refuse to be left. Moving the focus to second makes first refuse and keep the
    // focus, and second's own refusal must not send it back and forth.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* first = new TLUEdit(form.get());
    first->SetParent(form.get());
    auto* second = new TLUEdit(form.get());
    second->SetParent(form.get());
    second->SetTop(40);
    int refusals = 0;
    auto refuse = [&](TObject*, const AnsiString&, int, bool& accept) {
        ++refusals;
        accept = false;
    };
    first->Accept = refuse;
    second->Accept = refuse;
    form->Show();
    first->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return first->Focused(); }));
    second->SetFocus();
    // Waiting for at least one refusal confirms the focus change was attempted before the extra
    // pumping.
    ASSERT_TRUE(PumpUntil([&] { return refusals >= 1; }));
    for (int i = 0; i < 5; ++i)
        ProcessPendingMessages();
    EXPECT_TRUE(first->Focused());
    // Up to three refusals are tolerated, but an endless exchange would go past that bound.
    EXPECT_LE(refusals, 3);
}

} // namespace
