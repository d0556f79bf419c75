// Long texts in the edit box: a big paste is laid out only around the caret and leaves the text and
// caret it should, and every step on a text held in parts gives what the same step gives on a text
// the line edit holds whole.
#include "common/PumpUntil.h"
#include "testing/EditTesting.h"
#include "user/User.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

// A text of count characters: words, an accented letter (two bytes) and a character outside the
// basic plane (four bytes, a pair of UTF-16 units).
std::string Words(std::size_t count) {
    static const char* const pieces[] = {"a", "b", "c", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "d", "e"};
    std::string s;
    for (std::size_t i = 0; i < count; ++i)
        s += pieces[(i * 7 + i / 3) % 8];
    return s;
}

// An edit on a shown form.
struct TShownEdit {
    TShownEdit() {
        form.SetBounds(0, 0, 400, 100);
        edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(10, 10, 300, 24);
        form.Show();
    }
    TForm form{nullptr};
    TEdit* edit = nullptr;
};

struct TEditPair : testing::Test {
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 120);
        for (int i = 0; i < 2; ++i) {
            edits[i] = new TEdit(form.get());
            edits[i]->SetParent(form.get());
            edits[i]->SetBounds(10, 10 + 40 * i, 300, 24);
            edits[i]->OnChange = [this, i](TObject*) { ++changes[i]; };
        }
        form->Show();
        // The second edit holds at most 24 units in its line edit, 6 on each side of the caret.
        ASSERT_TRUE(EditTesting::SetLaidOutSpan(edits[1]->GetHandle(), 24, 6));
    }
    std::unique_ptr<TForm> form;
    TEdit* edits[2] = {};
    int changes[2] = {};
};

} // namespace

// A random walk of typing, deleting, moving, selecting, pasting, cutting and copying gives the same
// text, selection, modified state, change notices and clipboard on both edits at every step.
TEST_F(TEditPair, StepsOnATextHeldInPartsMatchTheWholeText) {
    std::mt19937 random(20241213);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const typed[] = {"x", " ", "\xC3\xA9", "\xF0\x9F\x98\x80", "y"};
    struct TKey {
        const char* Name;
        WORD Key;
        TShiftState Shift;
    };
    const TKey keys[] = {
        {"Backspace", VK_BACK, {}},
        {"Delete", VK_DELETE, {}},
        {"Left", VK_LEFT, {}},
        {"Right", VK_RIGHT, {}},
        {"ShiftLeft", VK_LEFT, {ssShift}},
        {"ShiftRight", VK_RIGHT, {ssShift}},
        {"Home", VK_HOME, {}},
        {"End", VK_END, {}},
        {"ShiftHome", VK_HOME, {ssShift}},
        {"ShiftEnd", VK_END, {ssShift}},
        {"SelectAll", 'A', {ssCtrl}},
        {"Cut", VK_DELETE, {ssShift}},
        {"Copy", VK_INSERT, {ssCtrl}},
        {"Paste", VK_INSERT, {ssShift}},
        {"ShiftDelete", VK_DELETE, {ssShift}},
    };
    std::string step;
    std::size_t longest = 0;
    for (int n = 0; n < 3000; ++n) {
        // What the step started from, for the message.
        const std::string from = " from " + std::to_string(edits[0]->GetSelStart()) + "+" +
                                 std::to_string(edits[0]->GetSelLength()) + " of " +
                                 std::to_string(edits[0]->GetText().size()) + " bytes";
        const int kind = pick(11);
        if (kind < 3) {
            step = std::string("type ") + typed[pick(5)];
            for (TEdit* e : edits)
                EditTesting::SendTypedText(e->GetHandle(), step.substr(5));
        } else if (kind == 3) {
            // The program moves the selection: anywhere, often wider than a part, or a few
            // characters from the caret, often onto the edge of the part laid out.
            const int length = edits[0]->GetText().size() + 1;
            const bool near = pick(2);
            const int start = near ? std::max(0, edits[0]->GetSelStart() + pick(17) - 8) : pick(length);
            const int count = near ? pick(3) : pick(length);
            step = "select " + std::to_string(start) + "+" + std::to_string(count);
            for (TEdit* e : edits) {
                e->SetSelStart(start);
                e->SetSelLength(count);
            }
        } else if (kind == 4 && pick(2)) {
            // An input method's commit in place of characters around the caret (or the selection).
            const std::string commit = pick(3) ? typed[pick(5)] : "";
            const int at = pick(7) - 3, count = pick(4);
            step = "commit '" + commit + "' at " + std::to_string(at) + "+" + std::to_string(count);
            for (TEdit* e : edits)
                EditTesting::SendInputMethodCommit(e->GetHandle(), commit, at, count);
        } else if (kind == 4) {
            const std::string clip = pick(2) ? Words(1 + pick(4)) : Words(20 + pick(60));
            step = "paste of " + std::to_string(clip.size()) + " bytes";
            for (TEdit* e : edits) {
                SetClipboardText(clip);
                e->PasteFromClipboard();
            }
        } else if (kind == 10) {
            step = "clear";
            for (TEdit* e : edits)
                e->Perform(WM_CLEAR);
        } else {
            const TKey& k = keys[pick(sizeof keys / sizeof keys[0])];
            step = k.Name;
            std::string clip[2];
            for (int i = 0; i < 2; ++i) {
                SetClipboardText("before");
                EditTesting::SendKey(edits[i]->GetHandle(), k.Key, k.Shift);
                clip[i] = GetClipboardText();
            }
            ASSERT_EQ(clip[0], clip[1]) << "step " << n << ": " << step;
        }
        SCOPED_TRACE("step " + std::to_string(n) + ": " + step + from);
        ASSERT_EQ(edits[1]->GetText(), edits[0]->GetText());
        ASSERT_EQ(edits[1]->GetSelStart(), edits[0]->GetSelStart());
        ASSERT_EQ(edits[1]->GetSelLength(), edits[0]->GetSelLength());
        ASSERT_EQ(edits[1]->GetSelText(), edits[0]->GetSelText());
        ASSERT_EQ(edits[1]->GetModified(), edits[0]->GetModified());
        ASSERT_EQ(changes[1], changes[0]);
        longest = std::max(longest, edits[0]->GetText().size());
    }
    // The walk went well beyond a part.
    EXPECT_GT(longest, 150u);
}

