// Typed edit with composed text: what an input method commits and what dead keys compose passes
// the same character rules as typed keys, one character at a time. The dead-key rows run under a
// real X display with a German layout (the editing_deadkeys test); offscreen they are skipped.
#include "advedit_support.h"
#include "common/BareForm.h"
#include "common/PumpUntil.h"
#include "editing/AdvEdit.h"
#include "user/User.h"
#include "testing/EditTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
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
    {"MixedCaseWords", etMixedCase, 0, "", "", "élan vital", "dead_acute e l a n space v i t a l",
     "Élan Vital"},
    {"RangeRefusesAccents", etRange, 0, "", "1", ";é2", "semicolon dead_acute e 2", "1;2"},
    {"StringTakesChinese", etString, 0, "", "", "中文", "", "中文"},
    {"StringTakesAccents", etString, 0, "", "x", "éâ", "dead_acute e dead_circumflex a", "xéâ"},
};

// The keymap the X server holds now, as xkbcomp writes it; empty when it cannot be read.
std::string ServerKeymap() {
    std::string text;
    if (FILE* pipe = popen("xkbcomp -w 0 \"$DISPLAY\" - 2>/dev/null", "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The first dead key of the spelling that no key of the keymap carries; "" when all are there.
std::string MissingDeadKey(const std::string& keymap, const std::string& spelling) {
    const size_t symbols = keymap.find("xkb_symbols");
    std::istringstream words(spelling);
    for (std::string word; words >> word;) {
        if (word.rfind("dead_", 0) != 0) continue;
        bool found = false;
        for (size_t at = keymap.find(word, symbols);
             symbols != std::string::npos && at != std::string::npos && !found;
             at = keymap.find(word, at + 1)) {
            const size_t end = at + word.size();
            const auto edge = [](char c) { return c == ' ' || c == ',' || c == '[' || c == ']'; };
            found = at > 0 && edge(keymap[at - 1]) && end < keymap.size() && edge(keymap[end]);
        }
        if (!found) return word;
    }
    return {};
}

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
    ASSERT_TRUE(EditTesting::SendInputMethodCommit(edit.GetHandle(), r.Composed));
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
    const std::string keymap = ServerKeymap();
    if (keymap.empty()) GTEST_SKIP() << "the X keymap cannot be read (xkbcomp)";
    if (const std::string missing = MissingDeadKey(keymap, r.DeadKeys); !missing.empty())
        GTEST_SKIP() << "the X keyboard layout has no " << missing << " key (setxkbmap de did not take)";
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
