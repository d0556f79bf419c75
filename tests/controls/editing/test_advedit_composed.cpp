// Typed edit with composed text: what an input method commits and what dead keys compose passes
// the same character rules as typed keys, one character at a time. The dead-key rows run under a
// real X display with a German layout (the editing_deadkeys test); offscreen they are skipped.
#include "advedit_support.h"
#include "common/BareForm.h"
#include "common/PumpUntil.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "vcl/EditTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct TComposedRow {
    const char* Name;
    TAdvEditType Type;
    short Precision;
    const char* ValidChars;
    const char* Before;   // the text before, caret at its end
    const char* Composed; // what the input method commits
    const char* DeadKeys; // the same as X key names for xdotool (dead keys and letters); "" when none
    const char* After;
};

const TComposedRow Rows[] = {
    {"NumericRefusesAccents", etNumeric, 0, "", "12", "éä", "dead_acute e dead_diaeresis a", "12"},
    {"NumericTakesDigits", etNumeric, 0, "", "12", "3", "3", "123"},
    {"UppercaseMapsAccents", etUppercase, 0, "", "AB", "éö", "dead_acute e dead_diaeresis o", "ABÉÖ"},
    {"LowercaseMapsAccents", etLowerCase, 0, "", "ab", "ÉÖ", "dead_acute E dead_diaeresis O", "abéö"},
    {"LowercaseDottedCapitalI", etLowerCase, 0, "", "", "İ", "", "i\xCC\x87"},
    {"ValidCharsRefusesOthers", etValidChars, 0, "0123", "1", "éà", "dead_acute e dead_grave a", "1"},
    {"ValidCharsTakesItsOwn", etValidChars, 0, "0123é", "1", "éà2", "dead_acute e dead_grave a 2", "1é2"},
    {"HexRefusesLetters", etHex, 0, "", "1", "xy", "", "1"},
    {"HexTakesDigits", etHex, 0, "", "1", "fx", "", "1f"},
    {"FloatRefusesExponent", etFloat, 0, "", "2", "1e", "", "21"},
    {"FloatRefusesAccent", etFloat, 0, "", "2", "é", "dead_acute e", "2"},
    {"AlphaNumericRefusesAccents", etAlphaNumeric, 0, "", "a", "é1ü", "dead_acute e 1 dead_diaeresis u",
     "a1"},
    {"MixedCaseWords", etMixedCase, 0, "", "", "élan vital", "", "Élan Vital"},
    {"RangeRefusesAccents", etRange, 0, "", "1", ";é2", "", "1;2"},
    {"StringTakesChinese", etString, 0, "", "", "中文", "", "中文"},
    {"StringTakesAccents", etString, 0, "", "x", "éâ", "dead_acute e dead_circumflex a", "xéâ"},
};

std::string RowName(const testing::TestParamInfo<TComposedRow>& i) {
    return i.param.Name;
}

void Prepare(TAdvEdit& edit, const TComposedRow& r) {
    edit.SetPrecision(r.Precision); // taken while etString
    edit.SetEditType(r.Type);
    edit.SetValidChars(r.ValidChars);
    edit.SetText(r.Before);
    edit.SetSelStart(AdvEditText::Length(edit.GetWindowText()));
}

class AdvEditComposed : public testing::TestWithParam<TComposedRow> {};

TEST_P(AdvEditComposed, InputMethodCommit) {
    const TComposedRow& r = GetParam();
    TSeparators separators('.', ',');
    TAdvEdit edit(nullptr);
    Prepare(edit, r);
    ASSERT_TRUE(Vcl::SendInputMethodCommit(edit.GetHandle(), r.Composed));
    EXPECT_EQ(edit.GetText(), r.After);
    EXPECT_EQ(edit.GetSelStart(), AdvEditText::Length(r.After));
}

// Under X: a form with the edit, keys sent with xdotool, a final F12 whose release tells that
// everything before it has arrived.
TEST_P(AdvEditComposed, DeadKeys) {
    const TComposedRow& r = GetParam();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "xcb" || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the editing_deadkeys test)";
    if (!*r.DeadKeys) GTEST_SKIP() << "no dead-key spelling";
    // xdotool would map a dead key onto a spare key code for a moment, which the toolkit may read
    // after the mapping is gone: the layout must have the dead keys itself.
    if (std::system("xkbcomp \"$DISPLAY\" - 2>/dev/null | grep -q dead_acute") != 0)
        GTEST_SKIP() << "the X keyboard layout has no dead keys";
    TSeparators separators('.', ',');
    std::unique_ptr<TForm> form = MakeForm(300, 60);
    auto* edit = new TAdvEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    Prepare(*edit, r);
    bool released = false;
    edit->OnKeyUp = [&](TObject*, WORD& key, TShiftState) {
        if (key == VK_F12) released = true;
    };
    form->Show();
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused() && form->Active(); }));
    edit->SetSelStart(AdvEditText::Length(edit->GetWindowText())); // focus selected the text
    const std::string command = std::string("xdotool key --delay 30 ") + r.DeadKeys + " F12";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(PumpUntil([&] { return released; })) << "the keys never arrived";
    EXPECT_EQ(edit->GetText(), r.After);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvEditComposed, testing::ValuesIn(Rows), RowName);

} // namespace