// Every step from every caret near the edges of the part laid out: the caret put a few characters
// away from where the part was placed last, then one step, on both edits.
TEST_F(TEditPair, StepsAtTheEdgesOfThePartLaidOutMatchTheWholeText) {
    const std::string text = Words(60);
    struct TStep {
        const char* Name;
        std::function<void(TEdit*)> Run;
    };
    const auto key = [](WORD k, TShiftState shift) {
        return [k, shift](TEdit* e) { EditTesting::SendKey(e->GetHandle(), k, shift); };
    };
    const TStep steps[] = {
        {"Backspace", key(VK_BACK, {})},
        {"Delete", key(VK_DELETE, {})},
        {"Left", key(VK_LEFT, {})},
        {"Right", key(VK_RIGHT, {})},
        {"ShiftLeft", key(VK_LEFT, {ssShift})},
        {"ShiftRight", key(VK_RIGHT, {ssShift})},
        {"Type", [](TEdit* e) { EditTesting::SendTypedText(e->GetHandle(), "x"); }},
        {"CommitOverOneBefore",
         [](TEdit* e) { EditTesting::SendInputMethodCommit(e->GetHandle(), "\xC3\xA9", -1, 1); }},
    };
    for (const TStep& step : steps)
        for (int placed = 0; placed <= 60; placed += 3)
            for (int caret = std::max(0, placed - 8); caret <= std::min(60, placed + 8); ++caret) {
                SCOPED_TRACE(std::string(step.Name) + " at " + std::to_string(caret) + ", placed at " +
                             std::to_string(placed));
                for (TEdit* e : edits) {
                    e->SetText(text);
                    e->SetSelStart(placed);
                    e->SetSelStart(caret);
                    step.Run(e);
                }
                ASSERT_EQ(edits[1]->GetText(), edits[0]->GetText());
                ASSERT_EQ(edits[1]->GetSelStart(), edits[0]->GetSelStart());
                ASSERT_EQ(edits[1]->GetSelLength(), edits[0]->GetSelLength());
            }
}

// A paste of a million characters leaves the text and the caret after it, laid out only around the
// caret; typing, moving to the ends and deleting everything go on from there.
TEST(EditLongText, BigPasteLeavesTextAndCaretLaidOutAroundTheCaret) {
    TShownEdit shown;
    TEdit* edit = shown.edit;
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("abc");
    edit->SetSelStart(1);
    changes = 0;
    const std::string clip = Words(1000000);
    const int clipChars = static_cast<int>(1000000);
    SetClipboardText(clip);
    edit->PasteFromClipboard();
    const HWND h = edit->GetHandle();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(edit->GetText(), "a" + clip + "bc");
    EXPECT_EQ(edit->GetSelStart(), 1 + clipChars);
    EXPECT_EQ(edit->GetSelLength(), 0);
    EXPECT_TRUE(edit->GetModified());
    EXPECT_LT(EditTesting::LaidOutLength(h), 20000);

    EditTesting::SendTypedText(h, "Z");
    EXPECT_EQ(edit->GetText(), "a" + clip + "Zbc");
    EXPECT_EQ(edit->GetSelStart(), 2 + clipChars);
    EditTesting::SendKey(h, VK_HOME, {});
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_LT(EditTesting::LaidOutLength(h), 20000);
    EditTesting::SendKey(h, VK_END, {ssShift});
    EXPECT_EQ(edit->GetSelLength(), clipChars + 4);
    EditTesting::SendKey(h, VK_BACK, {});
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(changes, 3);
}

// Undo takes a change on a long text back: the paste that made it long, and a deletion of all of it.
TEST(EditLongText, UndoTakesBackABigPasteAndABigDeletion) {
    TShownEdit shown;
    TEdit* edit = shown.edit;
    const HWND h = edit->GetHandle();
    edit->SetText("abc");
    edit->SetSelStart(1);
    EXPECT_FALSE(edit->CanUndo());
    const std::string clip = Words(200000);
    SetClipboardText(clip);
    edit->PasteFromClipboard();
    ASSERT_TRUE(edit->CanUndo());
    EditTesting::SendKey(h, 'Z', {ssCtrl});
    EXPECT_EQ(edit->GetText(), "abc");
    EXPECT_EQ(edit->GetSelStart(), 1);

    edit->PasteFromClipboard();
    edit->SelectAll();
    EditTesting::SendKey(h, VK_DELETE, {});
    EXPECT_EQ(edit->GetText(), "");
    edit->Undo();
    EXPECT_TRUE(edit->GetText() == "a" + clip + "bc");
    EXPECT_EQ(edit->GetSelLength(), 200003);
    // A change after it is what Undo takes back, not the one before.
    EditTesting::SendKey(h, VK_END, {});
    EditTesting::SendTypedText(h, "!");
    edit->Undo();
    EXPECT_TRUE(edit->GetText() == "a" + clip + "bc");
    EXPECT_LT(EditTesting::LaidOutLength(h), 20000);
}
